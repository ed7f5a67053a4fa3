#pragma once
// The stored "LensFlares" switch (1 by default; 0 removes lens flares) applied to what is already
// in a scene: scene lights, car lights and the cameras' flare layers.

namespace kora {

class SceneObject;
class World;

namespace LensFlares {

// True unless the stored "LensFlares" reads 0.
bool Enabled();
// Clears the flare of every light (scene lights and car lights) and the flare layer of every camera.
void RemoveFromScene(World& world);
// Clears the flare of every car light on `car` and its children (inactive ones too).
void RemoveFromCarLights(SceneObject& car);

}  // namespace LensFlares
}  // namespace kora

#pragma once
// The showroom's glow: the colour of a glowing mesh and of the lights under it drifts toward a new
// random colour, picked every 3 game seconds. The drift is a fraction of the way per frame (a third
// of the frame time), so it eases in and never quite arrives before the next pick.
//
// The engine has no shared materials: `illuminMaterial` is the renderer that carries the glowing
// colour; its colour and glow are what the drift changes.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Light;
class MeshRenderer;
class SceneObject;

class Kora_LightsShowroom : public Component {
public:
    Handle<MeshRenderer> illuminMaterial;     // the glowing mesh whose colour drifts
    Handle<SceneObject> lightsMain;           // holds the glowing mesh and, below it, the showroom lights
    std::vector<Handle<Light>> parentLights;  // every light under lightsMain, collected at start
    float red = 0, green = 0, blue = 0;       // the colour drifted toward, each 0..1

    static void Fields(FieldVisitor& f, Kora_LightsShowroom& c);

    void OnStart() override;
    void OnFrame() override;
    void ChangeColors();  // picks the next target colour
};

}  // namespace kora

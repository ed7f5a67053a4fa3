/*
 * Ties a light into the world: its fields are listed for scene files, its position and direction
 * come straight from the object's transform, and it joins the scene's light list only while
 * enabled.
 */
#include "platform/render/Light.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(Light);

void Light::Fields(FieldVisitor& f, Light& c) {
    f("lightType", c.type);  // "type" names the component in scene files
    f("color", c.color);
    f("intensity", c.intensity);
    f("range", c.range);
    f("spotAngle", c.spotAngle);
    f("renderMode", c.renderMode);
    f("cullingMask", c.cullingMask);
    f("flare", c.flare);
    f("flareSize", c.flareSize);
    f("baked", c.baked);
}

Vector3 Light::Position() const { return GetTransform().Position(); }
Vector3 Light::Direction() const { return GetTransform().Forward(); }

// LightmapBaker::Bake looks for the sun in this list.
void Light::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::lights, this); }
void Light::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::lights, this); }

}  // namespace kora

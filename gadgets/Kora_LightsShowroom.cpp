/*
 * Drifts a mesh's colour and glow, and the lights gathered at start, toward a target colour that a
 * repeating timer replaces. The target lives in the red, green and blue fields, which ChangeColors
 * writes and OnFrame reads. The mesh's own colour holds the progress of the drift between frames.
 */
#include "gadgets/Kora_LightsShowroom.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_LightsShowroom);

namespace {
constexpr float kPickEverySeconds = 3;

Color Drift(Color from, Color to, float fraction) {
    return {Mathf::Lerp(from.r, to.r, fraction), Mathf::Lerp(from.g, to.g, fraction),
            Mathf::Lerp(from.b, to.b, fraction), 1};
}
}  // namespace

void Kora_LightsShowroom::Fields(FieldVisitor& f, Kora_LightsShowroom& c) {
    f("illuminMaterial", c.illuminMaterial);
    f("lightsMain", c.lightsMain);
    f("parentLights", c.parentLights);
    f("red", c.red);
    f("green", c.green);
    f("blue", c.blue);
}

void Kora_LightsShowroom::OnStart() {
    parentLights.clear();
    if (SceneObject* main = lightsMain.Get())
        for (Light* light : main->GetComponentsInChildren<Light>(true)) parentLights.emplace_back(light);
    // The first pick comes after one full interval; until then the drift heads for whatever the
    // three fields hold, black by default.
    InvokeRepeating("ChangeColors", kPickEverySeconds, kPickEverySeconds, [this] { ChangeColors(); });
}

void Kora_LightsShowroom::ChangeColors() {
    Random& random = GetWorld().random;
    red = random.Range(0.0f, 1.0f);
    green = random.Range(0.0f, 1.0f);
    blue = random.Range(0.0f, 1.0f);
}

void Kora_LightsShowroom::OnFrame() {
    // At 60 frames a second this is 1/180 of the remaining gap per frame, so about 37% of the gap
    // is left after the 180 frames between picks.
    const float fraction = Time().deltaTime / kPickEverySeconds;
    const Color target{red, green, blue, 1};
    MeshRenderer* glow = illuminMaterial.Get();
    // The lights take their colour from the mesh, so without it they are left as they are too.
    if (!glow) return;
    const Color now = Drift(glow->color, target, fraction);
    glow->color = now;
    glow->emissiveColor = now;
    if (SceneObject* main = lightsMain.Get())
        if (auto* mainRenderer = main->GetComponent<MeshRenderer>()) mainRenderer->emissiveColor = now;
    // The lights run one step ahead of the glass, as if lit by it.
    const Color lit = Drift(now, target, fraction);
    for (Handle<Light>& light : parentLights)
        if (Light* l = light.Get()) l->color = lit;
}

}  // namespace kora

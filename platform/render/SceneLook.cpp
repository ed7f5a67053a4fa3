/*
 * Turns the look a scene asks for into finished values for sun, ambient light, sky and fog. An
 * enabled component enters itself in the world's RenderScene list and leaves it when disabled;
 * Current takes the last entry and Resolved merges its fields with the day or night preset. A new
 * look field has to go into LookValues, SceneLook, Fields and Resolved together, or a scene's
 * setting is lost on the way.
 */
#include "platform/render/SceneLook.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(SceneLook);

// Starts from the day defaults, so what is not set here, such as sunDisc, keeps its day value.
LookValues LookValues::Night() {
    LookValues n;
    n.night = true;
    n.sunDirection = {0.3f, -0.7f, -0.55f};  // the moon
    n.sunColor = {0.55f, 0.65f, 1.0f, 1};
    n.sunIntensity = 0.28f;
    n.ambientColor = {0.22f, 0.27f, 0.48f, 1};
    n.ambientGround = {0.1f, 0.1f, 0.16f, 1};
    n.ambientIntensity = 0.55f;
    n.skyTop = {0.02f, 0.03f, 0.12f, 1};
    n.skyHorizon = {0.12f, 0.14f, 0.32f, 1};
    n.groundColor = {0.05f, 0.06f, 0.1f, 1};
    n.fogColor = {0.08f, 0.1f, 0.22f, 1};
    n.fogStart = 40;
    n.fogEnd = 260;
    return n;
}

void SceneLook::Fields(FieldVisitor& f, SceneLook& c) {
    f("night", c.night);
    f("sunDirection", c.sunDirection);
    f("sunColor", c.sunColor);
    f("sunIntensity", c.sunIntensity);
    f("ambientColor", c.ambientColor);
    f("ambientGround", c.ambientGround);
    f("ambientIntensity", c.ambientIntensity);
    f("skyTop", c.skyTop);
    f("skyHorizon", c.skyHorizon);
    f("groundColor", c.groundColor);
    f("fogColor", c.fogColor);
    f("fogStart", c.fogStart);
    f("fogEnd", c.fogEnd);
    f("sunDisc", c.sunDisc);
}

LookValues SceneLook::Resolved() const {
    const LookValues day = LookValues::Day();
    LookValues out = night ? LookValues::Night() : day;
    // A field the scene changed from the day default wins over the preset.
    auto pick = [](auto& dst, const auto& value, const auto& dayDefault) {
        // The comparison is exact and cannot tell an untouched field from one set to the day
        // value: at night a fogStart of 80 becomes 40, while 81 stays 81.
        if (!(value == dayDefault)) dst = value;
    };
    pick(out.sunDirection, sunDirection, day.sunDirection);
    pick(out.sunColor, sunColor, day.sunColor);
    pick(out.sunIntensity, sunIntensity, day.sunIntensity);
    pick(out.ambientColor, ambientColor, day.ambientColor);
    pick(out.ambientGround, ambientGround, day.ambientGround);
    pick(out.ambientIntensity, ambientIntensity, day.ambientIntensity);
    pick(out.skyTop, skyTop, day.skyTop);
    pick(out.skyHorizon, skyHorizon, day.skyHorizon);
    pick(out.groundColor, groundColor, day.groundColor);
    pick(out.fogColor, fogColor, day.fogColor);
    pick(out.fogStart, fogStart, day.fogStart);
    pick(out.fogEnd, fogEnd, day.fogEnd);
    pick(out.sunDisc, sunDisc, day.sunDisc);
    out.night = night;
    // A direction shorter than 1e-4 gives no usable heading to normalise, so the day's direction
    // stands in, at night too.
    if (out.sunDirection.SqrMagnitude() < 1e-8f) out.sunDirection = day.sunDirection;
    return out;
}

LookValues SceneLook::Current(World& world) {
    RenderScene* s = RenderScene::Find(world);
    // A world without an enabled look is a normal case, not an error.
    if (!s || s->looks.empty()) return LookValues::Day();
    return s->looks.back()->Resolved();
}

void SceneLook::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::looks, this); }
void SceneLook::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::looks, this); }

}  // namespace kora

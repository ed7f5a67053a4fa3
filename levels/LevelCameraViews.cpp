/*
 * Copies, on each frame, one entry from each of two tables into the SmoothFollow on the same
 * object, picked by the HUD's cameraPosition.
 */
#include "levels/LevelCameraViews.h"

#include "cameras/SmoothFollow.h"
#include "levels/HudCameraScript.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelCameraViews);

void LevelCameraViews::Fields(FieldVisitor& f, LevelCameraViews& c) {
    f("distances", c.distances);
    f("heights", c.heights);
}

void LevelCameraViews::OnFrame() {
    const HudCameraScript* hud = HudCameraScript::instance.Get();
    SmoothFollow* follow = GetComponent<SmoothFollow>();
    if (!hud || !follow) return;
    const int view = hud->cameraPosition;
    if (view < 1) return;
    const auto at = static_cast<size_t>(view - 1);
    // The tables are checked separately, so a view that has a distance but no height changes the
    // distance alone.
    if (at < distances.size()) follow->distance = distances[at];
    if (at < heights.size()) follow->height = heights[at];
}

}  // namespace kora

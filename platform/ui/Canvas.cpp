/*
 * Works out a canvas's pixels per unit and keeps a shared list of live canvases, which OnEnabled
 * joins and which disabling, destroying and the destructor all leave through Forget.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Field.h"

namespace kora {

KORA_REGISTER_COMPONENT(Canvas);

namespace {
std::vector<Canvas*>& LiveList() {
    static std::vector<Canvas*> live;
    return live;
}
}  // namespace

void Canvas::Fields(FieldVisitor& f, Canvas& c) {
    f("referenceResolution", c.referenceResolution);
    f("scaleMode", c.scaleMode);
    f("matchWidthOrHeight", c.matchWidthOrHeight);
    f("scaleFactor", c.scaleFactor);
    f("sortOrder", c.sortOrder);
    f("useSafeArea", c.useSafeArea);
}

float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
    float scale = scaleFactor;
    if (scaleMode == ScaleMode::ScaleWithScreenSize) {
        // A zero or nonsense reference falls back to the game's reference screen.
        float refW = referenceResolution.x > 1 ? referenceResolution.x : 1280;
        float refH = referenceResolution.y > 1 ? referenceResolution.y : 720;
        float w = std::max(screenWidth, 1.0f), h = std::max(screenHeight, 1.0f);
        float match = Mathf::Clamp01(matchWidthOrHeight);
        // Mixing logarithms gives a weighted geometric mean: a 2560x720 screen against 1280x720
        // has ratios 2 and 1, so match 0.5 gives about 1.41, where a plain average would give 1.5.
        scale = std::exp(Mathf::LerpUnclamped(std::log(w / refW), std::log(h / refH), match));
    }
    // A zero, negative, tiny or non-finite scaleFactor also ends up here and becomes 1.
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

void Canvas::OnEnabled() {
    auto& live = LiveList();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

Canvas::~Canvas() { Forget(); }
void Canvas::OnDisabled() { Forget(); }
void Canvas::OnDestroyed() { Forget(); }
// Erasing an absent pointer does nothing, so repeated calls during teardown do no harm.
void Canvas::Forget() { std::erase(LiveList(), this); }

const std::vector<Canvas*>& Canvas::Live() { return LiveList(); }

}  // namespace kora

/*
 * Shows a speed as a number, a bar and a bonus look. OnStart notes the gauge's resting position
 * and draws zero; after each frame the gauge is placed for the screen's shape and Show gets the
 * player's speed with the current bonus threshold. The last shown number and state are kept for
 * comparison and for other code to read.
 */
#include "frontend/Kora_Speedometer.h"

#include <cmath>
#include <string>

#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Speedometer);

void Kora_Speedometer::Fields(FieldVisitor& f, Kora_Speedometer& c) {
    f("label", c.label);
    f("bar", c.bar);
    f("threshold", c.threshold);
    f("thresholdLabel", c.thresholdLabel);
    f("fastMark", c.fastMark);
    f("maximumKmh", c.maximumKmh);
    f("normalColor", c.normalColor);
    f("fastColor", c.fastColor);
    f("portraitLift", c.portraitLift);
    f("shownKmh", c.shownKmh);
    f("fast", c.fast);
}

int Kora_Speedometer::DisplayKmh(float speedKmh, float bonusKmh) {
    if (!std::isfinite(speedKmh) || speedKmh <= 0) return 0;
    // The cap keeps a huge speed within what an int can hold.
    int rounded = static_cast<int>(std::lround(std::min(speedKmh, 9999.0f)));
    // Rounding up to the threshold would show "60" at 59.6 without the bonus it stands for.
    if (speedKmh < bonusKmh && static_cast<float>(rounded) >= bonusKmh) rounded = static_cast<int>(std::ceil(bonusKmh)) - 1;
    return rounded;
}

float Kora_Speedometer::BarFraction(float speedKmh) const {
    // A maximum of zero or less gives an empty bar instead of a division by zero or a negative
    // scale.
    if (!std::isfinite(speedKmh) || maximumKmh <= 0) return 0;
    return Mathf::Clamp01(speedKmh / maximumKmh);
}

void Kora_Speedometer::Show(float speedKmh, float bonusKmh) {
    // Compares the unrounded speed; the finite check keeps an infinite speed from counting as
    // fast.
    const bool nowFast = std::isfinite(speedKmh) && speedKmh >= bonusKmh;
    const int kmh = DisplayKmh(speedKmh, bonusKmh);
    const Color color = nowFast ? fastColor : normalColor;
    if (Text* text = label.Get()) {
        if (kmh != shownKmh) text->text = std::to_string(kmh);
        text->color = color;
    }
    if (Image* fill = bar.Get()) {
        fill->fillAmount = BarFraction(speedKmh);
        fill->color = color;
    }
    if (RectTransform* tick = threshold.Get()) {
        // With a full bar at 200, a bonus speed of 60 puts both anchors at 0.3.
        const float at = BarFraction(bonusKmh);
        tick->anchorMin.x = at;
        tick->anchorMax.x = at;
    }
    // A bonus of 0 switches off the correction in DisplayKmh, so the threshold is simply rounded.
    if (Text* tickText = thresholdLabel.Get()) tickText->text = std::to_string(DisplayKmh(bonusKmh, 0));
    if (SceneObject* mark = fastMark.Get(); mark && mark->ActiveSelf() != nowFast) mark->SetActive(nowFast);
    shownKmh = kmh;
    fast = nowFast;
}

void Kora_Speedometer::PlaceForScreen() {
    auto* rect = Owner().GetComponent<RectTransform>();
    if (!rect || portraitLift == 0) return;
    const bool portrait = Camera::ScreenHeight() > Camera::ScreenWidth();
    if (portrait == lifted_) return;
    // Worked out from the stored position, not the current one, so repeated screen turns do not
    // add up.
    rect->anchoredPosition = landscapePosition_ + Vector3{0, portrait ? portraitLift : 0.0f, 0};
    lifted_ = portrait;
}

void Kora_Speedometer::OnStart() {
    // Has to be read before PlaceForScreen first moves the gauge.
    if (auto* rect = Owner().GetComponent<RectTransform>()) landscapePosition_ = rect->anchoredPosition;
    Show(0, GameProperties().minimumSpeedForOverSpeed);
}

void Kora_Speedometer::OnAfterFrame() {
    PlaceForScreen();
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    const Kora_PlayerHandler* player = game ? game->playerHandler.Get() : nullptr;
    Show(player ? player->speed : 0.0f, GameProperties().minimumSpeedForOverSpeed);
}

}  // namespace kora

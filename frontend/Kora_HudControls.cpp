/*
 * Carries the player's stored settings into the running HUD, cars and cameras. OnStart records the
 * authored look of buttons, gauges and labels once, and OnFrame then runs the steps in a fixed
 * order, each computing from those records so that repeated changes don't add up. ApplyLayout
 * leaves its boxes and screen size in applied_ and appliedScreen_, which KeepWidgetsClear and
 * ApplyTilt read later in the same frame. FindTargets refreshes the lists of controls and cameras
 * that ApplyTilt and ApplyReducedMotion write to. WatchPlay compares the play with the values kept
 * from the frame before and calls Buzz on a change.
 */
#include "frontend/Kora_HudControls.h"

#include <algorithm>
#include <cmath>

#include "frontend/ControlsPrefs.h"
#include "frontend/Kora_BatteryGauge.h"
#include "frontend/Kora_Speedometer.h"
#include "frontend/Kora_TouchButton.h"
#include "frontend/Vibration.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/DrivingControls.h"
#if KORA_WITH_CAMERAS
#include "cameras/Kora_VehicleCamera.h"
#endif

namespace kora {

KORA_REGISTER_COMPONENT(Kora_HudControls);

void Kora_HudControls::Fields(FieldVisitor& f, Kora_HudControls& c) {
    f("canvas", c.canvas);
    f("prompt", c.prompt);
    f("nitroBar", c.nitroBar);
    f("keepClear", c.keepClear);
    f("touchPrompt", c.touchPrompt);
    f("keyboardPrompt", c.keyboardPrompt);
    f("gamepadPrompt", c.gamepadPrompt);
    f("promptSeconds", c.promptSeconds);
    f("fadeSeconds", c.fadeSeconds);
    f("lowBatteryPercent", c.lowBatteryPercent);
}

// Must run before the first frame's work, since the authored alphas, font sizes and positions are
// read here while nothing has altered them yet. Without a canvas it stops early, and OnFrame then
// returns at once too.
void Kora_HudControls::OnStart() {
    if (!canvas) canvas = Owner().GetComponentInParent<Canvas>();
    Canvas* hud = canvas.Get();
    if (!hud) {
        Log("Kora_HudControls: no HUD canvas above \"" + Owner().name + "\"; the settings are not applied");
        return;
    }
    for (Kora_TouchButton* b : hud->Owner().GetComponentsInChildren<Kora_TouchButton>(true)) {
        for (int i = 0; i < TouchLayout::Count; ++i) {
            // The first touch button with a given control name takes the slot; a later one of the
            // same name is passed over and keeps its own place.
            if (b->button != TouchLayout::ControlName(i) || buttons_[i].rect) continue;
            buttons_[i].rect = b->GetComponent<RectTransform>();
            for (Graphic* g : b->Owner().GetComponentsInChildren<Graphic>(true)) {
                const auto* text = dynamic_cast<Text*>(g);
                buttons_[i].parts.push_back(
                    {Handle<Graphic>(g), g->color.a, text ? text->outlineColor.a : 0});
            }
        }
    }
    auto watchWidget = [&](Component* c) {
        auto* r = c->GetComponent<RectTransform>();
        // KeepWidgetsClear reckons in canvas coordinates, and a gauge nested in another rectangle
        // would have its anchors and position measured from that parent instead.
        if (r && c->Owner().Parent() == &hud->Owner())  // placed in the canvas itself
            widgets_.push_back({Handle<RectTransform>(r), {}, r->anchoredPosition});
    };
    for (Kora_BatteryGauge* g : hud->Owner().GetComponentsInChildren<Kora_BatteryGauge>(true)) watchWidget(g);
    for (Kora_Speedometer* m : hud->Owner().GetComponentsInChildren<Kora_Speedometer>(true)) watchWidget(m);
    for (const Handle<RectTransform>& h : keepClear)
        if (RectTransform* r = h.Get()) watchWidget(r);
    for (Text* t : hud->Owner().GetComponentsInChildren<Text>(true))
        labels_.push_back({Handle<Text>(t), t->fontSize, t->minFontSize, t->bestFit});
    promptLeft_ = promptSeconds;
}

// ApplyLayout comes before KeepWidgetsClear, which needs the new boxes and nitro bar, and before
// ApplyTilt, which passes on the screen width. The text size is applied on the first frame
// whatever the setting, because largeText_ starts at -1 and so equals neither 0 nor 1.
void Kora_HudControls::OnFrame() {
    if (!canvas) return;
    FindTargets();
    ApplyLayout();
    KeepWidgetsClear();
    ApplyTilt();
    ApplyHandOff();
    const HudPalette::Kind palette = ControlsPrefs::Palette();
    if (static_cast<int>(palette) != palette_) ApplyPalette(palette);
    const bool large = ControlsPrefs::LargeText();
    if (static_cast<int>(large) != largeText_) ApplyTextSize(large);
    ApplyReducedMotion(ControlsPrefs::ReducedMotion());
    WatchPlay();
}

// The player's car (and so its controls) comes and goes with spawns and continues; a scene-wide
// search every frame would cost more than the rest of this component together.
void Kora_HudControls::FindTargets() {
    // The timer starts at 0, so the first frame searches straight away. It counts unscaled time
    // and goes on while the game is slowed or paused. A car spawned between searches gets its
    // settings up to about half a second later.
    findTimer_ -= Time().unscaledDeltaTime;
    if (findTimer_ > 0) return;
    findTimer_ = kFindSeconds;
    controls_.clear();
    for (DrivingControls* c : GetWorld().FindComponents<DrivingControls>()) controls_.emplace_back(c);
    cameras_.clear();
#if KORA_WITH_CAMERAS
    for (Kora_VehicleCamera* c : GetWorld().FindComponents<Kora_VehicleCamera>()) cameras_.emplace_back(c);
#endif
}

// Boxes are fractions of the screen, so each is multiplied by the screen's pixels and divided by
// the pixels per canvas unit: x 0.75 on a 1920-pixel screen at 1.5 pixels per unit gives 960
// units.
void Kora_HudControls::ApplyLayout() {
    const RectTransform* root = canvas->GetComponent<RectTransform>();
    if (!root || !root->WasLaidOut()) return;  // the first layout tells the screen's size
    const UiRect area = root->ScreenRect();
    const float ppu = root->PixelsPerUnit();
    // Written as !(ppu > 0) so that a NaN is turned away along with zero and negatives before the
    // divisions below.
    if (area.w < 1 || area.h < 1 || !(ppu > 0)) return;
    const TouchLayout::Screen screen{area.w, area.h, TouchLayout::MinSidePx(Device::DisplayDpi())};
    const std::string stored = StoredSettings::Current().GetText(ControlsPrefs::LayoutKey(screen.Portrait()));
    // The stored text is read again each frame, which is how an edited layout is noticed;
    // rectangles are rewritten only when it or the screen differs. appliedScreen_ starts at width
    // 0 and the area is at least 1 wide here, so the first pass goes through.
    if (screen.widthPx == appliedScreen_.widthPx && screen.heightPx == appliedScreen_.heightPx &&
        screen.minSidePx == appliedScreen_.minSidePx && stored == appliedText_)
        return;
    appliedScreen_ = screen;
    appliedText_ = stored;
    applied_ = ControlsPrefs::Layout(screen);
    for (int i = 0; i < TouchLayout::Count; ++i) {
        RectTransform* rect = buttons_[i].rect.Get();
        if (!rect) continue;
        const TouchLayout::Box& b = applied_.boxes[i];
        // With anchors and pivot all at the lower-left corner, anchoredPosition is the box's own
        // lower-left corner and sizeDelta its whole size.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0, 0};
        rect->anchoredPosition = {b.x * area.w / ppu, b.y * area.h / ppu, 0};
        rect->sizeDelta = {b.w * area.w / ppu, b.h * area.h / ppu, 0};
    }
    if (RectTransform* bar = nitroBar.Get()) {
        // Above the button, or below it when the button sits at the top of the screen.
        constexpr float kGap = 8;  // canvas units
        const TouchLayout::Box& n = applied_.boxes[TouchLayout::Nitro];
        const float height = bar->sizeDelta.y, top = (n.y + n.h) * area.h / ppu;
        // On a canvas 720 units high, a button ending at 216 puts a 20-unit bar at 224, since 244
        // still fits. A button from 576 to 720 would push it to 748, so it goes to 576 - 8 - 20 =
        // 548.
        const float y = top + kGap + height <= area.h / ppu ? top + kGap : n.y * area.h / ppu - kGap - height;
        bar->anchorMin = bar->anchorMax = bar->pivot = {0, 0, 0};
        bar->anchoredPosition = {n.x * area.w / ppu, y, 0};
        bar->sizeDelta = {n.w * area.w / ppu, height, 0};
    }
}

void Kora_HudControls::KeepWidgetsClear() {
    const RectTransform* root = canvas ? canvas->GetComponent<RectTransform>() : nullptr;
    if (!root || !root->WasLaidOut()) return;
    const float ppu = root->PixelsPerUnit();
    if (!(ppu > 0)) return;
    const float areaW = root->ScreenRect().w / ppu, areaH = root->ScreenRect().h / ppu;
    struct Box {
        float x, y, w, h;  // canvas units from the lower-left corner
        // The comparisons are strict: boxes that only share an edge don't overlap.
        bool Overlaps(const Box& o) const {
            return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
        }
    };
    constexpr float kGap = 8;  // canvas units between a moved gauge and the button it avoids
    std::vector<Box> taken;
    for (const TouchLayout::Box& b : applied_.boxes)
        taken.push_back({b.x * areaW, b.y * areaH, b.w * areaW, b.h * areaH});
    // The bar is an obstacle as well, or a gauge moved up past the nitro button could land on it.
    if (const RectTransform* bar = nitroBar.Get())  // placed by ApplyLayout from its lower-left corner
        taken.push_back(
            {bar->anchoredPosition.x, bar->anchoredPosition.y, bar->sizeDelta.x, bar->sizeDelta.y});
    for (Widget& wd : widgets_) {
        RectTransform* r = wd.rect.Get();
        if (!r) continue;
        // Where the gauge itself wants to be: its own code may place it too (the speedometer
        // lifts itself on a portrait screen), so only the offset added here is taken back.
        if (r->anchoredPosition.x != wd.leftAt.x || r->anchoredPosition.y != wd.leftAt.y) wd.offset = {};
        // A gauge authored at 100 and shifted by 40 is found at 140 next frame, and taking 40 off
        // gives 100 again. Had its own code put it back at 100, the offset was just cleared, so
        // home is still 100. Without this the shift would build up frame after frame.
        const Vector3 home = r->anchoredPosition - wd.offset;
        const float w = (r->anchorMax.x - r->anchorMin.x) * areaW + r->sizeDelta.x;
        const float h = (r->anchorMax.y - r->anchorMin.y) * areaH + r->sizeDelta.y;
        const Box at{r->anchorMin.x * areaW + home.x - r->pivot.x * w,
                     r->anchorMin.y * areaH + home.y - r->pivot.y * h, w, h};
        auto clear = [&](const Box& c) {
            // A place partly off the canvas doesn't count, so a gauge is not pushed over the edge
            // to escape a button.
            if (c.x < 0 || c.y < 0 || c.x + c.w > areaW || c.y + c.h > areaH) return false;
            return std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.Overlaps(c); });
        };
        // Where it belongs, the same on the other side, then either moved past whatever button is
        // in the way (up from the lower half of the screen, down from the upper); the player's
        // buttons stay where the player put them.
        const bool fromTop = at.y + h * 0.5f > areaH * 0.5f;
        Box chosen = at;
        bool found = false;
        // Home is tried first, so a gauge returns there once nothing is in the way. The mirrored
        // box keeps the same margin: x 20 and width 200 on a 1280-unit canvas become x 1060.
        for (Box c : {at, Box{areaW - at.x - w, at.y, w, h}}) {
            // The step limit ends the search even if no place is free. Each step jumps past
            // everything the box overlaps at that moment, then tests again, because the new height
            // may meet another obstacle.
            for (int step = 0; step <= TouchLayout::Count && !found; ++step) {
                if (clear(c)) {
                    chosen = c;
                    found = true;
                    break;
                }
                float y = c.y;
                // For a gauge 60 high at y 150, a button from 100 to 200 moves it up to 208. From
                // the upper half, a gauge at 560 over a button from 500 to 600 moves down to 500 -
                // 8 - 60 = 432.
                for (const Box& t : taken)
                    if (t.Overlaps(c))
                        y = fromTop ? std::min(y, t.y - kGap - h) : std::max(y, t.y + t.h + kGap);
                c.y = y;
            }
            if (found) break;
        }
        // When neither side has room, chosen is still the home box, so the offset is zero and the
        // gauge stays where it belongs.
        wd.offset = {chosen.x - at.x, chosen.y - at.y, 0};
        r->anchoredPosition = home + wd.offset;
        wd.leftAt = r->anchoredPosition;
        // Later gauges must avoid this one too, so order decides who picks first: battery gauges,
        // then speedometers, then the keepClear entries.
        taken.push_back(chosen);
    }
}

// Written each frame to every control found, so a new car needs no separate hand-over once
// FindTargets lists it.
void Kora_HudControls::ApplyTilt() {
    if (controls_.empty()) return;
    const float neutral = ControlsPrefs::TiltNeutral(), dead = ControlsPrefs::TiltDeadZone(),
                sensitivity = ControlsPrefs::TiltSensitivity();
    for (const Handle<DrivingControls>& h : controls_)
        if (DrivingControls* controls = h.Get()) {
            controls->tiltNeutral = neutral;
            controls->tiltDeadZone = dead;
            controls->tiltSensitivity = sensitivity;
            // The width is 0 until a layout has been applied; until then the controls keep their
            // own value.
            if (appliedScreen_.widthPx >= 1) controls->screenWidthPx = appliedScreen_.widthPx;
        }
}

// Runs on unscaled time, so the fade and the prompt go on while the game is paused. A change of
// device restarts the prompt's countdown and is noted in the run report.
void Kora_HudControls::ApplyHandOff() {
    handOff_.Update(GetWorld().input);
    const float dt = Time().unscaledDeltaTime;
    if (handOff_.Changed()) {
        promptLeft_ = promptSeconds;
        RunReport::Set("inputDevice", std::string(InputHandOff::Name(handOff_.Current())));
        RunReport::Add("inputHandOffs", 1);
    }
    const float target = handOff_.Current() == InputHandOff::Device::Touch ? 1.0f : 0.0f;
    const float before = buttonsAlpha_;
    // At 0.4 seconds, a 0.02-second frame moves the alpha by 0.05. A fade time of zero or less
    // gives a full step, which switches at once and avoids dividing by zero.
    const float step = fadeSeconds > 0 ? dt / fadeSeconds : 1.0f;
    buttonsAlpha_ = Mathf::MoveTowards(buttonsAlpha_, target, step);
    if (buttonsAlpha_ != before)
        for (Button& b : buttons_)
            for (ButtonPart& p : b.parts)
                if (Graphic* g = p.graphic.Get()) {
                    // Scaled from the authored alpha, not the current one: a part authored at 0.6
                    // is 0.3 halfway and returns to exactly 0.6. Only the colour changes; the
                    // button's object stays active.
                    g->color.a = p.authoredAlpha * buttonsAlpha_;
                    if (auto* text = dynamic_cast<Text*>(g))
                        text->outlineColor.a = p.authoredOutlineAlpha * buttonsAlpha_;
                }

    if (Text* line = prompt.Get()) {
        promptLeft_ = std::max(0.0f, promptLeft_ - dt);
        const std::string& text = handOff_.Current() == InputHandOff::Device::Gamepad    ? gamepadPrompt
                                  : handOff_.Current() == InputHandOff::Device::Keyboard ? keyboardPrompt
                                                                                         : touchPrompt;
        // The text is set before the line is shown, so it never appears with the previous device's
        // words.
        if (line->text != text) line->text = text;
        const bool show = promptLeft_ > 0;
        if (line->Owner().ActiveSelf() != show) line->Owner().SetActive(show);
    }
}

// Called only when the choice differs from palette_. Texts go through RemapText and other graphics
// through Remap.
void Kora_HudControls::ApplyPalette(HudPalette::Kind kind) {
    palette_ = static_cast<int>(kind);
    // Remap knows both palettes' colours, so the current colour is always enough to go by.
    for (Graphic* g : canvas->Owner().GetComponentsInChildren<Graphic>(true))
        g->color = dynamic_cast<Text*>(g) ? HudPalette::RemapText(g->color, kind)
                                          : HudPalette::Remap(g->color, kind);
    for (Kora_BatteryGauge* gauge : canvas->Owner().GetComponentsInChildren<Kora_BatteryGauge>(true)) {
        // Gauges and speedometers also hold colours in fields of their own, which recolouring the
        // graphics alone would leave in the old palette.
        gauge->fullColor = HudPalette::Remap(gauge->fullColor, kind);
        gauge->midColor = HudPalette::Remap(gauge->midColor, kind);
        gauge->lowColor = HudPalette::Remap(gauge->lowColor, kind);
        gauge->SetCharge(gauge->charge);
    }
    for (Kora_Speedometer* meter : canvas->Owner().GetComponentsInChildren<Kora_Speedometer>(true)) {
        meter->normalColor = HudPalette::Remap(meter->normalColor, kind);
        meter->fastColor = HudPalette::Remap(meter->fastColor, kind);
    }
}

void Kora_HudControls::ApplyTextSize(bool large) {
    largeText_ = large ? 1 : 0;
    const float scale = large ? ControlsPrefs::kLargeTextScale : 1.0f;
    // Larger text grows as far as its rectangle allows and no further: a label that would spill
    // out of its box or break a word over two lines shrinks back, but never below its usual size.
    for (Label& l : labels_)
        if (Text* t = l.text.Get()) {
            // Starts from the authored size, so switching back and forth never compounds the
            // scale.
            t->fontSize = l.authoredSize * scale;
            t->bestFit = large || l.authoredBestFit;
            // A label of size 20 without best fit gets 20 as its minimum while large, and one of
            // size 8 gets 10. A label authored with best fit keeps its own minimum, raised to 10
            // if smaller.
            t->minFontSize = large ? std::max(10.0f, l.authoredBestFit ? l.authoredMinSize : l.authoredSize)
                                   : l.authoredMinSize;
        }
}

void Kora_HudControls::ApplyReducedMotion(bool reduced) {
#if KORA_WITH_CAMERAS
    for (const Handle<Kora_VehicleCamera>& h : cameras_)
        if (Kora_VehicleCamera* cam = h.Get()) cam->reducedMotion = reduced;
#else
    (void)reduced;
#endif
}

// The first frame with a player only records its values, so counts already there cause no buzz.
// Losing the player clears watching_, and the next one is recorded afresh in the same way.
void Kora_HudControls::WatchPlay() {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    Kora_PlayerHandler* player = game ? game->playerHandler.Get() : nullptr;
    if (!player) {
        watching_ = false;
        return;
    }
    const int reason = static_cast<int>(game->endReason);
    if (watching_) {
        if (player->nearMisses > nearMisses_) Buzz(static_cast<int>(Vibration::Pattern::NearMiss));
        // Over-speed coins banked into the total are not a pickup.
        const int banked = overSpeedCoins_ > 0 && player->overSpeedCoins == 0 ? overSpeedCoins_ : 0;
        // If 30 over-speed coins are banked, the total rises by 30 and nothing buzzes; a coin
        // picked up in the same frame makes it 31, which does.
        if (player->totalCoins - coins_ > banked) Buzz(static_cast<int>(Vibration::Pattern::Coin));
        using Reason = Kora_GameplayHandler::EndReason;
        // Compared with the last frame's reason, so a crash buzzes once and not for as long as the
        // reason stands.
        if (reason != endReason_ &&
            (game->endReason == Reason::CrashedIntoTraffic || game->endReason == Reason::FellOff))
            Buzz(static_cast<int>(Vibration::Pattern::Crash));
        // Only the crossing counts: with a limit of 20, going from 20.3 to 19.9 buzzes and 19.9 to
        // 19.5 doesn't. Charging back to 20 or more arms it again, and a drop straight to 0 gives
        // no warning.
        if (energy_ >= lowBatteryPercent && player->totalEnergy < lowBatteryPercent &&
            player->totalEnergy > 0)
            Buzz(static_cast<int>(Vibration::Pattern::LowBattery));
    }
    watching_ = true;
    nearMisses_ = player->nearMisses;
    coins_ = player->totalCoins;
    overSpeedCoins_ = player->overSpeedCoins;
    endReason_ = reason;
    energy_ = player->totalEnergy;
}

// When Play returns false, nothing is counted and no further pulses are started. Patterns of one
// pulse need no routine.
void Kora_HudControls::Buzz(int pattern) {
    const auto p = static_cast<Vibration::Pattern>(pattern);
    if (!Vibration::Play(p)) return;
    RunReport::Add("vibrations", 1);
    if (Vibration::Pulses(p).size() > 1) StartRoutine(PlayRest(pattern));
}

// Begins at the second pulse, as Buzz has already called Play for the pattern. The int is taken by
// value, so it stays valid across the waits.
Routine Kora_HudControls::PlayRest(int pattern) {
    const auto pulses = Vibration::Pulses(static_cast<Vibration::Pattern>(pattern));
    for (size_t i = 1; i < pulses.size(); ++i) {
        // The wait covers the previous pulse's own length plus its pause: 40 ms and 60 ms make 0.1
        // seconds. Real seconds keep the rhythm when the game is slowed or paused.
        co_await WaitRealSeconds(pulses[i - 1].pauseAfterMs / 1000.0 + pulses[i - 1].milliseconds / 1000.0);
        Vibration::PlayPulse(pulses[i]);
    }
}

}  // namespace kora

#pragma once
// The player's control and accessibility choices, as kept in the stored settings. Read here and
// nowhere else so every screen agrees on keys, units, defaults and the ranges a stored value is
// brought back into (a value edited by hand never reaches the game unchecked).
//   "TiltNeutral"       int, thousandths of full lock (-900..900), default 0: the calibrated attitude
//   "TiltDeadZone"      int, percent of full lock (0..50), default 4
//   "TiltSensitivity"   int, percent (25..300), default 100
//   "TouchLayoutLandscape", "TouchLayoutPortrait"  text, TouchLayout::Serialize; missing: default
//   "HudPalette"        int, 0 standard, 1 colour-blind safe
//   "HudLargeText"      int, 1 larger HUD text
//   "ReducedMotion"     int, 1 no camera roll and no screen shake
//   "vibration"         int, 0 vibration on (shared with the level games, which count that way)

#include <string>

#include "frontend/HudPalette.h"
#include "frontend/TouchLayout.h"

namespace kora {

class ControlsPrefs {
public:
    static constexpr const char* kTiltNeutral = "TiltNeutral";
    static constexpr const char* kTiltDeadZone = "TiltDeadZone";
    static constexpr const char* kTiltSensitivity = "TiltSensitivity";
    static constexpr const char* kLayoutLandscape = "TouchLayoutLandscape";
    static constexpr const char* kLayoutPortrait = "TouchLayoutPortrait";
    static constexpr const char* kPalette = "HudPalette";
    static constexpr const char* kLargeText = "HudLargeText";
    static constexpr const char* kReducedMotion = "ReducedMotion";
    static constexpr const char* kVibration = "vibration";

    static constexpr float kLargeTextScale = 1.3f;

    static float TiltNeutral();      // -0.9..0.9
    static float TiltDeadZone();     // 0..0.5
    static float TiltSensitivity();  // 0.25..3
    static void SetTiltNeutral(float raw);
    static void SetTiltDeadZone(float fraction);
    static void SetTiltSensitivity(float factor);

    // The stored layout for that orientation, corrected for `screen`; the default when none is
    // stored or the stored text is bad (logged once per text, naming the key and the reason).
    static TouchLayout Layout(const TouchLayout::Screen& screen);
    // Corrects and stores; returns what was stored.
    static TouchLayout StoreLayout(const TouchLayout& layout, const TouchLayout::Screen& screen);
    static const char* LayoutKey(bool portrait) { return portrait ? kLayoutPortrait : kLayoutLandscape; }

    static HudPalette::Kind Palette();
    static bool LargeText();
    static bool ReducedMotion();
    static bool VibrationOn();
    static void SetFlag(const char* key, bool on);  // 1 / 0
    static void SetVibrationOn(bool on);            // written the level games' way: 0 on, 1 off
};

}  // namespace kora

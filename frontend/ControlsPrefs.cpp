/*
 * Translates between the integers and texts in the stored settings and the values the game uses.
 * Numbers are clamped both when read and when written, and touch layouts are corrected for the
 * screen in both directions. Nothing is cached, so a getter reflects a change at the next call.
 */
#include "frontend/ControlsPrefs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

namespace kora {
namespace {

// Clamping is done in stored units before scaling: a stored tilt neutral of 1200 becomes 900, then
// 0.9.
float Ranged(const char* key, int defaultValue, int lo, int hi, float unit) {
    return static_cast<float>(std::clamp(StoredSettings::Current().GetInt(key, defaultValue), lo, hi)) * unit;
}

void StoreRanged(const char* key, float value, int lo, int hi, float unit, int fallback) {
    const float scaled = value / unit;
    // NaN and infinity have no meaningful integer, so the fallback is stored instead. Rounding
    // matters because a division such as 0.29 / 0.01 may land just below 29, and a plain cast
    // would drop it to 28.
    const int stored =
        std::isfinite(scaled) ? std::clamp(static_cast<int>(std::lround(scaled)), lo, hi) : fallback;
    StoredSettings::Current().SetInt(key, stored);
}

}  // namespace

float ControlsPrefs::TiltNeutral() {
    return Ranged(kTiltNeutral, 0, -900, 900, 0.001f);
}
float ControlsPrefs::TiltDeadZone() {
    return Ranged(kTiltDeadZone, 4, 0, 50, 0.01f);
}
float ControlsPrefs::TiltSensitivity() {
    return Ranged(kTiltSensitivity, 100, 25, 300, 0.01f);
}
void ControlsPrefs::SetTiltNeutral(float raw) {
    StoreRanged(kTiltNeutral, raw, -900, 900, 0.001f, 0);
}
void ControlsPrefs::SetTiltDeadZone(float fraction) {
    StoreRanged(kTiltDeadZone, fraction, 0, 50, 0.01f, 4);
}
void ControlsPrefs::SetTiltSensitivity(float factor) {
    StoreRanged(kTiltSensitivity, factor, 25, 300, 0.01f, 100);
}

TouchLayout ControlsPrefs::Layout(const TouchLayout::Screen& screen) {
    const char* key = LayoutKey(screen.Portrait());
    const std::string text = StoredSettings::Current().GetText(key);
    // The default is set up first, so it stands when the text is empty or fails to parse, and it
    // too goes through Corrected below.
    TouchLayout layout = TouchLayout::Default(screen.Portrait());
    if (!text.empty()) {
        std::string error;
        if (auto parsed = TouchLayout::Parse(text, &error)) {
            layout = *parsed;
        } else {
            static std::string lastBad;  // one line per bad text, not one per frame
            if (lastBad != text) {
                lastBad = text;
                Log(std::string("Touch layout: stored \"") + key + "\" is not a layout (" + error +
                    "); the default layout is used");
            }
        }
    }
    return TouchLayout::Corrected(layout, screen);
}

// The corrected layout is returned so the caller can go on with what was stored. The orientation
// picks the key, so saving a portrait layout leaves the landscape one alone.
TouchLayout ControlsPrefs::StoreLayout(const TouchLayout& layout, const TouchLayout::Screen& screen) {
    TouchLayout fixed = TouchLayout::Corrected(layout, screen);
    StoredSettings::Current().SetText(LayoutKey(screen.Portrait()), fixed.Serialize());
    return fixed;
}

HudPalette::Kind ControlsPrefs::Palette() {
    return HudPalette::FromSetting(StoredSettings::Current().GetInt(kPalette, 0));
}
bool ControlsPrefs::LargeText() {
    return StoredSettings::Current().GetInt(kLargeText, 0) == 1;
}
bool ControlsPrefs::ReducedMotion() {
    return StoredSettings::Current().GetInt(kReducedMotion, 0) == 1;
}
bool ControlsPrefs::VibrationOn() {
    // Zero means on, so a missing key also leaves vibration on. SetFlag must not be used for this
    // key: its 1 for on would read here as off.
    return StoredSettings::Current().GetInt(kVibration, 0) == 0;
}
void ControlsPrefs::SetFlag(const char* key, bool on) {
    StoredSettings::Current().SetInt(key, on ? 1 : 0);
}
void ControlsPrefs::SetVibrationOn(bool on) {
    StoredSettings::Current().SetInt(kVibration, on ? 0 : 1);
}

}  // namespace kora

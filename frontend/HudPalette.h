#pragma once
// The HUD's colours by role, in two palettes: the standard look and one safe for colour-blind
// players (the battery runs sky blue, yellow, vermilion instead of green, amber, red). The scenes
// are authored in the standard colours; switching palette recolours every HUD graphic whose
// authored colour is one of the standard ones (alpha kept) and the widgets' level colours.
// The battery, combo and near-miss cues also carry shape and text, so colour is never the only hint.

#include <span>

#include "platform/core/Math.h"

namespace kora {

class HudPalette {
public:
    enum class Kind { Standard = 0, ColourBlindSafe = 1 };
    enum class Role {
        BatteryFull,
        BatteryMid,
        BatteryLow,
        Accent,
        SpeedNormal,
        SpeedFast,
        Gold,
        AccentText,
        Count
    };

    struct Entry {
        Role role;
        const char* name;
        Color standard;
        Color safe;
    };

    // Colours that must be told apart at a glance (delta E at least kCueDifference under every
    // kind of colour vision).
    struct CuePair {
        Role a, b;
    };
    static constexpr float kCueDifference = 30;
    static constexpr float kTextContrast = 4.5f;

    static std::span<const Entry> Entries();
    static std::span<const CuePair> CuePairs();
    static Color Get(Role role, Kind kind);
    // The colour to draw for an authored (standard) colour: its role's colour in `kind` with the
    // authored alpha, or the colour unchanged when it has no role.
    static Color Remap(Color authored, Kind kind);
    // The same for text: accent-coloured text turns a lighter orange in the safe palette, so it
    // keeps its contrast on a translucent panel over a bright sky.
    static Color RemapText(Color authored, Kind kind);
    // Stored setting values: 1 is the colour-blind-safe palette, anything else the standard one.
    static Kind FromSetting(int value) { return value == 1 ? Kind::ColourBlindSafe : Kind::Standard; }
};

}  // namespace kora

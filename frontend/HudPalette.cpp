/*
 * Holds one table of HUD colours, each role having a standard and a safe variant, and answers
 * lookups from it. Get goes by role, while Remap and RemapText find the role from the colour
 * itself and return the variant for the wanted palette.
 */
#include "frontend/HudPalette.h"

#include <cmath>

namespace kora {
namespace {

// Takes 0xRRGGBB and gives an opaque colour: 0xFF8C14 becomes 255/255, 140/255 and 20/255.
constexpr Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
            static_cast<float>(rgb & 0xFF) / 255, 1};
}

// The standard colours are those the scenes and widgets are authored in.
constexpr HudPalette::Entry kEntries[] = {
    {HudPalette::Role::BatteryFull, "battery full", Hex(0x4CD964), Hex(0x56B4E9)},
    {HudPalette::Role::BatteryMid, "battery half", Hex(0xFFC226), Hex(0xF0E442)},
    {HudPalette::Role::BatteryLow, "battery low", Hex(0xF23B33), Hex(0xCC3311)},
    {HudPalette::Role::Accent, "accent", Hex(0xFF8C14), Hex(0xFF8C14)},
    {HudPalette::Role::SpeedNormal, "speed", Hex(0xFFFFFF), Hex(0xFFFFFF)},
    {HudPalette::Role::SpeedFast, "speed bonus", Hex(0xFF9E1A), Hex(0xE69F00)},
    {HudPalette::Role::Gold, "coins and combo", Hex(0xFFC83D), Hex(0xFFC83D)},
    {HudPalette::Role::AccentText, "accent text", Hex(0xFF8C14), Hex(0xFFAA55)},
};

constexpr HudPalette::CuePair kCuePairs[] = {
    {HudPalette::Role::BatteryFull, HudPalette::Role::BatteryMid},
    {HudPalette::Role::BatteryFull, HudPalette::Role::BatteryLow},
    {HudPalette::Role::BatteryMid, HudPalette::Role::BatteryLow},
    {HudPalette::Role::SpeedNormal, HudPalette::Role::SpeedFast},
};

// The tolerance is below one 8-bit step (1/255, about 0.0039), so rounding is forgiven but
// neighbouring byte values stay distinct. Alpha is left out, so translucent graphics match too.
bool SameRgb(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.003f && std::fabs(a.g - b.g) < 0.003f && std::fabs(a.b - b.b) < 0.003f;
}

}  // namespace

std::span<const HudPalette::Entry> HudPalette::Entries() {
    return kEntries;
}
std::span<const HudPalette::CuePair> HudPalette::CuePairs() {
    return kCuePairs;
}

Color HudPalette::Get(Role role, Kind kind) {
    for (const Entry& e : kEntries)
        if (e.role == role) return kind == Kind::ColourBlindSafe ? e.safe : e.standard;
    return Color::White();
}

Color HudPalette::Remap(Color authored, Kind kind) {
    for (const Entry& e : kEntries) {
        // AccentText shares its standard colour with Accent but has another safe one, so it is
        // left to RemapText.
        if (e.role == Role::AccentText) continue;
        // Either palette's colour maps, so switching back and forth needs no memory of the original.
        if (SameRgb(authored, e.standard) || SameRgb(authored, e.safe)) {
            Color c = kind == Kind::ColourBlindSafe ? e.safe : e.standard;
            c.a = authored.a;
            return c;
        }
    }
    return authored;
}

Color HudPalette::RemapText(Color authored, Kind kind) {
    // Indexing by role works only while the table keeps the order of the Role enum; a new role
    // must go in the same place in both.
    const Entry& e = kEntries[static_cast<int>(Role::AccentText)];
    // Tested before Remap, which would match this orange to Accent and leave it as it is. In the
    // safe palette 0xFF8C14 text becomes 0xFFAA55, and switching back restores it.
    if (SameRgb(authored, e.standard) || SameRgb(authored, e.safe)) {
        Color c = kind == Kind::ColourBlindSafe ? e.safe : e.standard;
        c.a = authored.a;
        return c;
    }
    return Remap(authored, kind);
}

}  // namespace kora

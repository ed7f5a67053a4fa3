#pragma once
// Colour arithmetic for checking that the HUD reads for every player: how a colour looks with each
// kind of colour blindness (full-severity dichromacy, Machado, Oliveira and Fernandes' matrices on
// linear RGB), how far apart two colours look (CIE 1976 delta E in CIELAB, D65), and the contrast
// ratio of text on its background (relative luminance, (L1 + 0.05) / (L2 + 0.05)). Alpha ignored.

#include "platform/core/Math.h"

namespace kora {

class ColourVision {
public:
    enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
    static constexpr Vision kAll[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                      Vision::Tritanopia};

    static const char* Name(Vision v);
    // The colour as a viewer with `v` sees it (sRGB in, sRGB out, clamped to 0..1).
    static Color Simulate(Color c, Vision v);
    // Delta E between a and b as seen with `v`: about 2.3 is barely noticeable, 30 is plainly different.
    static float Difference(Color a, Color b, Vision v);
    static float RelativeLuminance(Color c);
    static float ContrastRatio(Color a, Color b);  // 1..21, symmetrical
    // `over` seen through `top` at top's alpha.
    static Color Composite(Color top, Color over);
};

}  // namespace kora

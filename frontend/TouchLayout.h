#pragma once
// Where the on-screen driving buttons sit: steer left, steer right, gas, brake and nitro, each a
// box in fractions of the screen (origin bottom-left, y up, as the canvas lays out). Stored per
// orientation as text; whatever is stored or dragged goes through Corrected before it is used or
// kept, so no button is ever smaller than a thumb, off the screen or under another button.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kora {

struct TouchLayout {
    enum Button { SteerLeft, SteerRight, Gas, Brake, Nitro, Count };
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;  // fractions of the screen's width / height
    };
    // The screen a layout is checked against, in pixels.
    struct Screen {
        float widthPx = 1280, heightPx = 720;
        float minSidePx = 88;  // MinSidePx(160 dpi)
        bool Portrait() const { return heightPx > widthPx; }
    };

    std::array<Box, Count> boxes;

    static constexpr float kMinSideMm = 14;
    static constexpr float kFallbackDpi = 160;  // when the display does not say
    static constexpr float kGapPx = 8;          // kept between buttons pushed apart

    // The DrivingControls touch button each box drives ("Left", "Right", "Gas", "Brake", "Nitro").
    static const char* ControlName(int button);
    // The thumb-sized minimum at `dpi` (non-positive or absurd values use kFallbackDpi).
    static float MinSidePx(float dpi);
    // Steering on the left, pedals and nitro on the right, for that orientation.
    static TouchLayout Default(bool portrait);

    // Swapped left for right, for left-handed players: each box mirrored about the screen centre, and
    // the two steering buttons trading boxes so the left one is still on the left of the pair.
    TouchLayout Mirrored() const;

    // A copy that fits `screen`: bad numbers replaced by the default's box, every side at least
    // minSidePx (and at most the screen), every box inside the screen, and boxes that overlap
    // pushed apart (box `yielding` moves first when it is one of a pair; else the later one).
    // A layout that cannot be untangled gives the corrected default. `changed`: whether it differs.
    static TouchLayout Corrected(const TouchLayout& layout, const Screen& screen, int yielding = -1,
                                 bool* changed = nullptr);
    // No box too small, off screen or overlapping another.
    bool Fits(const Screen& screen) const;

    // "x,y,w,h;x,y,w,h;..." in button order. Parse refuses anything else (wrong count, not a
    // number, not finite, far outside the screen) with a reason.
    std::string Serialize() const;
    static std::optional<TouchLayout> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace kora

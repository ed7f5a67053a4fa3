/*
 * Converts button boxes from screen fractions to pixels, enforces size, screen bounds and
 * separation there, and converts them back. Corrected drives this: it replaces bad numbers, has
 * Untangle clamp the boxes and push them apart, and turns to Default when that fails. Fits tests
 * the same limits without changing anything. Serialize and Parse carry a layout as text; Parse
 * checks only the form and a rough range, so its result still has to go through Corrected.
 */
#include "frontend/TouchLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/core/FromChars.h"

namespace kora {
namespace {

constexpr float kRefLong = 1280, kRefShort = 720;  // the HUD's reference screen, in pixels
// Pushing one pair apart can create an overlap with a third box, so the passes need an upper limit
// or they might never end.
constexpr int kPushRounds = 24;

struct PxBox {
    float x, y, w, h;
    float Right() const { return x + w; }
    float Top() const { return y + h; }
};

// The comparisons are strict: two boxes that merely share an edge do not overlap.
bool Overlap(const PxBox& a, const PxBox& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Top() && b.y < a.Top();
}

bool Finite(const TouchLayout::Box& b) {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

// The minimum is cut to the screen's own sides because std::clamp needs a lower bound no greater
// than the upper. Size comes before position, as the largest allowed x depends on the width: on a
// 1280 px screen a 150 px box can start at 1130 at most.
void Clamp(PxBox& b, const TouchLayout::Screen& s) {
    const float minSide = std::min({s.minSidePx, s.widthPx, s.heightPx});
    b.w = std::clamp(b.w, minSide, s.widthPx);
    b.h = std::clamp(b.h, minSide, s.heightPx);
    b.x = std::clamp(b.x, 0.0f, s.widthPx - b.w);
    b.y = std::clamp(b.y, 0.0f, s.heightPx - b.h);
}

// Moves `mover` out of `fixed` by the shortest way that stays on screen; false if none does.
bool PushApart(PxBox& mover, const PxBox& fixed, const TouchLayout::Screen& s) {
    const float g = TouchLayout::kGapPx;
    // The four ways out are right, left, up and down, each leaving the gap. With `fixed` at x 32
    // and `mover` at x 100, both 150 wide, going right means x 190 and a move of 90, while going
    // left means x -126, which is off screen.
    struct Option {
        float x, y, distance;
    } options[] = {
        {fixed.Right() + g, mover.y, fixed.Right() + g - mover.x},
        {fixed.x - g - mover.w, mover.y, mover.Right() - (fixed.x - g)},
        {mover.x, fixed.Top() + g, fixed.Top() + g - mover.y},
        {mover.x, fixed.y - g - mover.h, mover.Top() - (fixed.y - g)},
    };
    std::sort(std::begin(options), std::end(options),
              [](const Option& a, const Option& b) { return a.distance < b.distance; });
    for (const Option& o : options) {
        if (o.x < 0 || o.y < 0 || o.x + mover.w > s.widthPx || o.y + mover.h > s.heightPx) continue;
        mover.x = o.x;
        mover.y = o.y;
        return true;
    }
    return false;
}

std::array<PxBox, TouchLayout::Count> ToPixels(const TouchLayout& l, const TouchLayout::Screen& s) {
    std::array<PxBox, TouchLayout::Count> px{};
    for (int i = 0; i < TouchLayout::Count; ++i) {
        const TouchLayout::Box& b = l.boxes[i];
        px[i] = {b.x * s.widthPx, b.y * s.heightPx, b.w * s.widthPx, b.h * s.heightPx};
    }
    return px;
}

// Divides by the screen's sides, so neither may be zero; Corrected makes sure both are at least 1
// before it gets here.
TouchLayout FromPixels(const std::array<PxBox, TouchLayout::Count>& px, const TouchLayout::Screen& s) {
    TouchLayout l;
    for (int i = 0; i < TouchLayout::Count; ++i)
        l.boxes[i] = {px[i].x / s.widthPx, px[i].y / s.heightPx, px[i].w / s.widthPx, px[i].h / s.heightPx};
    return l;
}

// Clamps and pushes apart in place; true when no overlap is left.
bool Untangle(std::array<PxBox, TouchLayout::Count>& px, const TouchLayout::Screen& s, int yielding) {
    // Clamping once is enough: PushApart changes positions only, and accepts only those that keep
    // the box on screen.
    for (PxBox& b : px) Clamp(b, s);
    for (int round = 0; round < kPushRounds; ++round) {
        bool any = false;
        for (int i = 0; i < TouchLayout::Count; ++i)
            for (int j = i + 1; j < TouchLayout::Count; ++j) {
                if (!Overlap(px[i], px[j])) continue;
                any = true;
                // With `yielding` 3, box 3 moves both in the pair (2, 3) and in the pair (3, 4);
                // with -1 the later box moves. If the chosen one has nowhere to go, the other one
                // tries.
                const int mover = yielding == i ? i : j;
                const int other = mover == i ? j : i;
                if (!PushApart(px[mover], px[other], s)) PushApart(px[other], px[mover], s);
            }
        // Success needs a whole round without an overlap. One that is resolved in the last round
        // is not looked at again and counts as failure.
        if (!any) return true;
    }
    return false;
}

}  // namespace

const char* TouchLayout::ControlName(int button) {
    static const char* const names[Count] = {"Left", "Right", "Gas", "Brake", "Nitro"};
    return button >= 0 && button < Count ? names[button] : "";
}

float TouchLayout::MinSidePx(float dpi) {
    // An inch is 25.4 mm, so at 160 dpi the 14 mm minimum comes to 14 / 25.4 * 160, about 88.2 px.
    if (!std::isfinite(dpi) || dpi < 50 || dpi > 2000) dpi = kFallbackDpi;
    return kMinSideMm / 25.4f * dpi;
}

TouchLayout TouchLayout::Default(bool portrait) {
    // In pixels of the reference screen: 32 px margins, steering pair bottom-left, gas on the
    // right edge with brake beside it and nitro above the brake.
    const float w = portrait ? kRefShort : kRefLong, h = portrait ? kRefLong : kRefShort;
    // Neighbours stand 16 px apart: the second steering box starts at 32 + 150 + 16 = 198, and the
    // brake ends at w - 176 where the gas starts at w - 160. Both orientations use the same sizes;
    // only w and h trade values.
    const PxBox px[Count] = {
        {32, 32, 150, 150},             // steer left
        {198, 32, 150, 150},            // steer right
        {w - 32 - 128, 32, 128, 220},   // gas
        {w - 176 - 128, 32, 128, 150},  // brake
        {w - 176 - 128, 198, 128, 96},  // nitro
    };
    TouchLayout l;
    for (int i = 0; i < Count; ++i) l.boxes[i] = {px[i].x / w, px[i].y / h, px[i].w / w, px[i].h / h};
    return l;
}

TouchLayout TouchLayout::Mirrored() const {
    TouchLayout l = *this;
    // The old right edge becomes the new left edge: x 0.1 with width 0.2 moves to x 0.7.
    for (Box& b : l.boxes) b.x = 1 - b.x - b.w;
    // The steering pair trades places too, so "left" still sits left of "right" on its new side.
    std::swap(l.boxes[SteerLeft], l.boxes[SteerRight]);
    return l;
}

TouchLayout TouchLayout::Corrected(const TouchLayout& layout, const Screen& screen, int yielding,
                                   bool* changed) {
    Screen s = screen;
    // Written as a negated >= so that NaN fails the test too; one bad side replaces the whole
    // screen, including its minimum.
    if (!(s.widthPx >= 1) || !(s.heightPx >= 1)) s = Screen{};
    if (!std::isfinite(s.minSidePx) || s.minSidePx < 1) s.minSidePx = MinSidePx(kFallbackDpi);
    const TouchLayout fallback = Default(s.Portrait());
    TouchLayout clean = layout;
    for (int i = 0; i < Count; ++i)
        if (!Finite(clean.boxes[i])) clean.boxes[i] = fallback.boxes[i];

    auto px = ToPixels(clean, s);
    TouchLayout out;
    if (Untangle(px, s, yielding)) {
        out = FromPixels(px, s);
    } else {
        auto def = ToPixels(fallback, s);
        Untangle(def, s, -1);  // a screen too small even for that keeps the best it could do
        out = FromPixels(def, s);
    }
    // The comparison is with the caller's layout, not the repaired copy, so a box replaced for bad
    // numbers counts as changed. The tolerance absorbs the rounding of the trip through pixels.
    if (changed) {
        *changed = false;
        for (int i = 0; i < Count; ++i) {
            const Box &a = out.boxes[i], &b = layout.boxes[i];
            if (!Finite(b) || std::fabs(a.x - b.x) > 1e-5f || std::fabs(a.y - b.y) > 1e-5f ||
                std::fabs(a.w - b.w) > 1e-5f || std::fabs(a.h - b.h) > 1e-5f)
                *changed = true;
        }
    }
    return out;
}

bool TouchLayout::Fits(const Screen& s) const {
    // The hundredth of a pixel keeps a box that was clamped exactly to the minimum or to an edge
    // from failing after its trip through fractions.
    const float minSide = std::min({s.minSidePx, s.widthPx, s.heightPx}) - 0.01f;
    auto px = ToPixels(*this, s);
    for (int i = 0; i < Count; ++i) {
        const PxBox& b = px[i];
        if (!Finite(boxes[i]) || b.w < minSide || b.h < minSide) return false;
        if (b.x < -0.01f || b.y < -0.01f || b.Right() > s.widthPx + 0.01f || b.Top() > s.heightPx + 0.01f)
            return false;
        for (int j = i + 1; j < Count; ++j) {
            PxBox a = b, c = px[j];
            // A hair of rounding between neighbours that touch is not an overlap.
            a.x += 0.01f, a.y += 0.01f, a.w -= 0.02f, a.h -= 0.02f;
            if (Overlap(a, c)) return false;
        }
    }
    return true;
}

std::string TouchLayout::Serialize() const {
    std::string out;
    char buf[96];
    for (int i = 0; i < Count; ++i) {
        const Box& b = boxes[i];
        // The default landscape left button, for example, becomes
        // "0.02500,0.04444,0.11719,0.20833"; a semicolon goes before each box but the first.
        std::snprintf(buf, sizeof buf, "%s%.5f,%.5f,%.5f,%.5f", i ? ";" : "", b.x, b.y, b.w, b.h);
        out += buf;
    }
    return out;
}

std::optional<TouchLayout> TouchLayout::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<TouchLayout> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > 512) return fail("longer than any layout");
    TouchLayout l;
    size_t pos = 0;
    for (int i = 0; i < Count; ++i) {
        float* v[4] = {&l.boxes[i].x, &l.boxes[i].y, &l.boxes[i].w, &l.boxes[i].h};
        for (int k = 0; k < 4; ++k) {
            // The last number has no separator and runs to the end of the text, so a sixth box or
            // a trailing semicolon lands inside it and is refused as not a number.
            const char sep = k < 3 ? ',' : (i + 1 < Count ? ';' : '\0');
            size_t end = sep ? text.find(sep, pos) : text.size();
            if (end == std::string_view::npos)
                return fail("expected " + std::to_string(Count) + " boxes of x,y,w,h");
            std::string_view item = text.substr(pos, end - pos);
            auto [ptr, ec] = FromChars(item.data(), item.data() + item.size(), *v[k]);
            if (ec != std::errc() || ptr != item.data() + item.size() || item.empty())
                return fail("\"" + std::string(item.substr(0, 20)) + "\" is not a number");
            // Looser than the screen's 0 to 1 on purpose: a box hanging a little over the edge is
            // accepted here and left for Corrected to pull back.
            if (!std::isfinite(*v[k]) || *v[k] < -1 || *v[k] > 2)
                return fail("\"" + std::string(item.substr(0, 20)) + "\" is outside the screen");
            pos = end + 1;
        }
    }
    return l;
}

}  // namespace kora

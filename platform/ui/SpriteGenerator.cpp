/*
 * Draws the game's sprites as RGBA pictures by asking a signed distance function how far each
 * pixel centre lies from the outline. The small helpers give distances to simple forms, Union and
 * Subtract combine them, and Shape turns the result into white or grey pixels with a soft-edged
 * alpha. All() runs these recipes in a fixed order, and Sliced adds border sizes to the sprites
 * meant for stretching. Shadow and Gradient then overwrite pixels that Shape made. Nothing is kept
 * between calls, so each All() draws everything again.
 */
#include "platform/ui/SpriteGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/UiStyle.h"

namespace kora {
namespace {

struct V {
    float x, y;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator*(V a, float s) { return {a.x * s, a.y * s}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float Len(V a) { return std::sqrt(Dot(a, a)); }

// Signed distances in pixels: negative inside.
float Circle(V p, V c, float r) { return Len(p - c) - r; }
// Mirrors the point into one quadrant and measures from the centre of the corner circle, so one
// formula covers all four corners. For Bar (half size 32 by 16, r 16), the middle gives q = (-16,
// 0) and distance -16; the corner pixel at (0.5, 0.5) gives q = (15.5, 15.5), length 21.9 and
// distance 5.9, which is outside.
float RoundBox(V p, V c, V half, float r) {
    V q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
    V outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Clamping h to 0..1 measures from the nearer end beyond the segment, which gives round caps. The
// ends must differ, since equal ones divide zero by zero.
float Segment(V p, V a, V b, float halfWidth) {
    V pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * h) - halfWidth;
}
// Any simple polygon, corners in order.
float Polygon(V p, const std::vector<V>& v) {
    // d holds the squared distance to the nearest edge, so a single square root at the end is
    // enough. The list must hold at least one corner, and neighbouring corners must differ.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i and starts at the last corner, so the closing edge is tested too.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V e = v[j] - v[i], w = p - v[i];
        V b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // Flips the sign for each edge crossed to one side of the point; an odd number of flips
        // means inside. Pairing >= with < makes a corner exactly level with the point count once
        // for an edge passing through it, not twice.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float Union(float a, float b) { return std::min(a, b); }
// Keeps the part of a that lies outside b: negating b's distance swaps its inside and outside.
float Subtract(float a, float b) { return std::max(a, -b); }
// Turns distance into a one-pixel ramp: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. A box that
// fills its picture therefore keeps its straight edges fully opaque, because the outermost pixel
// centres lie 0.5 inside.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// A sprite whose pixels are white with alpha from a distance function, shaded by `shade` (0..1
// grey, 1 where not given).
SpriteGenerator::Image Shape(const char* name, int w, int h, const std::function<float(V)>& sdf,
                             const std::function<float(V, float)>& shade = {}) {
    SpriteGenerator::Image img;
    img.name = name;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples at the pixel's centre, so shapes placed on whole coordinates come out
            // symmetrical.
            V p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float d = sdf(p);
            float grey = shade ? std::clamp(shade(p, d), 0.0f, 1.0f) : 1.0f;
            uint8_t* px = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = px[1] = px[2] = static_cast<uint8_t>(grey * 255.0f + 0.5f);
            px[3] = static_cast<uint8_t>(Coverage(d) * 255.0f + 0.5f);
        }
    return img;
}

// Records the unstretched edges only; the pixels are unchanged. The borders must cover the curved
// corners, or the curves would stretch with the middle.
SpriteGenerator::Image Sliced(SpriteGenerator::Image img, int l, int t, int r, int b) {
    img.borderLeft = l, img.borderTop = t, img.borderRight = r, img.borderBottom = b;
    return img;
}

// Alternates outer and inner corners, starting straight up because y grows downwards. Five points
// give ten corners, 36 degrees apart.
std::vector<V> Star(V c, float outer, float inner, int points) {
    std::vector<V> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        float r = i % 2 ? inner : outer;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return v;
}

// A solid triangle pointing along `dir` (unit), rounded by `round` pixels.
float Arrow(V p, V c, V dir, float size, float round) {
    // The triangle is built smaller by `round`, then grown by the same amount, which rounds its
    // corners without moving the tip past `size`. For Play (size 54, round 8) the tip corner is at
    // x = 70 + 46 = 116 and the rounded tip ends at 124.
    V side{-dir.y, dir.x};
    float s = size - round;
    std::vector<V> tri{c + dir * s, c - dir * (s * 0.6f) + side * (s * 0.9f), c - dir * (s * 0.6f) - side * (s * 0.9f)};
    return Polygon(p, tri) - round;
}

}  // namespace

std::vector<SpriteGenerator::Image> SpriteGenerator::All() {
    std::vector<Image> out;
    const float r = UiStyle::kCornerRadius;

    // A constant distance well below -0.5 makes every pixel opaque.
    out.push_back(Shape("White", 8, 8, [](V) { return -8.0f; }));
    out.push_back(Sliced(Shape("RoundedPanel", 64, 64, [r](V p) { return RoundBox(p, {32, 32}, {32, 32}, r); }),
                         20, 20, 20, 20));
    out.push_back(Sliced(Shape("Bar", 64, 32, [](V p) { return RoundBox(p, {32, 16}, {32, 16}, 16); }), 16, 16, 16,
                         16));
    // A soft shadow: alpha falls off over 16 pixels outside a rounded box.
    {
        // Only the name, size and buffer of this picture survive; the loop below replaces its
        // alpha and colour.
        Image img = Shape("Shadow", 96, 96, [](V p) { return RoundBox(p, {48, 48}, {28, 28}, 12) - 16.0f; });
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                float d = RoundBox({x + 0.5f, y + 0.5f}, {48, 48}, {28, 28}, 12);
                // Alpha is full inside the box and reaches 0 at 18 pixels out, within the 20-pixel
                // margin around it, so the shadow is not cut off at the picture's edge. Squaring
                // softens the tail: d = 9 gives 0.5, then 0.25, stored as 64.
                float a = std::clamp(1.0f - d / 18.0f, 0.0f, 1.0f);
                img.rgba[(static_cast<size_t>(y) * 96 + x) * 4 + 3] = static_cast<uint8_t>(a * a * 255.0f + 0.5f);
                img.rgba[(static_cast<size_t>(y) * 96 + x) * 4 + 0] = img.rgba[(static_cast<size_t>(y) * 96 + x) * 4 + 1] =
                    img.rgba[(static_cast<size_t>(y) * 96 + x) * 4 + 2] = 0;
            }
        out.push_back(Sliced(std::move(img), 40, 40, 40, 40));
    }
    {  // vertical fade, opaque at the top
        Image img = Shape("Gradient", 8, 64, [](V) { return -8.0f; });
        // Dividing by 63, the last row's index, makes the fade run exactly from 255 in row 0 to 0
        // in row 63.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 8; ++x)
                img.rgba[(static_cast<size_t>(y) * 8 + x) * 4 + 3] = static_cast<uint8_t>(255 - y * 255 / 63);
        out.push_back(std::move(img));
    }
    out.push_back(Shape("Circle", 128, 128, [](V p) { return Circle(p, {64, 64}, 63); }));
    // The absolute value turns a circle into a band on both sides of its line: radius 56 with 7
    // each way covers 49 to 63.
    out.push_back(Shape("Ring", 128, 128, [](V p) { return std::abs(Circle(p, {64, 64}, 56)) - 7; }));
    out.push_back(Shape(
        "Coin", 128, 128, [](V p) { return Circle(p, {64, 64}, 63); },
        [](V p, float) {
            // The tests run from the rim inwards, and the first match wins. Face values above the
            // middle exceed 1 and are clamped by Shape, so only the lower half darkens: p.y = 100
            // gives about 0.93.
            float d = Len(p - V{64, 64});
            if (d > 54) return 0.78f;                     // rim
            if (std::abs(d - 44) < 3) return 0.72f;       // inner ring
            return 1.0f - 0.12f * (p.y - 64) / 64;        // face, lit from above
        }));
    // The battery's outline and terminal; a filled BatteryCharge image inside shows the charge.
    out.push_back(Shape("Battery", 128, 64, [](V p) {
        // The outline reaches x = 116 and the terminal starts at 112, so the overlap joins them.
        float body = std::abs(RoundBox(p, {58, 32}, {54, 28}, 10)) - 4;
        float cap = RoundBox(p, {118, 32}, {6, 12}, 3);
        return Union(body, cap);
    }));
    out.push_back(Shape("BatteryCharge", 96, 40, [](V p) { return RoundBox(p, {48, 20}, {46, 18}, 6); }));
    out.push_back(Shape("Pause", 128, 128, [](V p) {
        return Union(RoundBox(p, {42, 64}, {14, 46}, 6), RoundBox(p, {86, 64}, {14, 46}, 6));
    }));
    out.push_back(Shape("Play", 128, 128, [](V p) { return Arrow(p, {70, 64}, {1, 0}, 54, 8); }));
    out.push_back(Shape("ArrowLeft", 128, 128, [](V p) { return Arrow(p, {58, 64}, {-1, 0}, 56, 10); }));
    out.push_back(Shape("ArrowRight", 128, 128, [](V p) { return Arrow(p, {70, 64}, {1, 0}, 56, 10); }));
    out.push_back(Shape("ArrowUp", 128, 128, [](V p) { return Arrow(p, {64, 58}, {0, -1}, 56, 10); }));
    out.push_back(Shape("ArrowDown", 128, 128, [](V p) { return Arrow(p, {64, 70}, {0, 1}, 56, 10); }));
    out.push_back(Shape(
        "Pedal", 96, 160, [](V p) { return RoundBox(p, {48, 80}, {44, 76}, 14); },
        [](V p, float) {
            for (int i = 0; i < 5; ++i)  // grip ridges
                if (std::abs(p.y - (36.0f + 22.0f * i)) < 4 && std::abs(p.x - 48) < 30) return 0.68f;
            return 1.0f;
        }));
    // The centre sits below the middle because a five-pointed star reaches 62 pixels up but only
    // about 50 down.
    out.push_back(Shape("Star", 128, 128, [](V p) { return Polygon(p, Star({64, 68}, 62, 26, 5)) - 2; }));
    out.push_back(Shape("Close", 128, 128, [](V p) {
        return Union(Segment(p, {30, 30}, {98, 98}, 11), Segment(p, {98, 30}, {30, 98}, 11));
    }));
    out.push_back(Shape("Check", 128, 128, [](V p) {
        return Union(Segment(p, {22, 66}, {52, 96}, 11), Segment(p, {52, 96}, {106, 34}, 11));
    }));
    out.push_back(Shape("Gear", 128, 128, [](V p) {
        V c{64, 64};
        float a = std::atan2(p.y - c.y, p.x - c.x);
        // The cosine of eight times the angle peaks eight times a turn, giving eight teeth of
        // radius 58 with gaps at 46.
        float teeth = std::cos(a * 8) > 0.2f ? 58.0f : 46.0f;
        float outer = Len(p - c) - teeth;
        return Subtract(outer, Circle(p, c, 20));
    }));
    out.push_back(Shape("Home", 128, 128, [](V p) {
        float roof = Polygon(p, {{64, 14}, {116, 62}, {12, 62}});
        float walls = RoundBox(p, {64, 86}, {36, 32}, 4);
        float door = RoundBox(p, {64, 100}, {10, 20}, 3);
        // The door reaches y = 120, past the bottom of the walls at 118, so the cut is open at the
        // floor.
        return Subtract(Union(roof, walls), door);
    }));
    out.push_back(Shape("Restart", 128, 128, [](V p) {
        V c{64, 66};
        float ring = std::abs(Circle(p, c, 40)) - 9;
        float gap = Polygon(p, {{64, 66}, {128, 0}, {128, 40}});  // opening at the upper right
        float head = Polygon(p, {{82, 4}, {116, 30}, {78, 50}});
        // The arrowhead is added after the gap is cut; the other order would cut into it.
        return Union(Subtract(ring, gap), head - 2);
    }));
    // A car lifted back onto the road: the side view of a car under an upward arrow.
    out.push_back(Shape("ResetCar", 128, 128, [](V p) {
        float body = Union(RoundBox(p, {64, 90}, {50, 15}, 7), RoundBox(p, {58, 68}, {26, 14}, 8));
        float wheelGaps = Union(Circle(p, {34, 106}, 17), Circle(p, {94, 106}, 17));
        float wheels = Union(Circle(p, {34, 106}, 12), Circle(p, {94, 106}, 12));
        float arrow = Union(Arrow(p, {64, 14}, {0, -1}, 22, 3), Segment(p, {64, 20}, {64, 44}, 6));
        float window = RoundBox(p, {58, 68}, {16, 6}, 3);
        // Wheels of radius 12 are added after holes of radius 17 are cut, leaving a clear 5-pixel
        // ring around each.
        return Union(Union(Subtract(Subtract(body, wheelGaps), window), wheels), arrow);
    }));
    out.push_back(Shape("Lock", 128, 128, [](V p) {
        float body = RoundBox(p, {64, 84}, {40, 32}, 8);
        float shackle = Subtract(std::abs(Circle(p, {64, 50}, 26)) - 8, RoundBox(p, {64, 84}, {60, 34}, 0));
        float hole = Circle(p, {64, 80}, 8);
        return Subtract(Union(body, shackle), hole);
    }));
    auto speaker = [](V p) {
        return Union(RoundBox(p, {30, 64}, {14, 18}, 3), Polygon(p, {{36, 48}, {66, 22}, {66, 106}, {36, 80}}));
    };
    out.push_back(Shape("SoundOn", 128, 128, [speaker](V p) {
        V c{66, 64};
        float angle = std::abs(std::atan2(p.y - c.y, p.x - c.x));
        float waves = Union(std::abs(Circle(p, c, 24)) - 5, std::abs(Circle(p, c, 44)) - 5);
        // Keeps the waves within 0.9 radians, about 52 degrees, either side of straight right;
        // elsewhere a huge distance removes them.
        waves = angle < 0.9f ? waves : 1e3f;
        return Union(speaker(p), waves);
    }));
    out.push_back(Shape("SoundOff", 128, 128, [speaker](V p) {
        return Union(speaker(p), Union(Segment(p, {80, 46}, {114, 82}, 6), Segment(p, {114, 46}, {80, 82}, 6)));
    }));
    return out;
}

// Runs All() in full and keeps the names, so they cannot drift from the real list, at the cost of
// drawing every sprite.
std::vector<std::string> SpriteGenerator::Names() {
    std::vector<std::string> names;
    for (auto& img : All()) names.push_back(img.name);
    return names;
}

}  // namespace kora

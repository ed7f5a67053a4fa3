/*
 * Turns sprites, nine-slice panels, radial fills and laid-out text into quads and triangles for a
 * draw list. Stretched, Sliced and the glyph passes all end in Quad, which clips and drops empty
 * quads, so they need not check for them. Radial adds its triangles to the list directly and takes
 * no clip rectangle. Colours with no alpha are turned away before any geometry is built.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/FontLibrary.h"
#include "platform/ui/SpriteLibrary.h"

namespace kora {

uint32_t PackColor(Color c) { return DrawList2D::PackColor(c.r, c.g, c.b, c.a); }

void UiPainter::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t rgba,
                     TextureId texture, const UiRect* clip) {
    if (clip) {
        // Cut the quad to the clip rectangle, moving texture coordinates with the edges.
        float cx0 = std::max(x0, clip->x), cy0 = std::max(y0, clip->y);
        // With y pointing down, Bottom() is the larger y. A quad from x = 0 to 100 with u from 0
        // to 1, clipped at x = 25, starts at u = 0.25.
        float cx1 = std::min(x1, clip->Right()), cy1 = std::min(y1, clip->Bottom());
        if (cx1 <= cx0 || cy1 <= cy0) return;
        auto lerpU = [&](float x) { return x1 == x0 ? u0 : u0 + (u1 - u0) * (x - x0) / (x1 - x0); };
        auto lerpV = [&](float y) { return y1 == y0 ? v0 : v0 + (v1 - v0) * (y - y0) / (y1 - y0); };
        // All four are worked out before the assignments below: the lambdas capture the corners by
        // reference and would otherwise interpolate from edges already moved.
        float nu0 = lerpU(cx0), nu1 = lerpU(cx1), nv0 = lerpV(cy0), nv1 = lerpV(cy1);
        x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1, u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
    }
    if (x1 <= x0 || y1 <= y0) return;
    list_.AddQuad(x0, y0, x1, y1, u0, v0, u1, v1, rgba, texture);
}

void UiPainter::Stretched(const UiRect& r, const Sprite* s, Color color, const UiRect* clip) {
    if (color.a <= 0) return;
    if (s)
        Quad(r.x, r.y, r.Right(), r.Bottom(), s->u0, s->v0, s->u1, s->v1, PackColor(color), s->texture, clip);
    else
        Quad(r.x, r.y, r.Right(), r.Bottom(), 0, 0, 1, 1, PackColor(color), {}, clip);
}

void UiPainter::Sliced(const UiRect& r, const Sprite& s, Color color, float scale, const UiRect* clip) {
    if (color.a <= 0) return;
    if (!s.HasBorder()) return Stretched(r, &s, color, clip);
    // `scale` takes borders from sprite pixels to screen pixels; the texture coordinates further
    // down use the unscaled borders.
    float l = s.borderLeft * scale, t = s.borderTop * scale, rt = s.borderRight * scale, b = s.borderBottom * scale;
    // Borders larger than the rectangle shrink in proportion, as a too-small rounded panel would.
    if (l + rt > r.w && l + rt > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and meet.
        // The middle column is then empty and Quad drops it.
        float k = r.w / (l + rt);
        l *= k, rt *= k;
    }
    if (t + b > r.h && t + b > 0) {
        float k = r.h / (t + b);
        t *= k, b *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.Right() - rt, r.Right()};
    const float ys[4] = {r.y, r.y + t, r.Bottom() - b, r.Bottom()};
    // Texture coordinates per sprite pixel. They ignore any shrinking above, so a shrunken corner
    // shows its whole artwork squeezed rather than cut off.
    const float du = (s.u1 - s.u0) / static_cast<float>(s.width), dv = (s.v1 - s.v0) / static_cast<float>(s.height);
    const float us[4] = {s.u0, s.u0 + s.borderLeft * du, s.u1 - s.borderRight * du, s.u1};
    const float vs[4] = {s.v0, s.v0 + s.borderTop * dv, s.v1 - s.borderBottom * dv, s.v1};
    uint32_t rgba = PackColor(color);
    if (s.plainBetweenCorners) {
        // The corners from the sprite; the cross between them (the middle row across, the top and
        // bottom edges between the corners) in plain colour.
        for (int row = 0; row < 3; row += 2)
            for (int col = 0; col < 3; col += 2)
                Quad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1], vs[row + 1], rgba,
                     s.texture, clip);
        // The three plain pieces overlap neither each other nor the corners, so a translucent
        // colour is not blended twice anywhere.
        Quad(xs[0], ys[1], xs[3], ys[2], 0, 0, 1, 1, rgba, {}, clip);
        Quad(xs[1], ys[0], xs[2], ys[1], 0, 0, 1, 1, rgba, {}, clip);
        Quad(xs[1], ys[2], xs[2], ys[3], 0, 0, 1, 1, rgba, {}, clip);
        return;
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Quad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1], vs[row + 1], rgba,
                 s.texture, clip);
}

// Draws a fan of triangles from the centre to points on the rectangle's border, covering `amount`
// of a full turn. `origin` counts quarter turns clockwise from the top, so 1 starts at the right.
void UiPainter::Radial(const UiRect& r, const Sprite* s, Color color, float amount, int origin, bool clockwise) {
    amount = Mathf::Clamp01(amount);
    // Width and height must be positive because the texture coordinates are divided by them.
    if (color.a <= 0 || amount <= 0 || r.w <= 0 || r.h <= 0) return;
    if (amount >= 1) return Stretched(r, s, color);
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    const Vector2 c = r.Center();
    // Angles run clockwise from straight up on screen.
    auto pointAt = [&](float a) {
        float dx = std::sin(a), dy = -std::cos(a);
        // Distance along the ray to the nearer of the vertical and horizontal edges; 1e30 stands
        // in for an edge the ray runs parallel to. In a 200 by 100 rectangle, 45 degrees meets the
        // top edge, 50 right of the centre.
        float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
        return Vector2{c.x + dx * t, c.y + dy * t};
    };
    const float twoPi = 2 * kPi;
    // The double remainder brings negative origins into 0 to 3: -1 becomes 3, the left side.
    float start = static_cast<float>(((origin % 4) + 4) % 4) * (kPi / 2);
    float sweep = twoPi * amount * (clockwise ? 1.0f : -1.0f);
    // Sorting the ends lets both directions share the code below, with angles always ascending.
    float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    // Between consecutive angles that skip no corner the edge is straight, so one triangle each.
    std::vector<float> angles{lo, hi};
    // Corner directions in the same clockwise-from-up measure: top right, bottom right, bottom
    // left, top left.
    const float corners[4] = {std::atan2(hw, hh), std::atan2(hw, -hh), std::atan2(-hw, -hh), std::atan2(-hw, hh)};
    for (float k0 : corners)
        for (int turn = -2; turn <= 2; ++turn) {
            // atan2 stays within half a turn of zero while the sweep can reach further, so whole
            // turns are added. In a square, origin 3 clockwise at 0.9 runs from 1.5 pi to 3.3 pi
            // and meets the bottom left corner at -0.75 pi + 4 pi = 3.25 pi. The strict comparison
            // avoids repeating an end that lies on a corner.
            float k = k0 + static_cast<float>(turn) * twoPi;
            if (k > lo && k < hi) angles.push_back(k);
        }
    std::sort(angles.begin(), angles.end());
    float u0 = s ? s->u0 : 0, v0 = s ? s->v0 : 0, u1 = s ? s->u1 : 1, v1 = s ? s->v1 : 1;
    auto vertex = [&](Vector2 p) {
        return Vertex2D{p.x, p.y, u0 + (u1 - u0) * (p.x - r.x) / r.w, v0 + (v1 - v0) * (p.y - r.y) / r.h,
                        PackColor(color)};
    };
    std::vector<Vertex2D> verts{vertex(c)};
    std::vector<uint32_t> idx;
    for (float a : angles) verts.push_back(vertex(pointAt(a)));
    // Vertex 0 is the centre. A quarter sweep from the top of a square has three angles, hence
    // four vertices and two triangles.
    for (uint32_t i = 1; i + 1 < verts.size(); ++i) idx.insert(idx.end(), {0u, i, i + 1});
    list_.AddTriangles(verts.data(), verts.size(), idx.data(), idx.size(), s ? s->texture : TextureId{});
}

// A null outlineColor means the fill pass in each glyph's own colour. Otherwise the outline's
// alpha is multiplied by the glyph's, so faded text fades its outline too.
void UiPainter::GlyphPass(const TextLayout::Result& layout, int outlinePixels, const Color* outlineColor) {
    FontLibrary& fonts = FontLibrary::Get();
    for (const TextLayout::Glyph& g : layout.glyphs) {
        if (g.codepoint == ' ' || g.codepoint == '\t') continue;
        Color color = outlineColor ? Color{outlineColor->r, outlineColor->g, outlineColor->b, outlineColor->a * g.color.a}
                                   : g.color;
        if (color.a <= 0) continue;
        GlyphAtlas& atlas = fonts.Atlas(g.bold, g.pixelSize, outlinePixels);
        const GlyphAtlas::Glyph& glyph = atlas.Get(g.codepoint);
        if (glyph.page < 0) continue;
        // The atlas may hold glyphs at another size than requested, so offsets and extents are
        // scaled: 30 pixels from an atlas of 24 gives k = 1.25.
        float k = g.pixelSize / static_cast<float>(atlas.PixelSize());
        float x0 = g.x + static_cast<float>(glyph.offsetX) * k, y0 = g.baseline + static_cast<float>(glyph.offsetY) * k;
        if (k == 1) x0 = std::round(x0);  // whole pixels keep an unscaled glyph crisp
        Quad(x0, y0, x0 + static_cast<float>(glyph.width) * k, y0 + static_cast<float>(glyph.height) * k, glyph.u0,
             glyph.v0, glyph.u1, glyph.v1, PackColor(color), atlas.PageTexture(glyph.page), nullptr);
    }
}

// The outline of the whole text goes in before any fill, so that no glyph's outline lands on top
// of a neighbour's face.
void UiPainter::Glyphs(const TextLayout::Result& layout, float outlinePixels, Color outlineColor) {
    if (outlinePixels > 0 && outlineColor.a > 0) {
        // Rounds to whole pixels but keeps a thin outline visible: 0.3 rounds to 0 and is raised
        // to 1, while 40 is capped at 16.
        int px = std::clamp(static_cast<int>(std::lround(outlinePixels)), 1, 16);
        GlyphPass(layout, px, &outlineColor);
    }
    GlyphPass(layout, 0, nullptr);
}

}  // namespace kora

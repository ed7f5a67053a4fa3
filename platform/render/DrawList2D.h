#pragma once
// Screen-space drawing for the canvas interface and the HUD: textured, coloured triangles in window
// pixels (origin top-left, y down). The UI fills the frame's list; the renderer draws it after the 3D
// scene and before the immediate-mode GUI, in submission order. Headless, lists are filled and dropped.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kora {

// A texture owned by the renderer. 0 is the built-in 1x1 white texture (plain colour).
struct TextureId {
    unsigned value = 0;
    bool operator==(const TextureId&) const = default;
};

struct Vertex2D {
    float x, y;     // window pixels
    float u, v;     // texture coordinates 0..1
    uint32_t rgba;  // 0xAABBGGRR (little-endian RGBA bytes), multiplied with the texture
};

struct DrawCommand2D {
    TextureId texture;
    uint32_t firstIndex;
    uint32_t indexCount;
    // Scissor rectangle in window pixels; width 0 means none.
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

class DrawList2D {
public:
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // An axis-aligned quad from (x0,y0) to (x1,y1) with texture coordinates (u0,v0)-(u1,v1).
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t rgba,
                 TextureId texture = {}) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({x0, y0, u0, v0, rgba});
        vertices.push_back({x1, y0, u1, v0, rgba});
        vertices.push_back({x1, y1, u1, v1, rgba});
        vertices.push_back({x0, y1, u0, v1, rgba});
        uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        Append(idx, 6, texture);
    }
    // Arbitrary triangles (rounded panels, rotated sprites); indices are relative to `first`.
    void AddTriangles(const Vertex2D* verts, size_t vertexCount, const uint32_t* relIndices, size_t indexCount,
                      TextureId texture = {}) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), verts, verts + vertexCount);
        std::vector<uint32_t> idx(relIndices, relIndices + indexCount);
        for (auto& i : idx) i += base;
        Append(idx.data(), idx.size(), texture);
    }
    void SetClip(int x, int y, int w, int h) {
        clipX_ = x, clipY_ = y, clipW_ = w, clipH_ = h;
    }

    static uint32_t PackColor(float r, float g, float b, float a) {
        auto c = [](float f) { return static_cast<uint32_t>((f < 0 ? 0 : f > 1 ? 1 : f) * 255.0f + 0.5f); };
        return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
    }

private:
    void Append(const uint32_t* idx, size_t n, TextureId texture) {
        auto first = static_cast<uint32_t>(indices.size());
        indices.insert(indices.end(), idx, idx + n);
        if (!commands.empty()) {
            DrawCommand2D& last = commands.back();
            if (last.texture == texture && last.clipX == clipX_ && last.clipY == clipY_ && last.clipW == clipW_ &&
                last.clipH == clipH_) {
                last.indexCount += static_cast<uint32_t>(n);
                return;
            }
        }
        commands.push_back({texture, first, static_cast<uint32_t>(n), clipX_, clipY_, clipW_, clipH_});
    }
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
};

// Textures for UI and meshes. Pixels are RGBA8, rows top to bottom. Creating works headless too
// (the texture then only remembers its size), so UI code never branches on the display.
namespace Textures {
TextureId Create(int width, int height, const uint8_t* rgba, bool smooth = true);
void Update(TextureId id, int width, int height, const uint8_t* rgba);  // RGBA textures only
// A coverage texture (glyph pages): one byte per texel, drawn as white with that byte as alpha, a
// quarter of an RGBA texture's memory. Starts fully transparent.
TextureId CreateCoverage(int width, int height);
// Writes a block of width x height coverage bytes (rows top to bottom) at x, y; a block that does
// not fit inside the texture is ignored.
void UpdateCoverage(TextureId id, int x, int y, int width, int height, const uint8_t* coverage);
void Destroy(TextureId id);
}  // namespace Textures

// The overlay list of the frame being built (cleared by the renderer after drawing).
DrawList2D& FrameOverlay();

}  // namespace kora

/*
 * Computes small RGBA8 textures and the sprite atlas from arithmetic alone, with fixed seeds, so
 * each run gives the same pixels. Paint walks the texels and calls a painter for each, which
 * builds its colour from Hash (grain per texel or per brick) and Fbm (soft patches); Byte then
 * quantises the result. MakeProceduralTexture picks the painter by name, while MakeSpriteAtlas has
 * a loop of its own because it varies only the alpha. No state is kept between calls.
 */
#include "platform/render/detail/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kora::detail {

namespace {
constexpr int kSize = 256;

// Mixes the coordinates in unsigned arithmetic, where overflow wraps by definition. Only 24 bits
// are kept because a float holds such integers exactly; the result lies in 0..1, both ends
// included.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Smooth value noise repeating every `period` lattice cells, sampled at u, v in 0..1.
float Noise(float u, float v, int period, int seed) {
    float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wraps lattice indices, negative ones too, so the last cell blends back into the first: with
    // period 8, index 8 becomes 0 and -1 becomes 7. This is what makes the noise tile.
    auto w = [&](int i) { return ((i % period) + period) % period; };
    float a = Hash(w(x0), w(y0), seed), b = Hash(w(x0 + 1), w(y0), seed);
    float c = Hash(w(x0), w(y0 + 1), seed), d = Hash(w(x0 + 1), w(y0 + 1), seed);
    // Smoothstep weights have zero slope at the lattice points, which hides the creases plain
    // linear blending would show.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Sums four octaves, each with twice the lattice cells and half the weight of the one before. The
// weights add up to 0.9375, so dividing by norm brings the sum back to 0..1.
float Fbm(float u, float v, int basePeriod, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        // Doubling keeps each period a whole number (8, 16, 32, 64 for a base of 8), so the sum
        // still tiles. The shifted seed keeps the octaves from repeating one pattern.
        sum += Noise(u, v, basePeriod << o, seed + o) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

TextureImage Paint(const std::function<void(float u, float v, float rgba[4])>& f) {
    TextureImage img;
    img.width = img.height = kSize;
    img.rgba.resize(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Starts white and opaque: the painters set only r, g and b, so the alpha stays 255.
            float c[4] = {1, 1, 1, 1};
            // Samples at texel centres. With kSize 256, u * kSize is x + 0.5, so a painter that
            // casts it to int gets the texel's own column back.
            f((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize, c);
            uint8_t* p = &img.rgba[static_cast<size_t>((y * kSize + x) * 4)];
            for (int i = 0; i < 4; ++i) p[i] = Byte(c[i]);
        }
    return img;
}

void Set(float c[4], float r, float g, float b) { c[0] = r, c[1] = g, c[2] = b; }

void Asphalt(float u, float v, float c[4]) {
    float n = Fbm(u, v, 8, 11) * 0.5f + Hash(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 3) * 0.5f;
    // Keeps the grey within 0.30..0.42; the blue is raised by 4 percent for a cool tint.
    float g = 0.36f + (n - 0.5f) * 0.12f;
    Set(c, g, g, g * 1.04f);
}
}  // namespace

bool IsProceduralTexture(std::string_view n) {
    return n == "Checker" || n == "Asphalt" || n == "Grass" || n == "RoadLines" || n == "Kerb" || n == "Dirt" ||
           n == "Bricks";
}

// Leaves out untouched when the name is unknown. The names here and in IsProceduralTexture have to
// stay the same set.
bool MakeProceduralTexture(std::string_view name, TextureImage& out) {
    if (name == "Checker") {
        out = Paint([](float u, float v, float c[4]) {
            bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
            float g = odd ? 0.78f : 1.0f;
            Set(c, g, g, g);
        });
    } else if (name == "Asphalt") {
        out = Paint(Asphalt);
    } else if (name == "Grass") {
        out = Paint([](float u, float v, float c[4]) {
            float n = Fbm(u, v, 4, 21);
            float blade = Hash(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 5);
            float k = 0.85f + (n - 0.5f) * 0.35f + (blade - 0.5f) * 0.1f;
            Set(c, 0.44f * k, 0.74f * k, 0.33f * k);
        });
    } else if (name == "RoadLines") {
        out = Paint([](float u, float v, float c[4]) {
            Asphalt(u, v, c);
            bool edge = std::abs(u - 0.06f) < 0.018f || std::abs(u - 0.94f) < 0.018f;
            // Each half of the texture's length starts with a dash: 0.3 of every 0.5 is painted,
            // about 77 of 128 texels.
            bool centre = std::abs(u - 0.5f) < 0.016f && std::fmod(v, 0.5f) < 0.3f;
            if (edge) Set(c, 0.96f, 0.96f, 0.93f);
            if (centre) Set(c, 1.0f, 0.84f, 0.2f);
        });
    } else if (name == "Kerb") {
        out = Paint([](float, float v, float c[4]) {
            bool red = std::fmod(v, 0.5f) < 0.25f;
            if (red) Set(c, 0.9f, 0.2f, 0.18f);
            else Set(c, 0.97f, 0.97f, 0.95f);
        });
    } else if (name == "Dirt") {
        out = Paint([](float u, float v, float c[4]) {
            float n = Fbm(u, v, 6, 31);
            Set(c, 0.62f + n * 0.2f, 0.47f + n * 0.15f, 0.32f + n * 0.1f);
        });
    } else if (name == "Bricks") {
        out = Paint([](float u, float v, float c[4]) {
            float row = std::floor(v * 8);
            // Odd rows shift by half a brick for the running bond.
            float uu = u * 4 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
            // Rows are 32 texels high and bricks 64 wide, so 0.08 and 0.04 give joints of equal
            // thickness, about 2.6 texels.
            bool mortar = std::fmod(v * 8, 1.0f) < 0.08f || std::fmod(uu, 1.0f) < 0.04f;
            float n = Hash(static_cast<int>(std::floor(uu)), static_cast<int>(row), 9);
            if (mortar) Set(c, 0.85f, 0.82f, 0.76f);
            else Set(c, 0.75f + n * 0.12f, 0.36f + n * 0.06f, 0.28f);
        });
    } else {
        return false;
    }
    return true;
}

TextureImage MakeSpriteAtlas() {
    TextureImage img;
    const int cell = 128;
    img.width = cell * 4, img.height = cell * 2;
    // Fills every byte with 255, so the colour is white throughout and the loop has only alpha to
    // write. Cells 5 to 7 have no shape and end up transparent.
    img.rgba.assign(static_cast<size_t>(img.width * img.height * 4), 255);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Cells count along the row first: x 10, y 200 gives 0 + 4 * 1 = 4, the ground blob.
            int which = (x / cell) + 4 * (y / cell);
            float u = (static_cast<float>(x % cell) + 0.5f) / cell * 2 - 1;  // -1..1 in the cell
            float v = (static_cast<float>(y % cell) + 0.5f) / cell * 2 - 1;
            float r = std::sqrt(u * u + v * v);
            float a = 0;
            switch (which) {
                case 0:  // soft disc
                    // The corners have r above 1; without the clamp, pow would get a negative base
                    // and return NaN.
                    a = std::pow(std::clamp(1 - r, 0.0f, 1.0f), 1.6f);
                    break;
                case 1: {  // square with a soft edge (confetti, pixels)
                    float m = std::max(std::abs(u), std::abs(v));
                    a = std::clamp((0.8f - m) * 12, 0.0f, 1.0f);
                    break;
                }
                case 2: {  // spark: a streak, bright core
                    float across = std::abs(u), along = std::abs(v);
                    a = std::clamp(1 - across * 2.5f, 0.0f, 1.0f) * std::clamp(1 - along, 0.0f, 1.0f);
                    a = std::pow(a, 1.5f);
                    break;
                }
                case 3: {  // ring
                    float d = std::abs(r - 0.75f);
                    // The band peaks at r 0.75 and fades out 0.125 to either side; the second term
                    // adds a faint fill toward the middle.
                    a = std::clamp(1 - d * 8, 0.0f, 1.0f) * 0.9f + std::clamp(1 - r, 0.0f, 1.0f) * 0.12f;
                    break;
                }
                case 4: {  // ground blob: solid middle, soft rim
                    float t = std::clamp((r - 0.55f) / 0.45f, 0.0f, 1.0f);
                    a = 1 - t * t * (3 - 2 * t);
                    break;
                }
                default:
                    a = 0;
                    break;
            }
            img.rgba[static_cast<size_t>((y * img.width + x) * 4 + 3)] = Byte(a);
        }
    return img;
}

}  // namespace kora::detail

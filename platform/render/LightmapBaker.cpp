/*
 * Bakes the light of point and spot lamps, and how far each surface faces the sun, into one
 * texture for the surfaces under a root object. Bake gathers surfaces and lamps while hashing them
 * into a key, looks for that key among the world's maps, then in a cache file, and calls Compute
 * when both miss. Compute sizes a cell per surface, packs the cells, lights the covered texels and
 * grows their edges. Surfaces, result cells and renderers are matched by index, so they must keep
 * one order. The cache directory is shared by the process and starts empty, which turns file
 * caching off.
 */
#include "platform/render/LightmapBaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/BakedLightmaps.h"
#include "platform/render/Light.h"
#include "platform/render/LightmapLayout.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneLook.h"

namespace kora {

namespace {

constexpr uint32_t kMagic = 0x504D4C4B;  // "KLMP"
constexpr uint32_t kFormat = 1;
constexpr uint32_t kBakeVersion = 1;      // bump when the lighting maths change: old caches re-bake
// The padding shapes the packing but is not hashed in Bake, so a change here needs a new
// kBakeVersion too.
constexpr int kPadding = 2;               // texels around each cell, filled by dilation
constexpr float kLampScale = 2.5f;        // as the lit shader scales point and spot lights

std::filesystem::path& CacheDir() {
    static std::filesystem::path dir;
    return dir;
}

// Running 64-bit hash: each byte is xored in and the result multiplied, so order counts and equal
// input gives an equal key in every run.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        // Takes the raw bytes, so a type with padding would hash whatever lies in the gaps. Floats
        // count bit by bit: 0 and -0 give different keys.
        Bytes(&v, sizeof v);
    }
};

uint64_t Checksum(const uint8_t* data, size_t n) {
    Hasher h;
    h.Bytes(data, n);
    return h.h;
}

// Lets light wrap past the edge of a curved surface: facing 1 gives 1, side-on 0 gives 0.23, and
// it reaches zero at -0.3.
float Wrap(float ndl) { return std::clamp((ndl + 0.3f) / 1.3f, 0.0f, 1.0f); }

// The lit shader's falloff, so a baked pool matches the one lit per pixel.
Vector3 LampLight(const LightmapBaker::Lamp& l, Vector3 p, Vector3 n) {
    Vector3 d = l.position - p;
    float dist = d.Magnitude();
    if (dist >= l.range) return {};
    Vector3 dir = d / std::max(dist, 1e-4f);
    float x = dist / l.range;
    float fall = std::clamp(1 - x * x, 0.0f, 1.0f);
    // Falls smoothly to zero at the range: halfway out x is 0.5, fall is 0.75, and the result is
    // 0.5625 / 1.75 = 0.32.
    float att = fall * fall / (1 + 3 * x * x);
    if (l.spot) {
        // dir points from the surface to the lamp and l.direction away from the lamp, so one is
        // flipped before comparing. The cosine grows toward the axis: t is 0 at cosOuter and 1
        // from cosInner inward, eased by the cubic below.
        float c = Vector3::Dot(dir * -1.0f, l.direction);
        float t = std::clamp((c - l.cosOuter) / std::max(l.cosInner - l.cosOuter, 1e-4f), 0.0f, 1.0f);
        att *= t * t * (3 - 2 * t);
    }
    return l.linearColor * (att * Wrap(Vector3::Dot(n, dir)));
}

uint8_t Encode(float linear) {
    // The square root spends more of the 256 steps on dark values: a quarter of kLightmapRange
    // becomes 0.5 and is stored as 128. Whoever reads the texel must square it and multiply by
    // kLightmapRange.
    float e = std::sqrt(std::clamp(linear / kLightmapRange, 0.0f, 1.0f));
    return static_cast<uint8_t>(e * 255.0f + 0.5f);
}

// One surface's rectangle in texels. The sizes and position leave the padding out, and surface is
// the index in Compute's input, needed because surfaces without a mesh get no Cell.
struct Cell {
    size_t surface;
    int w, h;
    int x = 0, y = 0;
};

// Shelf packing, tallest first; false when the cells do not fit.
bool Pack(std::vector<Cell>& cells, int size) {
    std::vector<size_t> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cells[a].h > cells[b].h; });
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        Cell& c = cells[i];
        int w = c.w + 2 * kPadding, h = c.h + 2 * kPadding;
        if (w > size) return false;
        // Starts a new shelf below the tallest cell of this one. With size 64 and cells 20 wide
        // (24 padded), two fit side by side and the third moves down.
        if (x + w > size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > size) return false;
        c.x = x + kPadding, c.y = y + kPadding;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

float Edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

void LightmapBaker::SetCacheDirectory(std::filesystem::path dir) { CacheDir() = std::move(dir); }
const std::filesystem::path& LightmapBaker::CacheDirectory() { return CacheDir(); }

LightmapBaker::Result LightmapBaker::Compute(const std::vector<Surface>& surfaces, const std::vector<Lamp>& lamps,
                                             Vector3 sunDirection, Vector3 repeat, int size) {
    Result r;
    size = std::clamp(size, 16, 4096);
    r.width = r.height = size;
    r.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    // A cell left at zero tells Bake that the surface was not baked.
    r.cells.assign(surfaces.size(), {0, 0, 0, 0});

    // Every lamp, and its copies one repeat ahead and behind.
    std::vector<Lamp> all;
    for (const Lamp& l : lamps)
        for (int k = -1; k <= 1; ++k) {
            // Without a repeat the copies would lie on the lamp itself and triple its light. With
            // a repeat of 40 along z, a lamp at z = 5 also shines from -35 and 45.
            if (k != 0 && repeat.SqrMagnitude() <= 0) continue;
            Lamp c = l;
            c.position = l.position + repeat * static_cast<float>(k);
            all.push_back(c);
        }
    Vector3 toSun = sunDirection.SqrMagnitude() > 0 ? sunDirection.Normalized() * -1.0f : Vector3{0, 1, 0};

    // Cell sizes: texels in proportion to the surface's area, fewer where no lamp reaches.
    struct Info {
        LightmapChartSpace space;
        float area = 0, extentU = 1, extentV = 1, weight = 1;
    };
    std::vector<Info> info(surfaces.size());
    std::vector<Cell> cells;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const Surface& s = surfaces[i];
        if (!s.mesh || s.mesh->indices.empty()) continue;
        Info& in = info[i];
        in.space = LightmapChartSpaceOf(s.mesh->GetBounds());
        const auto& v = s.mesh->vertices;
        const auto& idx = s.mesh->indices;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            Vector3 a = s.localToWorld.MultiplyPoint(v[idx[t]].position);
            Vector3 b = s.localToWorld.MultiplyPoint(v[idx[t + 1]].position);
            Vector3 c = s.localToWorld.MultiplyPoint(v[idx[t + 2]].position);
            in.area += Vector3::Cross(b - a, c - a).Magnitude() * 0.5f;
        }
        MeshBounds wb = s.mesh->GetBounds().Transformed(s.localToWorld);
        bool lit = false;
        for (const Lamp& l : all) lit = lit || wb.SqrDistance(l.position) < l.range * l.range;
        // The weight scales area, so its square root scales length: at 0.15 a density of 8 texels
        // per metre drops to about 3.1.
        in.weight = lit ? 1.0f : 0.15f;
        if (in.space.flatAxis >= 0) {
            int ua, va;
            LightmapChartAxes(in.space.flatAxis, ua, va);
            Vector3 size3 = s.mesh->GetBounds().Size();
            const float e[3] = {size3.x, size3.y, size3.z};
            Vector3 axisU{ua == 0 ? 1.0f : 0, ua == 1 ? 1.0f : 0, ua == 2 ? 1.0f : 0};
            Vector3 axisV{va == 0 ? 1.0f : 0, va == 1 ? 1.0f : 0, va == 2 ? 1.0f : 0};
            // The transformed unit axis is as long as the scale along it, so a 10 m side at scale
            // 2 counts as 20 m.
            in.extentU = s.localToWorld.MultiplyVector(axisU).Magnitude() * e[ua];
            in.extentV = s.localToWorld.MultiplyVector(axisV).Magnitude() * e[va];
        }
        cells.push_back({i, 0, 0});
    }
    float density = 8;  // texels per metre at weight 1
    // Shrinks the cells together by 15% a try (8, 6.8, 5.78 texels per metre) until they pack. The
    // least cell sizes below do not shrink, so with enough surfaces every try can fail.
    for (int attempt = 0; attempt < 40; ++attempt, density *= 0.85f) {
        for (Cell& c : cells) {
            const Info& in = info[c.surface];
            float d = density * std::sqrt(in.weight);
            if (in.space.flatAxis >= 0) {
                c.w = std::clamp(static_cast<int>(std::ceil(in.extentU * d)), 4, size / 2);
                c.h = std::clamp(static_cast<int>(std::ceil(in.extentV * d)), 4, size / 2);
            } else {
                // A mesh that is not flat is sized by its total area, in a 3:2 cell: 4 square
                // metres at 8 texels per metre give a side of 16 and a cell of 24 x 16.
                float side = std::sqrt(std::max(in.area, 1e-4f)) * d;
                c.w = std::clamp(static_cast<int>(std::ceil(side * 1.5f)), 12, size / 2);
                c.h = std::clamp(static_cast<int>(std::ceil(side)), 8, size / 2);
            }
        }
        if (Pack(cells, size)) break;
        if (attempt == 39) return r;  // far too many surfaces: nothing baked
    }

    std::vector<float> light(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0.0f);
    std::vector<uint8_t> covered(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    const float fs = static_cast<float>(size);
    for (const Cell& c : cells) {
        const Surface& s = surfaces[c.surface];
        const Info& in = info[c.surface];
        // Scale, then offset, as fractions of the map and without the padding: a 64 x 32 cell at
        // 2, 2 in a 512 map becomes 0.125, 0.0625, 0.0039, 0.0039.
        r.cells[c.surface] = {static_cast<float>(c.w) / fs, static_cast<float>(c.h) / fs, static_cast<float>(c.x) / fs,
                              static_cast<float>(c.y) / fs};
        const auto& v = s.mesh->vertices;
        const auto& idx = s.mesh->indices;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const MeshVertex* tv[3] = {&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]};
            // The chart follows the vertex normals, as the shader's choice does (not the winding).
            Vector3 face = tv[0]->normal + tv[1]->normal + tv[2]->normal;
            if (face.SqrMagnitude() <= 1e-12f)
                face = Vector3::Cross(tv[1]->position - tv[0]->position, tv[2]->position - tv[0]->position);
            if (face.SqrMagnitude() <= 0) continue;
            if (in.space.flatAxis >= 0) {
                // A flat mesh's cell holds the face that looks along +axis (a plane's top).
                const float comp[3] = {face.x, face.y, face.z};
                if (comp[in.space.flatAxis] < 0) continue;
            }
            float px[3], py[3];
            for (int k = 0; k < 3; ++k) {
                float cu, cv;
                LightmapCellUv(in.space, tv[k]->position, face, cu, cv);
                px[k] = static_cast<float>(c.x) + cu * static_cast<float>(c.w);
                py[k] = static_cast<float>(c.y) + cv * static_cast<float>(c.h);
            }
            // Keeps its sign: the weights below divide by it, so they come out positive inside the
            // triangle whichever way it winds in the map.
            float area = Edge(px[0], py[0], px[1], py[1], px[2], py[2]);
            if (std::abs(area) < 1e-8f) continue;
            int x0 = std::max(0, static_cast<int>(std::floor(std::min({px[0], px[1], px[2]}))));
            int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))));
            int y0 = std::max(0, static_cast<int>(std::floor(std::min({py[0], py[1], py[2]}))));
            int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                    float w0 = Edge(px[1], py[1], px[2], py[2], cx, cy) / area;
                    float w1 = Edge(px[2], py[2], px[0], py[0], cx, cy) / area;
                    float w2 = 1 - w0 - w1;
                    // Lets centres just outside an edge count, so that rounding leaves no gap
                    // between neighbouring triangles. Where two claim a texel, the later one wins.
                    const float tol = -0.02f;
                    if (w0 < tol || w1 < tol || w2 < tol) continue;
                    Vector3 p = tv[0]->position * w0 + tv[1]->position * w1 + tv[2]->position * w2;
                    Vector3 n = tv[0]->normal * w0 + tv[1]->normal * w1 + tv[2]->normal * w2;
                    Vector3 wp = s.localToWorld.MultiplyPoint(p);
                    Vector3 wn = TransformNormal(s.localToWorld, n);
                    wn = wn.SqrMagnitude() > 0 ? wn.Normalized() : Vector3{0, 1, 0};
                    Vector3 sum;
                    for (const Lamp& l : all)
                        if (l.cullingMask & s.layerBit) sum = sum + LampLight(l, wp, wn);
                    size_t o = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x));
                    light[o * 4] = sum.x, light[o * 4 + 1] = sum.y, light[o * 4 + 2] = sum.z;
                    // Alpha holds only how far the texel faces the sun, not the sun's colour or
                    // strength, so those can change without a new bake.
                    light[o * 4 + 3] = Wrap(Vector3::Dot(wn, toSun));
                    covered[o] = 1;
                }
        }
    }

    // Grow the baked texels into the padding and the chart margins, so filtering at an edge reads
    // its own surface's light, not black.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<uint8_t> next = covered;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                size_t o = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                if (covered[o]) continue;
                float acc[4] = {};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                        size_t q = static_cast<size_t>(ny) * static_cast<size_t>(size) + static_cast<size_t>(nx);
                        if (!covered[q]) continue;
                        for (int k = 0; k < 4; ++k) acc[k] += light[q * 4 + static_cast<size_t>(k)];
                        ++n;
                    }
                if (!n) continue;
                for (int k = 0; k < 4; ++k) light[o * 4 + static_cast<size_t>(k)] = acc[k] / static_cast<float>(n);
                next[o] = 1;
            }
        covered.swap(next);
    }
    // Colour is stored as a square root but alpha stays linear, so the two decode differently.
    // Texels the growth did not reach stay zero.
    for (size_t o = 0; o < covered.size(); ++o) {
        r.rgba[o * 4] = Encode(light[o * 4]);
        r.rgba[o * 4 + 1] = Encode(light[o * 4 + 1]);
        r.rgba[o * 4 + 2] = Encode(light[o * 4 + 2]);
        r.rgba[o * 4 + 3] = static_cast<uint8_t>(std::clamp(light[o * 4 + 3], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return r;
}

LightmapBaker::LoadStatus LightmapBaker::LoadCache(const std::filesystem::path& file, uint64_t key,
                                                   size_t surfaceCount, Result& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return LoadStatus::Missing;
    // The largest map (4096 x 4096) with its cells; anything bigger is not one of ours.
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes > (80u << 20)) {
        error = ec ? "cannot be read (" + ec.message() + ")" : std::to_string(bytes) + " bytes, too large";
        return LoadStatus::Damaged;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot be read";
        return LoadStatus::Damaged;
    }
    size_t pos = 0;
    auto read = [&](void* dst, size_t n) {
        if (data.size() - pos < n) return false;
        std::memcpy(dst, data.data() + pos, n);
        pos += n;
        return true;
    };
    uint32_t magic = 0, format = 0, width = 0, height = 0, count = 0;
    uint64_t fileKey = 0;
    if (!read(&magic, 4) || magic != kMagic) {
        error = "not a lightmap file (bad header)";
        return LoadStatus::Damaged;
    }
    if (!read(&format, 4) || format != kFormat) {
        error = "format " + std::to_string(format) + ", expected " + std::to_string(kFormat);
        return LoadStatus::Damaged;
    }
    if (!read(&fileKey, 8) || !read(&width, 4) || !read(&height, 4) || !read(&count, 4)) {
        error = "truncated header";
        return LoadStatus::Damaged;
    }
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        error = "size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return LoadStatus::Damaged;
    }
    size_t pixels = static_cast<size_t>(width) * height * 4;
    // 28 is the header: magic 4, format 4, key 8, then width, height and count at 4 each. A 512 x
    // 512 map with 10 cells needs 28 + 160 + 1048576 + 8 = 1048772 bytes. The exact match also
    // bounds count before the cells are allocated.
    size_t expected = 28 + static_cast<size_t>(count) * 16 + pixels + 8;
    if (data.size() != expected) {
        error = std::to_string(data.size()) + " bytes, expected " + std::to_string(expected);
        return LoadStatus::Damaged;
    }
    uint64_t sum = 0;
    std::memcpy(&sum, data.data() + expected - 8, 8);
    if (sum != Checksum(data.data(), expected - 8)) {
        error = "checksum mismatch";
        return LoadStatus::Damaged;
    }
    // Tested after the damage checks, so Stale means an intact file made from other input. It
    // leaves error as it was, and Bake computes again without logging damage.
    if (fileKey != key || count != surfaceCount) return LoadStatus::Stale;
    Result r;
    r.width = static_cast<int>(width), r.height = static_cast<int>(height);
    r.cells.resize(count);
    for (auto& c : r.cells) {
        read(c.data(), 16);
        for (float f : c)
            if (!std::isfinite(f) || f < 0 || f > 1) {
                error = "a cell value " + std::to_string(f) + " outside 0..1";
                return LoadStatus::Damaged;
            }
    }
    r.rgba.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                  data.begin() + static_cast<std::ptrdiff_t>(pos + pixels));
    // Written only on full success; with any other status the caller's Result is untouched.
    out = std::move(r);
    return LoadStatus::Loaded;
}

bool LightmapBaker::SaveCache(const std::filesystem::path& file, uint64_t key, const Result& bake,
                              std::string& error) {
    // Builds the whole file in memory first, since the checksum needs all of it. Order and widths
    // here must mirror LoadCache, and a change to them needs a new kFormat.
    std::vector<uint8_t> data;
    auto put = [&](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    };
    uint32_t head[2] = {kMagic, kFormat};
    put(head, 8);
    put(&key, 8);
    uint32_t dims[3] = {static_cast<uint32_t>(bake.width), static_cast<uint32_t>(bake.height),
                        static_cast<uint32_t>(bake.cells.size())};
    put(dims, 12);
    for (const auto& c : bake.cells) put(c.data(), 16);
    put(bake.rgba.data(), bake.rgba.size());
    uint64_t sum = Checksum(data.data(), data.size());
    put(&sum, 8);

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written aside and renamed, so a crash mid-write leaves the old file or none, never half of one.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The block closes the stream before the rename below, as some systems refuse to rename an
        // open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // The message is built before the remove, which overwrites ec.
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {

std::string SafeName(const std::string& s) {
    std::string out;
    for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    // Different names can come out alike ("Road A" and "Road_A") and share a file; the key inside
    // then tells LoadCache whether the map fits.
    return out.empty() ? "unnamed" : out.substr(0, 64);
}

}  // namespace

int LightmapBaker::Bake(SceneObject& root, const Options& options) {
    if (!root.GetWorld()) return -1;
    World& world = *root.GetWorld();
    RenderSystem* renderer = RenderSystem::Of(world);
    if (!options.evenHeadless && (!renderer || renderer->IsHeadless())) return -1;
    // KORA_LIGHTMAPS=0 draws every lamp live, to compare against the baked look.
    if (const char* env = std::getenv("KORA_LIGHTMAPS"); env && std::string(env) == "0") return -1;

    // Positions are hashed relative to the root, so copies of one template at different places can
    // share a map. Rotation stays in the key, since the sun term depends on it.
    const Vector3 origin = root.GetTransform().Position();
    std::vector<MeshRenderer*> renderers = root.GetComponentsInChildren<MeshRenderer>(true);
    std::vector<Light*> lights = root.GetComponentsInChildren<Light>(true);
    std::vector<Surface> surfaces;
    // What Compute reads must go into this key, in a fixed order; an input left out would let an
    // old map pass for a new one.
    Hasher key;
    key.Value(kBakeVersion);
    key.Value(options.size);
    key.Value(options.repeat);
    for (MeshRenderer* r : renderers) {
        // Each renderer adds a Surface, even a transparent one or one without a mesh, so that
        // index i means the same renderer when the cells are handed out below.
        Surface s;
        if (!r->transparent) s.mesh = r->ResolvedMesh();
        s.localToWorld = r->GetTransform().LocalToWorld();
        s.layerBit = 1u << (r->Owner().layer & 31);
        surfaces.push_back(s);
        key.Value(s.mesh != nullptr);
        key.Bytes(r->mesh.data(), r->mesh.size());
        if (s.mesh) {
            key.Value(s.mesh->vertices.size());
            for (const MeshVertex& v : s.mesh->vertices) key.Value(v.position), key.Value(v.normal);
            key.Bytes(s.mesh->indices.data(), s.mesh->indices.size() * sizeof(uint32_t));
        }
        Matrix4 rel = s.localToWorld;
        rel.At(0, 3) -= origin.x, rel.At(1, 3) -= origin.y, rel.At(2, 3) -= origin.z;
        key.Bytes(rel.m, sizeof rel.m);
        key.Value(s.layerBit);
    }
    std::vector<Lamp> lamps;
    // Only the lamps that shine: a scene may switch a template's lamps off (by day).
    std::erase_if(lights, [](const Light* l) { return l->type == Light::Type::Directional || !l->IsActiveAndEnabled(); });
    for (Light* l : lights) {
        if (l->intensity <= 0) continue;
        Lamp lamp;
        lamp.spot = l->type == Light::Type::Spot;
        lamp.position = l->Position();
        lamp.direction = l->Direction().Normalized();
        float k = std::max(l->intensity, 0.0f) * kLampScale;
        // Squaring turns the stored colour into roughly linear light: red 0.5 at intensity 2 gives
        // 0.25 * 5 = 1.25.
        lamp.linearColor = {l->color.r * l->color.r * k, l->color.g * l->color.g * k, l->color.b * l->color.b * k};
        lamp.range = std::max(l->range, 0.01f);
        if (lamp.spot) {
            // Half of the full cone: 60 degrees gives 30, so cosOuter is 0.866, and the inner edge
            // at 21 degrees gives 0.934. The limits keep the half angle below 90.
            float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
            lamp.cosOuter = std::cos(half);
            lamp.cosInner = std::cos(half * 0.7f);
        }
        lamp.cullingMask = static_cast<unsigned>(l->cullingMask);
        lamps.push_back(lamp);
        Vector3 rel = lamp.position - origin;
        key.Value(rel), key.Value(lamp.direction), key.Value(lamp.linearColor), key.Value(lamp.range);
        key.Value(lamp.spot), key.Value(lamp.cullingMask), key.Value(l->spotAngle);
    }
    // The sun: the first directional light in the scene, else the scene look's.
    Vector3 sun = SceneLook::Current(world).sunDirection;
    // Looks through the whole scene, not just under root, and only at enabled lights, as
    // Light::OnDisabled takes the others off the list.
    if (RenderScene* rs = RenderScene::Find(world))
        for (const Light* l : rs->lights)
            if (l->type == Light::Type::Directional) {
                sun = l->Direction();
                break;
            }
    sun = sun.SqrMagnitude() > 0 ? sun.Normalized() : Vector3{0, -1, 0};
    key.Value(sun);
    if (surfaces.empty()) return -1;

    BakedLightmaps* set = BakedLightmaps::Of(world, true);
    // A second root with the same key reuses the map already in memory, without touching the file.
    int index = set->Find(key.h);
    if (index < 0) {
        Result bake;
        std::filesystem::path file;
        // The name holds no key, so a scene and root name have one file, overwritten when the
        // input changes.
        if (!CacheDir().empty())
            file = CacheDir() / (SafeName(world.ActiveSceneName()) + "-" + SafeName(root.name) + ".lightmap");
        std::string error;
        LoadStatus status = file.empty() ? LoadStatus::Missing : LoadCache(file, key.h, surfaces.size(), bake, error);
        if (status == LoadStatus::Damaged)
            Log("Lightmap cache " + file.string() + " ignored (" + error + "): baking it again");
        if (status != LoadStatus::Loaded) {
            auto start = std::chrono::steady_clock::now();
            bake = Compute(surfaces, lamps, sun, options.repeat, options.size);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            Logf("Lightmap baked for %s: %dx%d, %zu surfaces, %zu lamps, %.0f ms", root.name.c_str(), bake.width,
                 bake.height, surfaces.size(), lamps.size(), ms);
            // A failed save costs only time on a later run: the fresh map is still used now.
            if (!file.empty() && !SaveCache(file, key.h, bake, error)) Log("Lightmap cache not saved: " + error);
        }
        index = set->Add(key.h, bake.width, bake.height, bake.rgba, bake.cells);
    }
    const auto& cells = set->Maps()[static_cast<size_t>(index)].cells;
    for (size_t i = 0; i < renderers.size() && i < cells.size(); ++i) {
        const auto& c = cells[i];
        // Surfaces with a zero cell go back to live lighting, with the neutral scale 1, 1 and
        // offset 0, 0, which also clears the result of an earlier bake.
        bool baked = c[0] > 0 && c[1] > 0;
        renderers[i]->lightmapIndex = baked ? index : -1;
        renderers[i]->SetLightmapScaleOffset(baked ? c : std::array<float, 4>{1, 1, 0, 0});
    }
    // Makes lightmapped surfaces leave these lamps out, so they are not lit twice. Directional
    // lights and lamps that were off were erased from the list above and are not marked here.
    for (Light* l : lights) l->baked = true;
    return index;
}

}  // namespace kora

#pragma once
// Bakes the light of an object tree's own lamps (its point and spot lights) and the scene's sun into
// one lightmap, and points every renderer of the tree at its cell (`lightmapIndex`, scale and
// offset). Copies made afterwards carry those fields, so a pool of road segments shares the
// template's map. The lamps are marked `baked`: lightmapped surfaces then skip them when lit per
// object, and only moving lights (car lamps) are computed per pixel there.
//
// A bake is cached as "<cacheDir>/<scene>-<object>.lightmap", keyed by everything the light depends
// on (meshes, placements, lamps, sun, size); a changed tree bakes again, a damaged file is logged
// once and replaced. Headless (no renderer with a window) nothing is baked.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Mesh;
class SceneObject;
class World;

class LightmapBaker {
public:
    struct Options {
        Vector3 repeat;  // the tree repeats by this offset (road segments end to end): its lamps light the neighbours too
        int size = 512;  // texels on a side
        bool evenHeadless = false;  // bake without a window too (tests, tools)
    };
    // Bakes (or loads the cached bake of) `root` and returns the lightmap index, or -1 when nothing
    // was baked (headless, no renderer in the tree).
    static int Bake(SceneObject& root, const Options& options);
    // Where bakes are cached ("" keeps none). The program sets DATA_DIR/lightmaps.
    static void SetCacheDirectory(std::filesystem::path dir);
    static const std::filesystem::path& CacheDirectory();

    // --- the parts, for tests ---
    struct Surface {
        const Mesh* mesh = nullptr;
        Matrix4 localToWorld;
        unsigned layerBit = 1;  // lights skip surfaces outside their culling mask
    };
    struct Lamp {
        bool spot = false;
        Vector3 position, direction{0, 0, 1};
        Vector3 linearColor;  // colour squared times intensity (the shader's scale included)
        float range = 10;
        float cosOuter = -1, cosInner = -1;
        unsigned cullingMask = ~0u;
    };
    struct Result {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // Per surface: scale u, scale v, offset u, offset v of its cell; all 0 when not baked.
        std::vector<std::array<float, 4>> cells;
    };
    // The lamps shine as placed (and shifted by ±repeat); sunDirection is the way sunlight travels.
    static Result Compute(const std::vector<Surface>& surfaces, const std::vector<Lamp>& lamps, Vector3 sunDirection,
                          Vector3 repeat, int size);
    // The cache file: false with a reason naming the bad value (missing, other key, damaged).
    enum class LoadStatus { Loaded, Missing, Stale, Damaged };
    static LoadStatus LoadCache(const std::filesystem::path& file, uint64_t key, size_t surfaceCount, Result& out,
                                std::string& error);
    static bool SaveCache(const std::filesystem::path& file, uint64_t key, const Result& bake, std::string& error);
};

}  // namespace kora

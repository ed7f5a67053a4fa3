#pragma once
// What a world has to draw: its enabled renderers, lights, cameras, particle systems, blob shadows
// and scene looks. Components add themselves when enabled and leave when disabled, so the renderer
// and the headless frame planner never search the object tree.

#include <cstddef>
#include <vector>

namespace kora {

class World;
class MeshRenderer;
class Light;
class Camera;
class ParticleSystem;
class SceneLook;
class BlobShadow;
class BakedLightmaps;

class RenderScene {
public:
    // The registry of `world`, made on first use; it lives while anything is registered.
    static RenderScene& Of(World& world);
    static RenderScene* Find(const World& world);

    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;
    std::vector<ParticleSystem*> particles;
    std::vector<SceneLook*> looks;  // the last enabled wins
    std::vector<BlobShadow*> blobs;
    std::vector<BakedLightmaps*> lightmaps;  // the last enabled wins

    template <class T>
    static void Add(World& world, std::vector<T*> RenderScene::*list, T* item) {
        (Of(world).*list).push_back(item);
    }
    template <class T>
    static void Remove(World& world, std::vector<T*> RenderScene::*list, T* item) {
        RenderScene* s = Find(world);
        if (!s) return;
        auto& v = s->*list;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == item) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));  // keeps order: lookups favour the last
                break;
            }
        s->DropIfEmpty(world);
    }

private:
    void DropIfEmpty(const World& world);
};

}  // namespace kora

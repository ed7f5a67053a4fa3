#include "platform/render/RenderScene.h"

#include <memory>
#include <unordered_map>

namespace kora {

namespace {
std::unordered_map<const World*, std::unique_ptr<RenderScene>>& Scenes() {
    static std::unordered_map<const World*, std::unique_ptr<RenderScene>> scenes;
    return scenes;
}
}  // namespace

RenderScene& RenderScene::Of(World& world) {
    auto& slot = Scenes()[&world];
    if (!slot) slot = std::make_unique<RenderScene>();
    return *slot;
}

RenderScene* RenderScene::Find(const World& world) {
    auto it = Scenes().find(&world);
    return it == Scenes().end() ? nullptr : it->second.get();
}

void RenderScene::DropIfEmpty(const World& world) {
    // Every component leaves through OnDisabled before its world dies, so an empty registry is
    // dropped and a later world at the same address starts clean.
    if (renderers.empty() && lights.empty() && cameras.empty() && particles.empty() && looks.empty() &&
        blobs.empty() && lightmaps.empty())
        Scenes().erase(&world);
}

}  // namespace kora

/*
 * Keeps a scene's baked maps and their textures. While enabled, the component is listed in the
 * world's RenderScene, which is where Of looks for it before creating one.
 */
#include "platform/render/BakedLightmaps.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(BakedLightmaps);

BakedLightmaps* BakedLightmaps::Of(World& world, bool create) {
    if (RenderScene* s = RenderScene::Find(world); s && !s->lightmaps.empty()) return s->lightmaps.back();
    if (!create) return nullptr;
    return world.CreateObject("Lightmaps")->AddComponent<BakedLightmaps>();
}

int BakedLightmaps::Find(uint64_t key) const {
    for (size_t i = 0; i < maps_.size(); ++i)
        if (maps_[i].key == key) return static_cast<int>(i);
    return -1;
}

// The index is the map's position in the list, so maps must not be reordered or removed while
// renderers refer to them. Keys are not checked here: call Find first to reuse a map.
int BakedLightmaps::Add(uint64_t key, int width, int height, const std::vector<uint8_t>& rgba,
                        std::vector<std::array<float, 4>> cells) {
    Map m;
    m.key = key;
    m.width = width, m.height = height;
    m.texture = Textures::Create(width, height, rgba.data(), true);
    m.cells = std::move(cells);
    maps_.push_back(m);
    return static_cast<int>(maps_.size()) - 1;
}

BakedLightmaps::~BakedLightmaps() {
    // The component owns the textures, so a TextureId copied from Maps() ends with it.
    for (const Map& m : maps_) Textures::Destroy(m.texture);
}

void BakedLightmaps::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::lightmaps, this); }
void BakedLightmaps::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::lightmaps, this); }

}  // namespace kora

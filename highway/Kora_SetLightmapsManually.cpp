/*
 * Finds or creates one copier and uses it to pair the renderers of two object trees by their place
 * in the gathered lists. The record of the copier is static and can outlast a world, so OnCreated
 * and Instance() both compare its world with the current one before keeping it.
 */
#include "highway/Kora_SetLightmapsManually.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SetLightmapsManually);

void Kora_SetLightmapsManually::OnCreated() {
    // The first copier of a world keeps the record; a later one in the same world leaves it alone.
    if (!registered_ || registered_->Owner().GetWorld() != &GetWorld()) registered_ = this;
}

Kora_SetLightmapsManually* Kora_SetLightmapsManually::Instance() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    if (registered_ && registered_->Owner().GetWorld() == world) return registered_.Get();
    Kora_SetLightmapsManually* copier = world->FindComponent<Kora_SetLightmapsManually>();
    if (!copier) copier = world->CreateObject(kObjectName)->AddComponent<Kora_SetLightmapsManually>();
    registered_ = copier;
    return copier;
}

void Kora_SetLightmapsManually::AlignLightmaps(const SceneObject& reference, SceneObject& target) {
    referenceRenderers.clear();
    targetRenderers.clear();
    // Pairing goes by index, so both trees must be gathered with the same flag: leaving out
    // inactive renderers on one side would shift the pairs after them.
    for (MeshRenderer* r : reference.GetComponentsInChildren<MeshRenderer>(true)) referenceRenderers.emplace_back(r);
    for (MeshRenderer* r : target.GetComponentsInChildren<MeshRenderer>(true)) targetRenderers.emplace_back(r);
    // A target with more renderers than its reference is not a copy of it: the extra ones keep
    // their own settings.
    for (size_t i = 0; i < targetRenderers.size() && i < referenceRenderers.size(); ++i) {
        MeshRenderer* from = referenceRenderers[i].Get();
        MeshRenderer* to = targetRenderers[i].Get();
        if (!from || !to) continue;
        to->lightmapIndex = from->lightmapIndex;
        to->SetLightmapScaleOffset(from->LightmapScaleOffset());
    }
}

}  // namespace kora

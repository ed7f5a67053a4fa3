/*
 * Connects a scene object's mesh name and material fields to the renderer. Enabling adds the
 * component to its world's render list and disabling takes it out. The mesh is looked up on demand
 * through MeshLibrary and cached, unless code has set an override, which wins over the name.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Fields(FieldVisitor& f, MeshRenderer& c) {
    f("mesh", c.mesh);
    f("color", c.color);
    f("texture", c.texture);
    f("tilingU", c.tilingU);
    f("tilingV", c.tilingV);
    f("emissiveColor", c.emissiveColor);
    f("transparent", c.transparent);
    f("alpha", c.alpha);
    f("gloss", c.gloss);
    f("metallic", c.metallic);
    f("castShadows", c.castShadows);
    f("receiveShadows", c.receiveShadows);
    f("isStatic", c.isStatic);
    f("lightmapIndex", c.lightmapIndex);
    f("lightmapScaleU", c.lightmapScaleU);
    f("lightmapScaleV", c.lightmapScaleV);
    f("lightmapOffsetU", c.lightmapOffsetU);
    f("lightmapOffsetV", c.lightmapOffsetV);
}

std::shared_ptr<const Mesh> MeshRenderer::ResolvedMeshShared() const {
    if (override_) return override_;
    unsigned gen = MeshLibrary::Generation();
    // The cache starts at generation 0 and the library at 1, so the first call looks the name up.
    // A failed lookup is cached too, and is retried only when the name or generation changes.
    if (resolvedGeneration_ != gen || resolvedName_ != mesh) {
        resolved_ = MeshLibrary::Find(mesh);
        resolvedName_ = mesh;
        resolvedGeneration_ = gen;
        if (!resolved_ && !warned_ && !mesh.empty()) {
            // Stays set, so a renderer logs at most one unknown name.
            warned_ = true;
            Logf("MeshRenderer on \"%s\": no mesh named \"%s\" (a primitive or a MeshLibrary name); drawing nothing",
                 Owner().Path().c_str(), mesh.c_str());
        }
    }
    return resolved_;
}

// The pointer is borrowed from this component; use ResolvedMeshShared to hold the mesh beyond a
// later change.
const Mesh* MeshRenderer::ResolvedMesh() const {
    ResolvedMeshShared();
    return override_ ? override_.get() : resolved_.get();
}

// Passing null returns to the named mesh.
void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> meshOverride) { override_ = std::move(meshOverride); }

MeshBounds MeshRenderer::WorldBounds() const {
    const Mesh* m = ResolvedMesh();
    if (!m) return {};
    return m->GetBounds().Transformed(GetTransform().LocalToWorld());
}

void MeshRenderer::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::renderers, this); }
void MeshRenderer::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::renderers, this); }

}  // namespace kora

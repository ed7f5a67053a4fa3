#pragma once
// Draws a mesh at its object's transform with one material. Scene files set the mesh by name (a
// primitive or a MeshLibrary name) and the material fields below. Objects marked isStatic are merged
// with their static neighbours of the same texture into one buffer per cell; the rest are drawn
// instanced, so many cars made of the same parts cost a few draws in total.

#include <array>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/MeshBounds.h"

namespace kora {

class Mesh;

class MeshRenderer final : public Component {
public:
    std::string mesh = "Box";          // primitive or MeshLibrary name
    Color color = Color::White();      // multiplied with the mesh's vertex colours (sRGB)
    std::string texture;               // "" none; "Asphalt", "Checker", "Grass", "RoadLines", ... or content/assets/NAME.png
    float tilingU = 1, tilingV = 1;    // texture repeats across the mesh's UVs
    Color emissiveColor = Color::Black();  // glow added after lighting (lamps, headlights)
    bool transparent = false;          // blended, drawn after opaque objects, back to front
    float alpha = 1;                   // opacity when transparent (times color.a)
    float gloss = 0.5f;                // 0 matte .. 1 glossy plastic highlight
    float metallic = 0;                // 0 plastic .. 1 metal (tinted highlights, darker base)
    bool castShadows = true;
    bool receiveShadows = true;
    bool isStatic = false;             // never moves: merged into its cell's static batch
    // Baked lighting: which of the scene's lightmaps (BakedLightmaps) and where this object's cell
    // lies in it. The lightmap baker sets them; copies carry them (the road pool's segments). An
    // index with no map in the scene is lit the ordinary way.
    int lightmapIndex = -1;
    float lightmapScaleU = 1, lightmapScaleV = 1, lightmapOffsetU = 0, lightmapOffsetV = 0;

    static void Fields(FieldVisitor& f, MeshRenderer& c);

    // The mesh drawn now: the one set by code, else the named one (nullptr when the name is unknown;
    // the renderer logs that once and draws nothing).
    const Mesh* ResolvedMesh() const;
    std::shared_ptr<const Mesh> ResolvedMeshShared() const;
    // A mesh made by code for this renderer alone (not copied by Instantiate; prefer names).
    void SetMesh(std::shared_ptr<const Mesh> meshOverride);
    bool HasMeshOverride() const { return override_ != nullptr; }

    std::array<float, 4> LightmapScaleOffset() const {
        return {lightmapScaleU, lightmapScaleV, lightmapOffsetU, lightmapOffsetV};
    }
    void SetLightmapScaleOffset(const std::array<float, 4>& v) {
        lightmapScaleU = v[0], lightmapScaleV = v[1], lightmapOffsetU = v[2], lightmapOffsetV = v[3];
    }
    // Mesh bounds in world space (empty without a mesh).
    MeshBounds WorldBounds() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::shared_ptr<const Mesh> override_;
    mutable std::shared_ptr<const Mesh> resolved_;
    mutable std::string resolvedName_;
    mutable unsigned resolvedGeneration_ = 0;
    mutable bool warned_ = false;
};

}  // namespace kora

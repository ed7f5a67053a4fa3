#include "highway/Kora_RoadPooling.h"

#include <algorithm>

#include "highway/Kora_SetLightmapsManually.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/LightmapBaker.h"
#include "platform/render/MeshRenderer.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_RoadPooling);

void Kora_RoadPooling::RoadObjects::Fields(FieldVisitor& f, RoadObjects& r) { f("roadObject", r.roadObject); }

void Kora_RoadPooling::Fields(FieldVisitor& f, Kora_RoadPooling& c) {
    f("reference", c.reference);
    f("animateNow", c.animateNow);
    f("roadAmountInPool", c.roadAmountInPool);
    f("roadLength", c.roadLength);
    f("asphaltLayer", c.asphaltLayer);
    f("roadObjects", c.roadObjects);
    f("roads", c.roads);
    f("roadWidth", c.roadWidth);
    f("index", c.index);
}

Kora_RoadPooling* Kora_RoadPooling::Instance() { return FindCachedInstance(_Instance); }

void Kora_RoadPooling::OnCreated() {
    if (Camera* main = Camera::MainOf(GetWorld())) reference = &main->GetTransform();
    roadLength.assign(roadObjects.size(), 0.0f);
    for (size_t i = 0; i < roadObjects.size(); ++i) roadLength[i] = GetRoadLength(static_cast<int>(i));
    // The street lamps and the sun go into each template's lightmap before the copies are made, so
    // every copy carries its template's cells. A segment's lamps also light its neighbours, one
    // length ahead and behind. Shared prefab templates are left as they are.
    for (size_t i = 0; i < roadObjects.size(); ++i)
        if (SceneObject* original = roadObjects[i].roadObject.Get(); original && !original->IsTemplate())
            LightmapBaker::Bake(*original, {{0, 0, roadLength[i]}});
    CreateRoads();
}

float Kora_RoadPooling::GetRoadLength(int roadIndex) {
    if (roadIndex < 0 || static_cast<size_t>(roadIndex) >= roadObjects.size()) return 0;
    const SceneObject* original = roadObjects[static_cast<size_t>(roadIndex)].roadObject.Get();
    if (!original) return 0;
    World& world = GetWorld();
    SceneObject* probe = world.Instantiate(*original, Vector3::Zero(), Quaternion::Identity());
    probe->SetActive(false);  // a measuring copy: never drawn, gone at the end of the frame

    // The root's own renderers never count; the first renderer below it starts the box whatever
    // its layer, and the other renderers below it grow the box when they lie on the asphalt layer.
    // Only the Z span is needed.
    std::vector<MeshRenderer*> renderers;
    for (MeshRenderer* r : probe->GetComponentsInChildren<MeshRenderer>(true))
        if (&r->Owner() != probe) renderers.push_back(r);
    float length = 0;
    if (!renderers.empty()) {
        const MeshBounds start = renderers.front()->WorldBounds();
        float minZ = start.min.z, maxZ = start.max.z;
        for (size_t i = 1; i < renderers.size(); ++i) {
            MeshRenderer* r = renderers[i];
            if (static_cast<unsigned>(asphaltLayer) != (1u << (r->Owner().layer & 31))) continue;
            const MeshBounds b = r->WorldBounds();
            if (b.min.z > b.max.z) continue;  // no mesh
            minZ = std::min(minZ, b.min.z);
            maxZ = std::max(maxZ, b.max.z);
        }
        length = maxZ > minZ ? maxZ - minZ : 0.0f;
    } else {
        Logf("Kora_RoadPooling: road type %d (\"%s\") has no renderer to measure; its length counts as 0",
             roadIndex, original->name.c_str());
    }
    world.Destroy(probe);
    return length;
}

void Kora_RoadPooling::CreateRoads() {
    World& world = GetWorld();
    SceneObject* allRoads = world.CreateObject(kRootName);
    allRoads->GetTransform().SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
    Kora_SetLightmapsManually* lightmaps = Kora_SetLightmapsManually::Instance();

    const size_t types = roadObjects.size();
    for (int n = 0; n < roadAmountInPool; ++n)
        for (size_t type = 0; type < types; ++type) {
            const SceneObject* original = roadObjects[type].roadObject.Get();
            if (!original) continue;
            SceneObject* copy = world.Instantiate(*original, original->GetTransform().Position(),
                                                  original->GetTransform().Rotation());
            // Segments move: none of their renderers may join a static batch.
            for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>(true)) r->isStatic = false;
            roads.emplace_back(copy);
            segmentTypes_.push_back(static_cast<int>(type));
            if (lightmaps) lightmaps->AlignLightmaps(*original, *copy);
            copy->SetParent(allRoads, true);
        }

    // End to end along +Z from the first segment, which stays where it was made.
    index = 0;
    for (size_t i = 1; i < roads.size(); ++i) {
        Transform& previous = roads[i - 1]->GetTransform();
        Transform& t = roads[i]->GetTransform();
        float step = roadLength[static_cast<size_t>(segmentTypes_[i - 1])];
        t.SetPosition({0, t.Position().y, previous.Position().z + step});
        index = types ? (index + 1) % static_cast<int>(types) : 0;
    }

    // Scene templates are hidden; shared prefab templates are left alone (other scenes copy them).
    for (const RoadObjects& entry : roadObjects)
        if (SceneObject* original = entry.roadObject.Get())
            if (!original->IsTemplate() && original->ActiveSelf()) original->SetActive(false);
    index = 0;
}

void Kora_RoadPooling::OnFrame() {
    if (animateNow) AnimateRoads();
}

void Kora_RoadPooling::AnimateRoads() {
    Transform* ref = reference.Get();
    const int types = static_cast<int>(roadLength.size());
    if (!ref || types == 0) return;
    const float chainSegments = static_cast<float>(roads.size());
    for (size_t i = 0; i < roads.size(); ++i) {
        // `index` walks the types alongside; the segment's own type is kept, so a road type whose
        // template was missing cannot shift the lengths of the ones after it.
        index = (index + 1) % types;
        SceneObject* segment = roads[i].Get();
        if (!segment || i >= segmentTypes_.size()) continue;
        Transform& t = segment->GetTransform();
        Vector3 p = t.Position();
        float length = roadLength[static_cast<size_t>(segmentTypes_[i])];
        if (ref->Position().z > p.z + 2 * length) t.SetPosition({0, p.y, p.z + length * chainSegments});
    }
}

}  // namespace kora

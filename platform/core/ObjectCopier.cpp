/*
 * Duplicates a scene object tree in two passes. The first recreates objects and components and
 * notes which original each copy stands for; the second carries declared fields over by writing
 * them to JSON and reading them into the copy. References are settled per component after its
 * read, using the finished map.
 */
#include "platform/core/ObjectCopier.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/FieldJson.h"
#include "platform/core/Log.h"

namespace kora {
namespace {

struct CopyState {
    std::unordered_map<const Object*, Object*> map;  // original -> copy, objects and components
    std::vector<std::pair<Component*, Component*>> pairs;
};

std::unique_ptr<SceneObject> CloneStructure(const SceneObject& src, CopyState& state) {
    auto dst = std::make_unique<SceneObject>(src.name);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->SetActive(src.ActiveSelf());
    const Transform& st = src.GetTransform();
    Transform& dt = dst->GetTransform();
    dt.SetLocalPosition(st.LocalPosition());
    dt.SetLocalRotation(st.LocalRotation());
    dt.SetLocalScale(st.LocalScale());
    state.map[&src] = dst.get();
    state.map[&st] = &dt;
    for (const auto& c : src.Components()) {
        // The transform comes with the new object and its pose is set above, so it is mapped but
        // gets no field pass.
        if (c.get() == &st) continue;
        Component* copy = dst->AddComponentByName(c->Type().name);
        if (!copy) continue;
        copy->SetEnabled(c->IsEnabled());
        state.map[c.get()] = copy;
        state.pairs.emplace_back(c.get(), copy);
    }
    for (size_t i = 0; i < src.ChildCount(); ++i) {
        dst->AddChild(CloneStructure(*src.Child(i), state));
    }
    return dst;
}

}  // namespace

std::unique_ptr<SceneObject> ObjectCopier::Copy(const SceneObject& original) {
    CopyState state;
    auto root = CloneStructure(original, state);
    // Starts only once the map covers the whole tree, because a field may point at an object that
    // comes later in it.
    for (auto [src, dst] : state.pairs) {
        nlohmann::json fields = nlohmann::json::object();
        std::vector<Object*> targets;
        FieldWriter writer(fields, targets);
        src->VisitFields(writer);

        std::vector<FieldError> errors;
        std::vector<PendingRef> refs;
        FieldReader reader(fields, "", errors, refs);
        dst->VisitFields(reader);
        for (const auto& e : errors)
            Logf("Copying %s on %s: %s: %s", src->Type().name.c_str(), original.name.c_str(), e.path.c_str(),
                 e.message.c_str());
        for (const auto& r : refs) {
            // Skips the four characters of "$id:", so "$id:2" gives targets[2].
            size_t index = std::stoul(r.target.substr(4));  // "$id:N"
            Object* target = index < targets.size() ? targets[index] : nullptr;
            auto it = state.map.find(target);
            // A target outside the tree, or null, has no map entry and is passed on unchanged.
            r.handle->SetObject(it != state.map.end() ? it->second : target);
        }
    }
    return root;
}

}  // namespace kora

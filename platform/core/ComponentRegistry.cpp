/*
 * Keeps one table entry per registered component type and finds it by name or by C++ type. Add
 * moves the entry to the heap, where the name table owns it and the type table points to it, so
 * the pointers the lookups hand out stay good while the tables live. The tables have no lock, so
 * registration has to be over before other threads look types up.
 */
#include "platform/core/ComponentRegistry.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace kora {
namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};
// Built by the first call, so a registration in another .cpp can run before this file's own
// statics.
Tables& GetTables() {
    static Tables t;  // built during static initialisation, read-only afterwards
    return t;
}
}  // namespace

void ComponentRegistry::Add(ComponentType t) {
    auto& tables = GetTables();
    if (tables.byName.count(t.name)) {
        Logf("Component type %s registered twice; the first registration stays", t.name.c_str());
        return;
    }
    auto owned = std::make_unique<ComponentType>(std::move(t));
    // Goes first: the next line moves owned away and leaves it null.
    tables.byType.emplace(owned->type, owned.get());
    tables.byName.emplace(owned->name, std::move(owned));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& m = GetTables().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    auto& m = GetTables().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : GetTables().byName) out.push_back(t.get());
    return out;
}

std::unique_ptr<Component> ComponentRegistry::Create(const ComponentType& type) { return type.create(); }

// Where assert is compiled out (NDEBUG), an unregistered type gives null here.
const ComponentType* ComponentTypeOf(const std::type_info& t) {
    const ComponentType* type = ComponentRegistry::Find(std::type_index(t));
    // A component added from code must be registered too, or it could not be copied or saved.
    assert(type && "component type not registered: add KORA_REGISTER_COMPONENT(Type) to its .cpp");
    return type;
}

const char* ComponentTypeNameOf(const std::type_info& t) {
    const ComponentType* type = ComponentRegistry::Find(std::type_index(t));
    return type ? type->name.c_str() : "?";
}

}  // namespace kora

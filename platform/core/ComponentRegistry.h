#pragma once
// Every component type registers itself once (KORA_REGISTER_COMPONENT in its .cpp), so scene files can
// name it and the loader, copier and inspector can visit its declared fields.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Field.h"

namespace kora {

class Component;

struct ComponentType {
    std::string name;
    std::type_index type;
    std::unique_ptr<Component> (*create)();
    void (*visit)(Component&, FieldVisitor&);
    // Lower runs earlier in every hook pass (the gameplay handler's spawn before the arena's start).
    int executionOrder = 0;
};

class ComponentRegistry {
public:
    template <class T>
    static bool Register(const char* name, int executionOrder = 0) {
        ComponentType t{name, typeid(T), [] { return std::unique_ptr<Component>(new T()); },
                        [](Component& c, FieldVisitor& v) {
                            if constexpr (HasFields<T>) T::Fields(v, static_cast<T&>(c));
                        },
                        executionOrder};
        Add(std::move(t));
        return true;
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    static std::vector<const ComponentType*> All();
    static std::unique_ptr<Component> Create(const ComponentType& type);

private:
    static void Add(ComponentType t);
};

}  // namespace kora

#define KORA_REGISTER_COMPONENT(Type) \
    static const bool kora_registered_##Type = ::kora::ComponentRegistry::Register<Type>(#Type)
#define KORA_REGISTER_COMPONENT_ORDER(Type, order) \
    static const bool kora_registered_##Type = ::kora::ComponentRegistry::Register<Type>(#Type, order)

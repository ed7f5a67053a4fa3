#pragma once
// Every component type registers itself once (KORA_REGISTER_COMPONENT in its .cpp), so scene files can
// name it and the loader, copier and inspector can visit its declared fields.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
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
    // Which per-frame hooks the class overrides (bit per ComponentType::Hook): the world calls only
    // those, so a scene of thousands of props costs nothing per frame for them.
    enum Hook : unsigned { PhysicsStepHook = 1, FrameHook = 2, AfterFrameHook = 4, GuiHook = 8, AllHooks = 15 };
    unsigned hooks = AllHooks;
};

class ComponentRegistry {
public:
    template <class T>
    static bool Register(const char* name, int executionOrder = 0) {
        ComponentType t{name, typeid(T), [] { return std::unique_ptr<Component>(new T()); },
                        [](Component& c, FieldVisitor& v) {
                            if constexpr (HasFields<T>) T::Fields(v, static_cast<T&>(c));
                        },
                        executionOrder, HooksOf<T>()};
        Add(std::move(t));
        return true;
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    static std::vector<const ComponentType*> All();
    static std::unique_ptr<Component> Create(const ComponentType& type);

private:
    template <class T>
    static constexpr unsigned HooksOf() {
        // A member inherited unchanged from Component has Component's member-pointer type.
        unsigned h = 0;
        if (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) h |= ComponentType::PhysicsStepHook;
        if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) h |= ComponentType::FrameHook;
        if (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) h |= ComponentType::AfterFrameHook;
        if (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) h |= ComponentType::GuiHook;
        return h;
    }
    static void Add(ComponentType t);
};

}  // namespace kora

#define KORA_REGISTER_COMPONENT(Type) \
    static const bool kora_registered_##Type = ::kora::ComponentRegistry::Register<Type>(#Type)
#define KORA_REGISTER_COMPONENT_ORDER(Type, order) \
    static const bool kora_registered_##Type = ::kora::ComponentRegistry::Register<Type>(#Type, order)

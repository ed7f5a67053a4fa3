/*
 * Gives components a short way to reach their world's services. Routines, timed calls and the
 * clock are forwarded to the World found by GetWorld(), while message handlers are stored in the
 * component and run by HandleMessage().
 */
#include "platform/core/Component.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace kora {

Component::~Component() = default;

// Numbers types from 0 in the order they are first asked for, and a known type keeps its number.
// The order can differ between runs, so the index should not be saved.
int Component::ClassIndexOf(const std::type_info& type) {
    // Scenes may be built on a loading thread while the main thread runs.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, int> indices;
    std::lock_guard lock(mutex);
    return indices.try_emplace(type, static_cast<int>(indices.size())).first->second;
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

// Falls back to the current world when there is no owner or the owner is not in a world.
World& Component::GetWorld() const {
    World* w = owner_ ? owner_->GetWorld() : nullptr;
    return w ? *w : World::Current();
}

const TimeState& Component::Time() const { return GetWorld().time; }

// Inside a world the change is left to the world. Outside one, only the flag is stored.
void Component::SetEnabled(bool enabled) {
    if (owner_ && owner_->world_)
        owner_->world_->SetComponentEnabled(*this, enabled);
    else
        enabled_ = enabled;
}

// Reads live_, not enabled_, so setting the flag outside a world does not alter the answer here.
bool Component::IsActiveAndEnabled() const { return live_; }

void Component::VisitFields(FieldVisitor& visitor) { type_->visit(*this, visitor); }

void Component::StartRoutine(Routine routine) { GetWorld().StartRoutine(*this, "", std::move(routine)); }
void Component::StartRoutine(std::string name, Routine routine) {
    GetWorld().StartRoutine(*this, std::move(name), std::move(routine));
}
// The last argument selects between stopping by name (false) and stopping everything (true), where
// the name is left empty. CancelInvoke follows the same pattern.
void Component::StopRoutine(std::string_view name) { GetWorld().StopRoutines(*this, name, false); }
void Component::StopAllRoutines() { GetWorld().StopRoutines(*this, "", true); }
bool Component::IsRoutineRunning(std::string_view name) const { return GetWorld().IsRoutineRunning(*this, name); }

void Component::Invoke(std::string name, float delay, std::function<void()> call) {
    GetWorld().AddInvoke(*this, std::move(name), delay, 0, false, std::move(call));
}
void Component::InvokeRepeating(std::string name, float first, float period, std::function<void()> call) {
    GetWorld().AddInvoke(*this, std::move(name), first, period, true, std::move(call));
}
void Component::CancelInvoke(std::string_view name) { GetWorld().CancelInvokes(*this, name, false); }
void Component::CancelInvoke() { GetWorld().CancelInvokes(*this, "", true); }
bool Component::IsInvoking(std::string_view name) const { return GetWorld().IsInvoking(*this, name); }

// Handlers are appended, so several under one name all run, in the order they were added.
void Component::ListenMessage(std::string name, MessageHandler handler) {
    messageHandlers_.emplace_back(std::move(name), std::move(handler));
}
void Component::ListenMessage(std::string name, std::function<void()> handler) {
    messageHandlers_.emplace_back(std::move(name), [h = std::move(handler)](const MessageArg&) { h(); });
}

bool Component::HandleMessage(std::string_view name, const MessageArg& arg) {
    bool handled = false;
    // Indexing and re-reading the size keep the loop valid if a handler adds others and the vector
    // reallocates. One added under the same name runs in this same pass.
    for (size_t i = 0; i < messageHandlers_.size(); ++i)
        if (messageHandlers_[i].first == name) {
            // The copy keeps the running function alive if its stored original is moved by such a
            // reallocation.
            auto handler = messageHandlers_[i].second;  // a handler may add handlers
            handler(arg);
            handled = true;
        }
    return handled;
}

}  // namespace kora

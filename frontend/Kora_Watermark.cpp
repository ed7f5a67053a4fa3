/*
 * Keeps one object through scene loads: the first component takes a static slot, and later ones in
 * the same world find it taken and destroy their owner.
 */
#include "frontend/Kora_Watermark.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Watermark);

Handle<Kora_Watermark>& Kora_Watermark::Slot() {
    static Handle<Kora_Watermark> instance;
    return instance;
}

Kora_Watermark* Kora_Watermark::Registered() {
    Kora_Watermark* w = Slot().Get();
    // A watermark of another world (an earlier test's) does not count.
    return w && w->Owner().GetWorld() == World::CurrentOrNull() ? w : nullptr;
}

void Kora_Watermark::OnCreated() {
    if (Kora_Watermark* first = Registered(); first && first != this) {
        GetWorld().Destroy(&Owner());
        return;
    }
    Slot() = this;
    // A duplicate has returned by now, so it is never marked to survive.
    GetWorld().SurviveSceneLoads(&Owner());
}

}  // namespace kora

#include "gadgets/Kora_Orla5ColliderBug.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Orla5ColliderBug);

void Kora_Orla5ColliderBug::OnStart() {
    StartRoutine("EnableCollider", EnableCollider());
}

Routine Kora_Orla5ColliderBug::EnableCollider() {
    co_await WaitSeconds(0.5f);  // game seconds: a paused game keeps the collider off
    col = GetComponent<Collider>();
    if (Collider* c = col.Get()) c->SetEnabled(true);
}

}  // namespace kora

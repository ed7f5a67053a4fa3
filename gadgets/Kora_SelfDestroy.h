#pragma once
// Removes its object one game second after start (a burst of particles, a floating score).

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_SelfDestroy : public Component {
public:
    static void Fields(FieldVisitor&, Kora_SelfDestroy&) {}

    void OnStart() override;

private:
    Routine DestroyObject();
};

}  // namespace kora

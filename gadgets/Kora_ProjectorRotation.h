#pragma once
// Keeps a downward projector (a blob shadow under a car) pointing straight down while it turns with
// its vehicle's heading, whatever the car's pitch and roll.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_ProjectorRotation : public Component {
public:
    static void Fields(FieldVisitor&, Kora_ProjectorRotation&) {}

    void OnFrame() override;
};

}  // namespace kora

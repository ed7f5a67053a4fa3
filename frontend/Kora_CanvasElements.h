#pragma once
// A marker the designer puts on canvas elements; it has no behaviour of its own.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_CanvasElements : public Component {
public:
    static void Fields(FieldVisitor&, Kora_CanvasElements&) {}
};

}  // namespace kora

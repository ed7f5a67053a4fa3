#pragma once
// The watermark: the first one stays across every scene load; any later one (the next scene's
// copy) removes its own object.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_Watermark : public Component {
public:
    static void Fields(FieldVisitor&, Kora_Watermark&) {}

    static Kora_Watermark* Registered();

    void OnCreated() override;

private:
    static Handle<Kora_Watermark>& Slot();
};

}  // namespace kora

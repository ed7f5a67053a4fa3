#pragma once
// Marks the magic box pickup. The pickup is recognised by its tag "MagicBox"; its reward is fixed in
// the player handler, so `score` is informational.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_MagicBox : public Component {
public:
    float score = 5000;  // coins; read by nothing

    static void Fields(FieldVisitor& f, Kora_MagicBox& c) { f("score", c.score); }
};

}  // namespace kora

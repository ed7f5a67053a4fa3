#pragma once
// Plays the properties asset's click sound on every click of the Button on the same object. Rapid
// clicks overlap, each on its own short-lived source.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_ButtonSound : public Component {
public:
    static void Fields(FieldVisitor&, Kora_ButtonSound&) {}

    void OnCreated() override;  // listens to the button
    void PlayClick();
};

}  // namespace kora

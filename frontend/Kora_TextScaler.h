#pragma once
// Pulses a label whenever its text changes: the label's animation is played from its start. The
// first frame counts as a change, so the label also pulses when it appears.

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SimpleAnimation;
class Text;

class Kora_TextScaler : public Component {
public:
    Handle<Text> text;              // found on this object at creation
    Handle<SimpleAnimation> anim;   // found on this object at creation
    std::optional<std::string> oldText;  // the text in the previous frame; none at first

    static void Fields(FieldVisitor&, Kora_TextScaler&) {}

    void OnCreated() override;
    void OnFrame() override;
};

}  // namespace kora

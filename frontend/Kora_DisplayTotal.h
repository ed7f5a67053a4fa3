#pragma once
// A number label: shows the whole number it is given, writing the label only when it changes.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Text;

class Kora_DisplayTotal : public Component {
public:
    Handle<Text> label;  // empty: the Text on this object, found at first use

    static void Fields(FieldVisitor& f, Kora_DisplayTotal& c);

    void Display(int totalCoins);
};

}  // namespace kora

#pragma once
// A button that hides itself when pressed.

#include "platform/core/Component.h"

namespace kora {

class Kora_ButtonSkip : public Component {
public:
    void OnClick();  // bound to its button
};

}  // namespace kora

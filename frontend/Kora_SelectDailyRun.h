#pragma once
// The highway panel's "Daily" button: asks for the day's seeded night run (the request is stored, so
// the run starts daily however the scene is reached) and starts the night highway through the main
// menu handler like any stage button. Bind OnClick to the button.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_SelectDailyRun : public Component {
public:
    static void Fields(FieldVisitor&, Kora_SelectDailyRun&) {}

    void OnClick();
};

}  // namespace kora

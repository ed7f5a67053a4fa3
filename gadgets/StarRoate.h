#pragma once
// Spins its object about its own up axis by `speed` degrees every frame. The turn is per frame on
// purpose (a pickup star that spins faster on a faster phone); use a per-second turn where the
// rate must not follow the frame rate.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class StarRoate : public Component {
public:
    int speed = 0;  // degrees per frame

    static void Fields(FieldVisitor& f, StarRoate& c) { f("speed", c.speed); }

    void OnFrame() override;
};

}  // namespace kora

#pragma once
// The toy helicopter's landing skid rests on the ground through a hidden wheel that acts as its
// suspension. Every frame the visible skid is put where that wheel meets the ground (lifted by one
// wheel radius), or where the fully extended wheel would be when it is in the air; and every wheel
// of the vehicle is held by its brake so the helicopter does not roll on them.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Transform;
class WheelCollider;

class Kora_ChopperSledge : public Component {
public:
    Handle<WheelCollider> col;                      // the suspension wheel carrying the skid
    Handle<Transform> sledge;                       // the visible skid
    std::vector<Handle<WheelCollider>> allColliders;  // every wheel under this object, at start

    static void Fields(FieldVisitor& f, Kora_ChopperSledge& c) {
        f("col", c.col);
        f("sledge", c.sledge);
        f("allColliders", c.allColliders);
    }

    void OnStart() override;
    void OnFrame() override;

    void SledgeAlign();
    void Brake();
};

}  // namespace kora

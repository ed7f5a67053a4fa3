#pragma once
// A soft dark patch on the ground under a car: the shadow at quality levels without a shadow map
// (put it on the car's root). It lies at the bottom of the object's meshes, turned with the object.

#include "platform/core/Component.h"

namespace kora {

class BlobShadow final : public Component {
public:
    float width = 0;        // metres across (X); 0: from the meshes below this object
    float length = 0;       // metres along (Z); 0: from the meshes
    float opacity = 0.45f;  // 0..1 darkness at the centre
    bool alwaysShow = false;  // also under a shadow map (contact shadow)

    static void Fields(FieldVisitor& f, BlobShadow& c);

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace kora

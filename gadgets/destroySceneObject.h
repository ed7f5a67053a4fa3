#pragma once
// Removes its object a designer-set number of game seconds after start.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class destroySceneObject : public Component {
public:
    float timeToDestroy = 0;  // game seconds after start; 0 removes it at the end of its first frame

    static void Fields(FieldVisitor& f, destroySceneObject& c) { f("timeToDestroy", c.timeToDestroy); }

    void OnStart() override;
};

}  // namespace kora

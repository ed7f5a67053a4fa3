#pragma once
// The horn button: sends "Horn" to the player's car (only the tank sounds one; others ignore it).

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class Kora_ButtonSiren : public Component {
public:
    Handle<SceneObject> playerCar;  // the object tagged "Player", found at the first press

    static void Fields(FieldVisitor& f, Kora_ButtonSiren& c) { f("playerCar", c.playerCar); }

    void Horn();
};

}  // namespace kora

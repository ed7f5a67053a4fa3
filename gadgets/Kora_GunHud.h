#pragma once
// The gadget car's part of the driving HUD: a fire button and the ammunition (or "RELOADING") while
// the player's car carries a gun, and a horn button while it has a horn. Each is hidden otherwise.
// The player's car is looked up again after a respawn or a scene change.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_VehicleHorn;
class SceneObject;
class TankGunController;
class Text;

class Kora_GunHud : public Component {
public:
    Handle<SceneObject> fireButton;
    Handle<SceneObject> hornButton;
    Handle<Text> ammoText;

    static void Fields(FieldVisitor& f, Kora_GunHud& c) {
        f("fireButton", c.fireButton);
        f("hornButton", c.hornButton);
        f("ammoText", c.ammoText);
    }

    void OnFrame() override;
    void Fire();  // the fire button's action
    void Horn();  // the horn button's action

private:
    void FindCar();

    Handle<SceneObject> car_;
    Handle<TankGunController> gun_;
    Handle<Kora_VehicleHorn> horn_;
    int framesToLook_ = 0;
};

}  // namespace kora

/*
 * Shows the fire button, horn button and ammunition label according to what the player's car
 * carries. FindCar caches the car's root, gun and horn in handles; OnFrame refreshes them at
 * intervals and sets the widgets from them. The two button actions use the same cached handles, so
 * they act on the car found by the last look.
 */
#include "gadgets/Kora_GunHud.h"

#include <string>

#include "gadgets/Kora_VehicleHorn.h"
#include "gadgets/TankGunController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GunHud);
KORA_UI_ACTION(Kora_GunHud, Fire);
KORA_UI_ACTION(Kora_GunHud, Horn);

namespace {
constexpr int kFramesBetweenLooks = 15;

void Show(Handle<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}
}  // namespace

void Kora_GunHud::FindCar() {
    // The turret is tagged "Player" too: the car is the root of whatever carries the tag.
    SceneObject* tagged = GetWorld().FindWithTag("Player");
    SceneObject* root = nullptr;
    if (tagged) {
        Transform* t = &tagged->GetTransform();
        while (Transform* up = t->Parent()) t = up;
        root = &t->Owner();
    }
    // The gun and horn are searched for when the root changes, so one added later to the same car
    // is not picked up.
    if (root == car_.Get()) return;
    car_ = root;
    auto guns = root ? root->GetComponentsInChildren<TankGunController>() : std::vector<TankGunController*>{};
    gun_ = guns.empty() ? nullptr : guns.front();
    horn_ = root ? root->GetComponent<Kora_VehicleHorn>() : nullptr;
}

void Kora_GunHud::OnFrame() {
    // The scene-wide tag search is not free: a few looks a second are enough to follow a respawn.
    if (--framesToLook_ <= 0 || !car_.Get()) {
        // At 60 frames a second this gives four looks a second. While there is no car the handle
        // test forces a look every frame instead.
        framesToLook_ = kFramesBetweenLooks;
        FindCar();
    }
    TankGunController* gun = gun_.Get();
    Show(fireButton, gun != nullptr);
    Show(hornButton, horn_.Get() != nullptr);
    if (Text* label = ammoText.Get()) {
        label->Owner().SetActive(gun != nullptr);
        // Empty is tested first, so a gun without rounds reads "NO AMMO" even while its loading
        // time is still running. With 5 rounds and a reload time of 3, a loading time of 2 reads
        // "RELOADING" and 3.1 reads "AMMO 5".
        if (gun)
            label->text = gun->ammo <= 0                          ? "NO AMMO"
                          : gun->loadingTime <= gun->reloadTime ? "RELOADING"
                                                                : "AMMO " + std::to_string(gun->ammo);
    }
}

void Kora_GunHud::Fire() {
    if (TankGunController* gun = gun_.Get()) gun->PressFire();
}

void Kora_GunHud::Horn() {
    // The horn is sounded by a message to the car's root, the same object FindCar searches for the
    // horn component.
    if (SceneObject* car = car_.Get()) car->SendMessage("Horn");
}

}  // namespace kora

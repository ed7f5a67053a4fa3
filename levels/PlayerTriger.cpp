/*
 * Turns the volumes the car enters into changes of the play: a checkpoint extends the HUD clock,
 * and a crash records its result before asking for the result scene. Both reach the HUD through
 * its static instance, which is tested before each use.
 */
#include "levels/PlayerTriger.h"

#include "levels/HudCameraScript.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(PlayerTriger);

void PlayerTriger::Fields(FieldVisitor& f, PlayerTriger& c) {
    f("levelPrefs", c.levelPrefs);
    f("enter", c.enter);
    f("lerpSpeed", c.lerpSpeed);
    f("count", c.count);
    f("car", c.car);
}

void PlayerTriger::OnStart() { levelPrefs = StoredSettings::Current().GetInt("Level", 0); }

void PlayerTriger::OnFrame() { car = GetWorld().FindWithTag("gadi"); }

void PlayerTriger::OnTriggerEnter(Collider& other) {
    SceneObject& volume = other.Owner();
    if (volume.CompareTag("gameover")) Crash();
    if (volume.CompareTag("CheckPoint")) {
        volume.SetActive(false);  // counts once
        ++count;
        // Without a HUD the checkpoint is still counted and used up; only the extra time is
        // dropped.
        if (HudCameraScript* hud = HudCameraScript::instance.Get()) hud->mytime += kCheckPointSeconds;
    }
    // "EndPoint": nothing.
    if (volume.CompareTag("GameOver")) Crash();
}

// The result goes to the store even when no HUD exists to report it to.
void PlayerTriger::Crash() {
    StoredSettings& store = StoredSettings::Current();
    store.SetInt("Earning", 0);
    store.SetText("GameOver", "Crash");
    if (HudCameraScript* hud = HudCameraScript::instance.Get()) hud->ReportResult("Crash", 0);
    GetWorld().LoadScene(HudCameraScript::kResultScene);
}

}  // namespace kora

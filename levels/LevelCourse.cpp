/*
 * Sorts the trigger volumes entered by their tag: a coin adds to the GetPoints on this object, and
 * a finish calls the current HUD.
 */
#include "levels/LevelCourse.h"

#include "levels/GetPoints.h"
#include "levels/HudCameraScript.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelCourse);

void LevelCourse::Fields(FieldVisitor& f, LevelCourse& c) {
    f("coinScore", c.coinScore);
    f("finished", c.finished);
}

void LevelCourse::OnTriggerEnter(Collider& other) {
    SceneObject& volume = other.Owner();
    if (volume.CompareTag("coin"))
        if (GetPoints* points = GetComponent<GetPoints>()) points->score += coinScore;
    if (volume.CompareTag("FinishPoint") && !finished) {
        // Set whether or not a HUD exists, so the first finish entry uses up the one chance.
        finished = true;
        if (HudCameraScript* hud = HudCameraScript::instance.Get()) hud->LevelComplete();
    }
}

}  // namespace kora

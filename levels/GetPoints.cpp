/*
 * Turns trigger contacts of the car into pickups, endings and the gate. OnTriggerEnter sorts each
 * volume by tag; finishes and hazards go straight to GameManager, while coins, stars and gates
 * have their own handlers. Each handler uses up its volume, by destroying it or clearing its tag,
 * so it cannot count twice. Star pickups also raise isPick for a short time, which HudCameraScript
 * polls each frame together with starCount.
 */
#include "levels/GetPoints.h"

#include <string>

#include "levels/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(GetPoints);

Handle<GetPoints> GetPoints::instance;

void GetPoints::Fields(FieldVisitor& f, GetPoints& c) {
    f("score", c.score);
    f("starCount", c.starCount);
    f("isPick", c.isPick);
    f("particle", c.particle);
    f("coin25", c.coin25);
    f("coin50", c.coin50);
    f("coin100", c.coin100);
    f("coin500", c.coin500);
    f("levelPrefs", c.levelPrefs);
    f("isOpen", c.isOpen);
    f("gate", c.gate);
}

void GetPoints::OnCreated() { instance = this; }

void GetPoints::OnStart() {
    // This key is "Level" with a capital L, separate from the "level" that GameManager reads and
    // writes.
    levelPrefs = StoredSettings::Current().GetInt("Level", 0);
    // May find nothing in a level without a gate; OpenGate checks the handle before using it.
    gate = GetWorld().FindWithTag("Gate1");
}

void GetPoints::OnTriggerEnter(Collider& other) {
    SceneObject& volume = other.Owner();
    // Each test reads the tag again: a branch that retags the volume keeps later ones from matching.
    if (volume.CompareTag("coin")) Coin(volume);
    if (volume.CompareTag("star")) Star(volume);
    if (volume.CompareTag("FinishPoint")) {
        Log("level Complete");
        // Without a manager in the scene the contact is only logged. LevelCompleted itself decides
        // whether the finish counts.
        if (GameManager* m = GameManager::instance.Get()) m->LevelCompleted();
    }
    if (volume.CompareTag("GameOver")) {
        Log("level Failed");
        if (GameManager* m = GameManager::instance.Get()) m->LevelFailed();
    }
    if (volume.CompareTag("gate")) OpenGate(volume);
}

void GetPoints::Coin(SceneObject& coin) {
    World& world = GetWorld();
    // Copied before the coin is destroyed at the end, because the burst is placed where the coin
    // was.
    const Vector3 at = coin.GetTransform().Position();
    if (SceneObject* burst = particle.Get()) {
        burst->GetTransform().SetPosition(at);
        world.Instantiate(*burst, at, Quaternion::Identity());
    }
    // The pop-up template is kept inactive so that it does not play (and remove itself) on its own;
    // each copy is woken here.
    if (SceneObject* popUp = coin25.Get())
        if (SceneObject* copy =
                world.Instantiate(*popUp, popUp->GetTransform().Position(), popUp->GetTransform().Rotation()))
            copy->SetActive(true);
    if (GameManager* m = GameManager::instance.Get()) {
        ++m->coinsCollected;
        if (Text* label = m->coinsCollectedText.Get()) label->text = std::to_string(m->coinsCollected);
    }
    // Destroying the coin is what keeps it from being collected again.
    world.Destroy(&coin);
}

// Unlike a coin, the star object stays in the scene: its renderers are switched off to hide it,
// and its tag is cleared so driving through it again does nothing.
void GetPoints::Star(SceneObject& star) {
    isPick = true;
    if (GameManager* m = GameManager::instance.Get()) m->StarActivation();
    ++starCount;
    for (MeshRenderer* r : star.GetComponentsInChildren<MeshRenderer>()) r->SetEnabled(false);
    star.tag = "Untagged";
    StartRoutine(StarWait());
}

Routine GetPoints::StarWait() {
    // Game seconds, so time scale matters: in the 0.3 slow motion after a failure these 4 seconds
    // take about 13 real ones.
    co_await WaitSeconds(kStarPickSeconds);
    isPick = false;
}

void GetPoints::OpenGate(SceneObject& volume) {
    Log("gateOpen");
    if (SceneObject* g = gate.Get())
        if (auto* anim = g->GetComponentInChildren<Animator>(/*includeInactive=*/true)) anim->SetEnabled(true);
    // The volume stays in place but no longer matches "gate", so the gate is triggered once.
    volume.tag = "Untagged";
}

}  // namespace kora

#pragma once
// Sits on the player's car in a level and turns each trigger volume the car enters into a game
// event, by the volume's tag, tested in this order: "coin" (one coin), "star" (lights a star icon),
// "FinishPoint" (completes the level), "GameOver" (a hazard: fails it), "gate" (opens the gate
// tagged "Gate1"). Coins, stars, the finish and hazards go to the level manager's `instance`; the
// pickup state here (stars, the short star flag, score, gate flag) is read by the per-level HUD.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Collider;
class SceneObject;

class GetPoints : public Component {
public:
    static constexpr float kStarPickSeconds = 4;  // game seconds isPick stays set after a star

    int score = 0;                    // shown and rated by the per-level HUD; nothing here changes it
    int starCount = 0;                // stars picked up in this play
    bool isPick = false;              // set from a star pickup until its wait ends
    static Handle<GetPoints> instance;  // the car in play (the last created)
    Handle<SceneObject> particle;     // coin burst template
    Handle<SceneObject> coin25;       // coin pop-up template, shown on each coin
    Handle<SceneObject> coin50;       // further pop-ups for the designer
    Handle<SceneObject> coin100;
    Handle<SceneObject> coin500;
    int levelPrefs = 0;               // the stored "Level", read at start
    bool isOpen = false;              // gate flag the per-level HUD reads; set by the scene
    Handle<SceneObject> gate;         // the object tagged "Gate1", found at start

    static void Fields(FieldVisitor& f, GetPoints& c);

    void OnCreated() override;
    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Coin(SceneObject& coin);
    void Star(SceneObject& star);
    void OpenGate(SceneObject& volume);
    Routine StarWait();
};

}  // namespace kora

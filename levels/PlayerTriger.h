#pragma once
// Sits on the player's car in a level scene beside GetPoints and reacts to the volumes the car
// enters, by tag, each test on its own in this order: "gameover" (a crash), "CheckPoint" (25 more
// seconds on the HUD clock; the checkpoint is used up), "EndPoint" (nothing), "GameOver" (a crash).
// A crash stores "Earning" 0 and "GameOver" "Crash" and changes to the result scene "Game Over" at
// the end of the frame, so a crashed play earns nothing.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Collider;
class SceneObject;

class PlayerTriger : public Component {
public:
    int levelPrefs = 0;         // stored "Level", read at start; read by nothing
    bool enter = false;         // kept for the designer
    float lerpSpeed = 20;       // kept for the designer
    int count = 0;              // checkpoints passed in this play
    Handle<SceneObject> car;    // the object tagged "gadi", looked up every frame; read by nothing

    static constexpr float kCheckPointSeconds = 25;

    static void Fields(FieldVisitor& f, PlayerTriger& c);

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Crash();
};

}  // namespace kora

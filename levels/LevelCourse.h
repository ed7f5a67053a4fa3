#pragma once
// The course rules of a level scene, on the player's car beside GetPoints and PlayerTriger: each
// coin raises the car's score (which the HUD shows and rates with stars), and the first entry into
// the finish ("FinishPoint") starts the HUD's LevelComplete. Later entries into the finish do
// nothing, so the finish wait is not started twice.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Collider;

class LevelCourse : public Component {
public:
    int coinScore = 10;     // score per coin
    bool finished = false;  // the finish was reached in this play

    static void Fields(FieldVisitor& f, LevelCourse& c);

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace kora

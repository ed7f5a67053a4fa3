#pragma once
// One level of the one-scene level game: its content, where the car starts and its time limit.
// The manager holds these by value, one per level; element i is level number i + 1.

#include <string>

#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

struct LevelsInfo {
    std::string levelName;            // a label for the designer; the level flow does not read it
    Handle<SceneObject> level;        // the level's content, inactive until this level is played
    Handle<SceneObject> spawnPoint;   // the car starts at its position and rotation
    Handle<SceneObject> FinishPoint;  // for the designer: the finish is found by its tag
    float levelTime = 60;             // seconds the player has

    static void Fields(FieldVisitor& f, LevelsInfo& l) {
        f("levelName", l.levelName);
        f("level", l.level);
        f("spawnPoint", l.spawnPoint);
        f("FinishPoint", l.FinishPoint);
        f("levelTime", l.levelTime);
    }
};

}  // namespace kora

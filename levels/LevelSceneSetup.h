#pragma once
// The start of a level scene ("Level1" ... "Level10"): the scene holds one ready-made copy of each
// carousel car, all inactive, and this wakes the one numbered by the stored "Vehicle" (one-based,
// as the follow camera reads it; any other value drives car 1, which the scene's camera follows by
// default). It also tells the menu which screen to come back to ("MenuReturnPanel"), and stores
// this scene's own number as "Level" (what the level selection stores before loading it), so a
// scene started any other way restarts itself and reports its own level to the result screen.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class LevelSceneSetup : public Component {
public:
    std::vector<Handle<SceneObject>> cars;        // car 1 first, the carousel's order
    std::string menuReturnPanel = "LevelsPerLevel";  // stored as "MenuReturnPanel" at creation
    int levelNumber = 0;                          // this scene's level, stored as "Level"; 0: left alone

    static void Fields(FieldVisitor& f, LevelSceneSetup& c);

    // The index in `cars` that a stored "Vehicle" picks.
    static int CarIndex(int storedVehicle, int carCount);

    void OnCreated() override;
};

}  // namespace kora

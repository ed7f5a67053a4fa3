#pragma once
// The start of a level scene ("Level1" ... "Level10"): the scene holds one ready-made copy of each
// carousel car, all inactive, and this wakes the one the level selection stored as "Vehicle" (the
// carousel's index: 0 is the first car; any other value drives the first car).
//
// The follow camera counts its `vehicles` from 1, so the scenes list the cars after the first
// there (car number n is carousel index n) and set the first car as its default target: both then
// agree on every stored value. This also tells the menu which screen to come back to
// ("MenuReturnPanel"), and stores this scene's own number as "Level" (what the level selection
// stores before loading it), so a scene started any other way restarts itself and reports its own
// level to the result screen.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class LevelSceneSetup : public Component {
public:
    std::vector<Handle<SceneObject>> cars;        // in the carousel's order
    std::string menuReturnPanel = "LevelsPerLevel";  // stored as "MenuReturnPanel" at creation
    int levelNumber = 0;                          // this scene's level, stored as "Level"; 0: left alone

    static void Fields(FieldVisitor& f, LevelSceneSetup& c);

    // The index in `cars` that a stored "Vehicle" picks: itself when in range, else 0.
    static int CarIndex(int storedVehicle, int carCount);

    void OnCreated() override;
};

}  // namespace kora

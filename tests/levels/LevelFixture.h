/*
 * Gives the tests a complete running level built from text instead of shipped content. SetUp
 * writes the scene files into a temporary folder and opens a settings store there; Load stores the
 * level and car choice, builds the world and ticks it once, and Play goes on until the start
 * animation is over. After that a test drives the game by hand: Enter delivers a trigger entry to
 * the active car, Frame and Run advance time, and Obj, Shown and Label read the outcome. Load or
 * Play has to come first, because these helpers use the world and manager it sets.
 */
#pragma once
// A small one-scene level game, loaded from a scene file the fixture writes: a manager with two
// levels (30 s and 75.4 s), two cars carrying GetPoints, the panels and labels, a start animation
// of 1 s, and loose trigger volumes for each tag GetPoints knows. Stubs of "MainMenu" and
// "GamePlay" stand in for the scenes the end buttons load.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "frontend/CarSelectionScript.h"
#include "levels/GameManager.h"
#include "levels/GetPoints.h"
#include "platform/anim/TweenRunner.h"
#include "platform/anim/Tween.h"
#include "platform/audio/Listener.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"

namespace kora::test {

// Component fields name objects by path from a root, such as "Level1/Spawn", and the tests use the
// same paths, so a renamed object has to be changed in both places. The volumes lie 50 below the
// origin while the spawn points are at height 1, and the cars have gravity off, so entries come
// from a test calling Enter and not from a car drifting into a volume. The Intro clip's last key,
// at 1 s, is what Play has to wait out.
inline const char* kLevelScene = R"({"objects": [
 {"name": "Level1", "active": false, "children": [{"name": "Spawn", "position": [5, 1, 10], "rotation": [0, 90, 0]}]},
 {"name": "Level2", "active": false, "children": [{"name": "Spawn", "position": [-5, 1, 20]}]},
 {"name": "Cars", "children": [
   {"name": "CarA", "active": false, "tag": "Player", "components": [
     {"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
     {"type": "VehicleController"}, {"type": "GetPoints"}]},
   {"name": "CarB", "active": false, "tag": "Player", "components": [
     {"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
     {"type": "VehicleController"}, {"type": "GetPoints"}]}]},
 {"name": "Volumes", "position": [0, -50, 0], "children": [
   {"name": "Finish", "tag": "FinishPoint", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Water", "tag": "GameOver", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Star1", "tag": "star", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "MeshRenderer", "mesh": "Box"}]},
   {"name": "Star2", "tag": "star", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "MeshRenderer", "mesh": "Box"}]},
   {"name": "GateVolume", "tag": "gate", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Coins"}]},
 {"name": "Gate", "tag": "Gate1", "components": [{"type": "Animator", "enabled": false}]},
 {"name": "Cam", "active": false},
 {"name": "Ui", "children": [
   {"name": "Game", "children": [
     {"name": "Time", "components": [{"type": "Text"}]}, {"name": "Coins", "components": [{"type": "Text"}]},
     {"name": "Star1", "active": false}, {"name": "Star2", "active": false}, {"name": "Star3", "active": false},
     {"name": "SoundOff", "active": false}, {"name": "VibrateOff", "active": false}]},
   {"name": "Intro", "active": false, "components": [{"type": "Animator", "defaultState": "Go",
     "states": [{"name": "Go", "clip": "Go"}],
     "clips": [{"name": "Go", "curves": [{"property": "localScale", "keys": [
       {"time": 0, "vector": [1, 1, 1]}, {"time": 1, "vector": [2, 2, 2]}]}]}]}]},
   {"name": "Pause", "active": false}, {"name": "Failed", "active": false}, {"name": "Complete", "active": false,
    "children": [{"name": "Earning", "components": [{"type": "Text"}]}, {"name": "Time", "components": [{"type": "Text"}]},
                 {"name": "Score", "components": [{"type": "Text"}]}, {"name": "Coins", "components": [{"type": "Text"}]}]},
   {"name": "Loading", "active": false, "children": [{"name": "Bar", "components": [{"type": "Slider", "maxValue": 100}]},
                                                     {"name": "Percent", "components": [{"type": "Text"}]}]},
   {"name": "RateUs", "active": false}, {"name": "Celebration", "active": false}, {"name": "Music", "active": false}]},
 {"name": "GameManager", "components": [{"type": "GameManager",
   "levels": [{"levelName": "one", "level": "Level1", "spawnPoint": "Level1/Spawn", "levelTime": 30},
              {"levelName": "two", "level": "Level2", "spawnPoint": "Level2/Spawn", "levelTime": 75.4}],
   "cars": ["Cars/CarA", "Cars/CarB"], "vehicleCam": "Cam", "gamePanel": "Ui/Game", "pausePanel": "Ui/Pause",
   "levelFailedPanel": "Ui/Failed", "levelCompletePanel": "Ui/Complete", "loadingPanel": "Ui/Loading",
   "rateUsPanel": "Ui/RateUs", "levelCompleteObject": "Ui/Celebration", "startAnimator": "Ui/Intro",
   "backGroundMusic": "Ui/Music", "soundOffLine": "Ui/Game/SoundOff", "vibrateOffLine": "Ui/Game/VibrateOff",
   "timeRemainingText": "Ui/Game/Time", "coinsCollectedText": "Ui/Game/Coins",
   "earningText": "Ui/Complete/Earning", "finalTime": "Ui/Complete/Time", "finalScoreText": "Ui/Complete/Score",
   "totalCoinsCollectedText": "Ui/Complete/Coins", "loadingBar": "Ui/Loading/Bar",
   "loadingPercentageText": "Ui/Loading/Percent", "levelCompleteTime": 1, "levelFailedTime": 2,
   "starsPick": ["Ui/Game/Star1", "Ui/Game/Star2", "Ui/Game/Star3"]}]}
]})";

class LevelFixture : public ::testing::Test {
protected:
    // One tick is 0.02 s, so Run(1) makes 50 of them.
    static constexpr double kFrame = 1.0 / 50;

    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time, in one
        // process or several, out of each other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("kora-levels-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, and its old settings
        // would leak into this test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "data");
        Content::SetDir(dir.string());
        StoredSettings::Open(dir / "data");
        // The log and the report are static and outlive a test. The gate test counts "gateOpen"
        // lines over the whole log, so lines left by an earlier test would spoil its count.
        LogRecord::Clear();
        RunReport::Clear();
        Device::SetHeadless(true);
        Listener::SetVolume(1);
        // Covers the tags in the scene text plus "coin", which the coin test gives to objects it
        // creates itself.
        settings.tags = {"Player", "coin", "star", "FinishPoint", "GameOver", "gate", "Gate1"};
        settings.buildList = {"MainMenu", "Play", "GamePlay"};
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a scene is loaded from it.
        std::ofstream(dir / "scenes/Play.json") << kLevelScene;
        std::ofstream(dir / "scenes/MainMenu.json") << R"({"objects": [{"name": "MenuRoot"}]})";
        std::ofstream(dir / "scenes/GamePlay.json") << R"({"objects": [{"name": "NextRoot"}]})";
    }

    void TearDown() override {
        // The runner was installed on this world, so it goes while the world still exists. The
        // world in turn goes before the store is closed and the folder deleted.
        tweens.reset();
        // Static, so a car chosen by one test would otherwise still be chosen in the next.
        CarSelectionScript::vehicleIndex = 0;
        world.reset();
        StoredSettings::Close();
        Content::SetDir("");
        Listener::SetVolume(1);
        std::filesystem::remove_all(dir);
    }

    StoredSettings& Store() { return StoredSettings::Current(); }

    // Loads the level scene with the stored "level" and car index; the start runs in the first frame.
    GameManager& Load(int level = 1, int car = 0) {
        // Both choices are in place before the world exists, so the scene's start in the first
        // frame already sees them.
        Store().SetInt("level", level);
        CarSelectionScript::vehicleIndex = car;
        world = std::make_unique<World>(settings, dir.string());
        world->time.timeScale = 1;
        PhysicsWorld::Install(*world);
        tweens = Tweens::Install(*world);
        std::string error;
        EXPECT_TRUE(world->LoadSceneNow("Play", &error)) << error;
        Frame();
        // Read after the first frame, when the scene has started. The scene must contain a
        // GameManager, since the reference is handed straight to the test.
        manager = GameManager::instance.Get();
        return *manager;
    }
    // Through the start animation (1 s of game time) into the running play.
    GameManager& Play(int level = 1, int car = 0) {
        Load(level, car);
        // Rounds up to 53 ticks, 1.06 s, which puts the check just past the end of the 1 s
        // animation.
        Run(1.05);
        EXPECT_TRUE(manager->isGameStarted);
        return *manager;
    }

    void Frame() { world->Tick(kFrame); }
    // Rounds up to whole ticks: Run(0.05) makes three, at t = 0, 0.02 and 0.04. The small
    // tolerance stops the rounding error of the repeated addition from adding a tick when the time
    // is an exact multiple of kFrame.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
    }
    // By path from a root, active or not.
    SceneObject& Obj(const char* path) {
        const std::string_view full(path);
        // "Volumes/Star1" gives the root "Volumes" and leaves "Star1" for FindChild. Without a
        // slash, find returns npos and the root name is the whole path, which is how the size
        // comparison below recognises a root.
        const std::string_view rootName = full.substr(0, full.find('/'));
        SceneObject* o = nullptr;
        for (const auto& root : world->Roots())
            if (root->name == rootName) {
                o = rootName.size() == full.size() ? root.get() : root->FindChild(full.substr(rootName.size() + 1));
                break;
            }
        // The path must exist in the loaded scene; a miss is reported with its text.
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Asks for the whole chain of parents, so a label inside the inactive "Ui/Complete" counts as
    // hidden although its own flag is on.
    bool Shown(const char* path) { return Obj(path).ActiveInHierarchy(); }
    std::string Label(const char* path) { return Obj(path).GetComponent<Text>()->text; }
    // Follows the manager's current car, so it needs a started level.
    GetPoints& Points() { return *manager->activeCar->GetComponent<GetPoints>(); }
    // The car drives into the volume at `path`.
    void Enter(const char* path) { Points().OnTriggerEnter(*Obj(path).GetComponent<Collider>()); }

    std::filesystem::path dir;
    ProjectSettings settings;
    // Owns the scene's objects. References from Obj, Points or Load last until the next Load or
    // the end of the test.
    std::unique_ptr<World> world;
    std::unique_ptr<TweenRunner> tweens;
    // Borrowed from the world; null until Load has run.
    GameManager* manager = nullptr;
};

}  // namespace kora::test

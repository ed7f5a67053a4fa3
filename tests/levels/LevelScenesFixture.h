/*
 * Runs the level scene and the result scene of the scene-per-level game without its real content.
 * SetUp writes both scenes and the stub scenes into a temporary folder; LoadLevel or LoadResult
 * then builds a new world, loads one of them and ticks once so that its start has run. The
 * settings store stays open across such loads, so a test can store values, load a scene and check
 * what it made of them. Tests move the game on with Enter, Frame and Run, and follow a change from
 * the level to the result scene by the active scene's name.
 */
#pragma once
// A small level scene of the scene-per-level game, loaded from files the fixture writes: a HUD with
// a 90 s clock and star thresholds 100 / 200 / 300, two inactive cars carrying GetPoints,
// PlayerTriger and LevelCourse (LevelSceneSetup wakes one, the follow camera finds it; the scene is
// level 3), loose volumes for
// every tag the car reacts to, a gate, and the result scene "Game Over" (stored as Result.json).
// Stubs of "MainMenu", "Level3" and "Level10" stand in for the scenes the buttons load.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "levels/FinalGameOver.h"
#include "levels/GetPoints.h"
#include "levels/HudCameraScript.h"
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

// Some starting values are there so that a change can be seen. Fx2 plays from the start while Fx1
// and Fx3 do not, so a test can watch one effect stop and another begin. The camera targets Car1
// and lists Car2 apart, so following Car2 proves a new choice of target. The tags "gameover" and
// "GameOver" differ in case alone and are separate volumes. The car's GetPoints, PlayerTriger and
// LevelCourse react side by side, which is why Enter calls them all.
inline const char* kLevelSceneFile = R"({"objects": [
 {"name": "Cars", "children": [
   {"name": "Car1", "active": false, "tag": "Player", "components": [
     {"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
     {"type": "GetPoints"}, {"type": "PlayerTriger"}, {"type": "LevelCourse"}]},
   {"name": "Car2", "active": false, "tag": "Player", "components": [
     {"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider", "size": [1.6, 0.6, 3]},
     {"type": "GetPoints"}, {"type": "PlayerTriger"}, {"type": "LevelCourse"}]}]},
 {"name": "Volumes", "position": [0, -50, 0], "children": [
   {"name": "CheckPoint", "tag": "CheckPoint", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Crash", "tag": "gameover", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Hazard", "tag": "GameOver", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "End", "tag": "EndPoint", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Finish", "tag": "FinishPoint", "components": [{"type": "BoxCollider", "isTrigger": true}]},
   {"name": "Coin", "tag": "coin", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
 {"name": "Gate", "tag": "Gate1", "components": [{"type": "Animator", "enabled": false}]},
 {"name": "Main Camera", "tag": "MainCamera", "components": [
   {"type": "SmoothFollow", "target": "Cars/Car1", "vehicles": ["Cars/Car2"]},
   {"type": "LevelCameraViews", "distances": [4, 7, 11], "heights": [2, 3, 5]}]},
 {"name": "Ui", "children": [
   {"name": "Pause", "active": false}, {"name": "Controls"},
   {"name": "Three", "active": false}, {"name": "Two", "active": false}, {"name": "One", "active": false},
   {"name": "Time", "components": [{"type": "Text"}]}, {"name": "Score", "components": [{"type": "Text"}]},
   {"name": "Loading", "active": false},
   {"name": "Picked1", "active": false}, {"name": "Picked2", "active": false}, {"name": "Picked3", "active": false},
   {"name": "Star1", "active": false}, {"name": "Star2", "active": false}, {"name": "Star3", "active": false},
   {"name": "Fx1", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
   {"name": "Fx2", "components": [{"type": "ParticleSystem", "playOnAwake": true}]},
   {"name": "Fx3", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
 {"name": "Setup", "components": [{"type": "LevelSceneSetup", "levelNumber": 3, "cars": ["Cars/Car1", "Cars/Car2"]}]},
 {"name": "HUD", "components": [{"type": "HudCameraScript",
   "pauseMenu": "Ui/Pause", "control": "Ui/Controls", "three": "Ui/Three", "two": "Ui/Two", "one": "Ui/One",
   "timeRemaning": "Ui/Time", "mytime": 90, "Loading": "Ui/Loading", "scoreshow": "Ui/Score",
   "starsPick": ["Ui/Picked1", "Ui/Picked2", "Ui/Picked3"], "stars": ["Ui/Star1", "Ui/Star2", "Ui/Star3"],
   "starparticles": ["Ui/Fx1", "Ui/Fx2", "Ui/Fx3"],
   "firstStarScore": 100, "secondStarScore": 200, "thirdStarScore": 300, "gateanim": "Gate"}]}
]})";

// The banners begin inactive, so one that shows was switched on by the result screen. Its
// earningTxt field names "Earning", while the Text sits on the child "Label", which is the path
// the tests read.
inline const char* kResultSceneFile = R"({"objects": [
 {"name": "Banners", "children": [{"name": "Crash", "active": false}, {"name": "TimeUp", "active": false},
                                  {"name": "Complete", "active": false}]},
 {"name": "Loading", "active": false},
 {"name": "Earning", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
 {"name": "Next"},
 {"name": "Result", "components": [{"type": "FinalGameOver", "crash": "Banners/Crash", "timeUp": "Banners/TimeUp",
   "levelComplete": "Banners/Complete", "loading": "Loading", "earningTxt": "Earning", "NextButtonSkip": "Next"}]}
]})";

class LevelScenesFixture : public ::testing::Test {
protected:
    // Time in the tests moves in steps of 0.02 s, so an event due at 1 s can be seen one tick
    // late; the checks keep at least that distance.
    static constexpr double kFrame = 1.0 / 50;

    void SetUp() override {
        // The prefix differs from the one in LevelFixture, so tests of the same name in the two
        // fixtures get separate folders.
        dir = std::filesystem::temp_directory_path() /
              ("kora-lvscenes-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "data");
        Content::SetDir(dir.string());
        StoredSettings::Open(dir / "data");
        // Log and report are static, and entries of an earlier test would satisfy checks made
        // here.
        LogRecord::Clear();
        RunReport::Clear();
        Device::SetHeadless(true);
        settings.tags = {"Player", "coin", "star", "FinishPoint", "GameOver", "gate", "Gate1",
                         "gameover", "CheckPoint", "EndPoint", "gadi", "MainCamera"};
        // Level3 is where a restart of this level 3 scene leads, and Level10 is where Next leads
        // from level 9.
        settings.buildList = {"MainMenu", "Play", "Game Over", "Level3", "Level10"};
        // The scene is loaded under the name "Game Over" but read from Result.json, so Write below
        // has to use the file's name.
        settings.sceneFiles = {{"Game Over", "Result"}};
        Write("Play", kLevelSceneFile);
        Write("Result", kResultSceneFile);
        Write("MainMenu", R"({"objects": [{"name": "MenuRoot"}]})");
        Write("Level3", R"({"objects": [{"name": "Level3Root"}]})");
        Write("Level10", R"({"objects": [{"name": "Level10Root"}]})");
    }

    void TearDown() override {
        // The world goes first, while the store and the folder it was built on are still there.
        world.reset();
        StoredSettings::Close();
        Content::SetDir("");
        std::filesystem::remove_all(dir);
    }

    void Write(const std::string& file, const char* text) { std::ofstream(dir / "scenes" / (file + ".json")) << text; }
    StoredSettings& Store() { return StoredSettings::Current(); }

    // Replaces the world of an earlier load, which ends the references a test took from it. The
    // stored settings are untouched, and that is what lets a loop over cases load the scene again
    // and again.
    void MakeWorld() {
        world = std::make_unique<World>(settings, dir.string());
        // Starts from running time, whatever a pause in an earlier world of the same test did.
        world->time.timeScale = 1;
        PhysicsWorld::Install(*world);
    }
    // The level scene; its start runs in the first frame.
    HudCameraScript& LoadLevel() {
        MakeWorld();
        std::string error;
        EXPECT_TRUE(world->LoadSceneNow("Play", &error)) << error;
        // This tick also takes 0.02 s off the clock, so a test first sees 89.98 s and not 90.
        Frame();
        hud = HudCameraScript::instance.Get();
        return *hud;
    }
    // The result scene straight away, with the stored values the test set.
    FinalGameOver& LoadResult() {
        // Skips the level scene, so what the screen shows comes from the store. Set the values
        // before this call, because the start runs inside it.
        MakeWorld();
        std::string error;
        EXPECT_TRUE(world->LoadSceneNow("Game Over", &error)) << error;
        Frame();
        return *world->FindComponent<FinalGameOver>();
    }

    void Frame() { world->Tick(kFrame); }
    void Run(double seconds) {
        // Counts ticks, not game time: with the time scale at 0 it still makes the same number of
        // ticks. The tolerance keeps rounding error from adding one.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
    }
    SceneObject& Obj(const char* path) {
        const std::string_view full(path);
        // "Ui/Time" splits into the root "Ui" and the rest "Time"; a path without a slash is the
        // root itself.
        const std::string_view rootName = full.substr(0, full.find('/'));
        SceneObject* o = nullptr;
        for (const auto& root : world->Roots())
            if (root->name == rootName) {
                o = rootName.size() == full.size() ? root.get() : root->FindChild(full.substr(rootName.size() + 1));
                break;
            }
        // The path has to be in the scene that is active now. After a change to "Game Over" the
        // HUD's paths no longer are.
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Shown(const char* path) { return Obj(path).ActiveInHierarchy(); }
    std::string Label(const char* path) { return Obj(path).GetComponent<Text>()->text; }
    // Goes through the static GetPoints instance, which belongs to the car LevelSceneSetup woke.
    SceneObject& Car() { return GetPoints::instance->Owner(); }
    GetPoints& Points() { return *GetPoints::instance.Get(); }
    // The car drives into the volume at `path`: every component of the car hears it, as in a step.
    void Enter(const char* path) {
        // The calls are made directly, with no overlap needed, so the volumes can stay far below
        // the cars and two calls count as two entries.
        Collider& volume = *Obj(path).GetComponent<Collider>();
        for (const auto& c : Car().Components()) c->OnTriggerEnter(volume);
    }

    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    // Points into the level world and is set by LoadLevel alone; do not use it after another scene
    // has loaded.
    HudCameraScript* hud = nullptr;
};

}  // namespace kora::test

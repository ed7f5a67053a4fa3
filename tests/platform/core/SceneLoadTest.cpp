/*
 * Writes small scene, prefab and project files into the content folder, loads them through World
 * and checks the resulting objects or the error text. Successful loads mostly use LoadSceneNow,
 * while refusals are checked through LoadScene and its error string. The files must be written
 * before the load that reads them, and a refused load has to leave the active scene as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixture.h"
#include "TestComponents.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"

using namespace kora;
using namespace kora::test;

class SceneLoad : public ContentFixture {};

TEST_F(SceneLoad, ReadsEveryFieldKindAndResolvesReferences) {
    // Both references to "Lid" are relative to the prefab, so an instance must resolve them to its
    // own child, whatever name the scene gives the instance.
    Write("prefabs/Crate.json", R"({"root": {"name": "Crate", "children": [{"name": "Lid",
        "components": [{"type": "Recorder", "label": "lid"}]}],
        "components": [{"type": "Everything", "other": "Lid", "recorder": "Lid"}]}})");
    // Holder refers to "Box/Lid:Recorder" although Box comes later in the list, so references can
    // be resolved only once the objects they name exist. The part after the colon picks the
    // component.
    Write("scenes/First.json", R"({"objects": [
      {"name": "Spawn", "position": [1, 2, 3], "rotation": [0, 90, 0]},
      {"name": "Holder", "tag": "Player", "layer": "TrafficCar", "components": [{"type": "Everything",
        "flag": true, "number": 4, "real": 1.5, "text": "t", "vec": [1, 2, 3], "rot": [0, 45, 0],
        "colour": "#ff000080", "mode": "slow", "other": "Spawn", "where": "Spawn",
        "recorder": "Box/Lid:Recorder", "values": [3, 4], "entries": [{"name": "x", "count": 2}],
        "targets": ["Spawn", null, "prefab:Crate"]}]},
      {"prefab": "Crate", "name": "Box", "position": [0, 0, 9],
       "overrides": {"Lid:Recorder": {"label": "overridden"}}}
    ]})");
    World& w = MakeWorld();
    std::string error;
    ASSERT_TRUE(w.LoadSceneNow("First", &error)) << error;
    SceneObject* holder = w.Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->tag, "Player");
    EXPECT_EQ(holder->layer, 8);
    auto* e = holder->GetComponent<Everything>();
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->number, 4);
    EXPECT_EQ(e->mode, Mode::Slow);
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(e->colour.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(e->other.Get(), w.Find("Spawn"));
    // The same text "Spawn" gives an object or its Transform, depending on the type of the handle
    // that receives it.
    EXPECT_EQ(e->where.Get(), &w.Find("Spawn")->GetTransform());
    // The prefab sets this label to "lid"; the instance's override, keyed by child path and
    // component, must win.
    EXPECT_EQ(e->recorder->label, "overridden");
    EXPECT_EQ(e->targets.size(), 3u);
    // A null entry keeps its place in the list as an empty handle, so the entries after it do not
    // shift.
    EXPECT_FALSE(e->targets[1]);
    // The "prefab:" prefix yields the template itself and not an instance placed in the scene.
    EXPECT_TRUE(e->targets[2]->IsTemplate());
    EXPECT_NEAR(w.Find("Spawn")->GetTransform().EulerAngles().y, 90, 1e-3);
    // The prefab instance's own internal references point into the instance.
    auto* boxEverything = w.Find("Box")->GetComponent<Everything>();
    EXPECT_EQ(boxEverything->other.Get(), w.Find("Box/Lid"));
}

TEST_F(SceneLoad, BadFilesAreRefusedWithFileAndPathAndTheSceneStays) {
    // Every string in fragments must occur in the error. Lines and columns count from 1: in the
    // malformed case the second line has two spaces, then {"name": "A",, and its second comma is
    // character 16, hence 2:16.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> fragments;
    } cases[] = {
        // A syntax error points at the start of the bad token: the second comma, the string after
        // a missing comma, the word that is not a literal; a number too large for a double too.
        {"malformed", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"Bad.json:2:16: malformed JSON", "unexpected ','"}},
        {"missing comma", "{\"objects\": [\n  {\"name\": \"A\" \"tag\": 1}\n]}", {"Bad.json:2:16:", "string literal"}},
        {"bad literal", "{\"objects\": [\n  {\"active\": tru }\n]}", {"Bad.json:2:14:", "last read: 'tru '"}},
        {"bad literal after a number", "{\"objects\": [\n  {\"x\": 12ab}]}", {"Bad.json:2:11:", "last read: 'a'"}},
        {"bad number", "{\"objects\": [\n  {\"x\": -}]}", {"Bad.json:2:9:", "invalid number"}},
        {"number too large", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e999, 0, 0]}\n]}",
         {"Bad.json:2:30:", "number overflow parsing '1e999'"}},
        {"empty", "", {"Bad.json:1:1:", "unexpected end of input"}},
        {"folder", "", {"Bad.json: is a folder, not a file"}},
        {"not an object", "[1, 2]", {"one JSON object"}},
        {"too deep", std::string(300, '[') + std::string(300, ']'), {"nesting too deep"}},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"/objects/0/components/0/type", "unknown component type \"Nope\""}},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "speeed": 1}]}]})",
         {"/objects/0/components/0/speeed", "unknown field", "its fields are: flag, number"}},
        {"wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "number": "four"}]}]})",
         {"/objects/0/components/0/number", "expected a whole number", "\"four\""}},
        {"wrong list element",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "values": [1, "x"]}]}]})",
         {"/objects/0/components/0/values/1", "expected a number"}},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "other": "Ghost/Arm"}]}]})",
         {"/objects/0/components/0/other", "dangling reference \"Ghost/Arm\""}},
        {"missing component on target",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "recorder": "A"}]}]})",
         {"\"A\" has no Recorder"}},
        {"bad enum",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mode": "warp"}]}]})",
         {"expected one of: off, slow, fast"}},
        {"unknown tag", R"({"objects": [{"name": "A", "tag": "Ghost"}]})", {"/objects/0/tag", "unknown tag"}},
        {"missing prefab", R"({"objects": [{"prefab": "Nothing"}]})", {"no prefab named \"Nothing\""}},
        {"prefab path escape", R"({"objects": [{"prefab": "../scenes/First"}]})", {"is not a prefab name"}},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", {"unknown key \"colour\""}},
    };
    Write("scenes/First.json", R"({"objects": [{"name": "Stays"}]})");
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    for (const auto& c : cases) {
        // The "folder" case leaves a directory under this name, which has to go before the next
        // case can write a file there; remove_all handles either kind.
        std::filesystem::remove_all(dir / "scenes/Bad.json");
        if (std::string(c.name) == "folder")
            std::filesystem::create_directory(dir / "scenes/Bad.json");
        else
            Write("scenes/Bad.json", c.text);
        std::string error;
        EXPECT_FALSE(w.LoadScene("Bad", &error)) << c.name;
        for (const auto& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << c.name << ": " << error;
        // Checked for all cases, since some fragments, such as "nesting too deep", do not include
        // the file name themselves.
        EXPECT_NE(error.find("Bad.json"), std::string::npos) << c.name << ": " << error;
        // A frame has to pass before the checks below, so that a load wrongly queued despite the
        // error would take effect and be noticed.
        Frames(1);
        EXPECT_EQ(w.ActiveSceneName(), "First") << c.name;
        EXPECT_NE(w.Find("Stays"), nullptr) << c.name;
    }
}

TEST_F(SceneLoad, ScenesOutsideTheBuildListAreRefused) {
    // The file exists and is a well-formed scene, so the refusal must come from the build list and
    // not from reading it.
    Write("scenes/Hidden.json", R"({"objects": []})");
    World& w = MakeWorld();
    std::string error;
    EXPECT_FALSE(w.LoadScene("Hidden", &error));
    EXPECT_NE(error.find("not in the build list"), std::string::npos);
    EXPECT_FALSE(w.LoadScene(7, &error));
    EXPECT_NE(error.find("build index 7"), std::string::npos);
}

TEST_F(SceneLoad, ASceneNameWithASpaceIsStoredUnderItsMappedFileName) {
    Write("project.json", R"({"buildList": ["Game Over"], "sceneFiles": {"Game Over": "GameOver"}})");
    std::string error;
    auto loaded = ProjectSettings::Load((dir / "project.json").string(), error);
    ASSERT_TRUE(loaded) << error;
    // Assigned before MakeWorld(), so that the mapping is in place when the world is created and
    // the scene is looked up.
    settings = *loaded;
    EXPECT_EQ(settings.SceneFile("Game Over"), "GameOver");
    EXPECT_EQ(settings.SceneOfFile("GameOver"), "Game Over");
    // A scene without an entry in sceneFiles uses its own name as the file name.
    EXPECT_EQ(settings.SceneFile("First"), "First");
    Write("scenes/GameOver.json", R"({"objects": [{"name": "Result"}]})");
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("Game Over", &error)) << error;
    EXPECT_EQ(w.ActiveSceneName(), "Game Over");
    EXPECT_NE(w.Find("Result"), nullptr);

    // The file stays a plain name inside content/scenes.
    for (const char* bad : {R"("../secrets")", R"("a/b")", R"("")", "3"}) {
        Write("project.json", std::string(R"({"sceneFiles": {"Game Over": )") + bad + "}}");
        EXPECT_FALSE(ProjectSettings::Load((dir / "project.json").string(), error)) << bad;
        // The error must point at the entry by its path in the JSON, not merely say that the
        // project file is bad.
        EXPECT_NE(error.find("/sceneFiles/Game Over"), std::string::npos) << error;
    }
}

TEST_F(SceneLoad, AsyncProgressMovesOverFramesAndStaysBelowOneUntilActive) {
    std::string objects;
    // Forty objects, O0 to O39, give the load enough work to spread over several frames. The comma
    // goes before each object but the first.
    for (int i = 0; i < 40; ++i) objects += std::string(i ? "," : "") + "{\"name\": \"O" + std::to_string(i) + "\"}";
    Write("scenes/Second.json", "{\"objects\": [" + objects + "]}");
    Write("scenes/First.json", R"({"objects": [{"name": "Old"}]})");
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    auto op = w.LoadSceneAsync("Second");
    // Holds the finished load back, so that the state just before the switch can be observed.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        seen.push_back(op->progress);
    }
    // Both bounds are strict, so the samples taken while the load waits at 0.9 do not count; at
    // least four must lie in between.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 0.9f; }), 3)
        << "progress must move over several frames";
    // With activation held back, a finished load rests at 0.9, is not done, and the old scene's
    // objects are still there.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(w.Find("Old"), nullptr);
    op->allowSceneActivation = true;
    // One frame is enough for the switch: the old objects go and the new ones, up to the last, can
    // be found.
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(w.Find("Old"), nullptr);
    EXPECT_NE(w.Find("O39"), nullptr);
    EXPECT_EQ(w.ActiveSceneName(), "Second");
}

TEST_F(SceneLoad, PrefabThatContainsItselfIsRefused) {
    // Expanding Loop would need another Loop as its child, and so on without end, so the loader
    // has to detect the cycle.
    Write("prefabs/Loop.json", R"({"root": {"name": "L", "children": [{"prefab": "Loop"}]}})");
    Write("scenes/Bad.json", R"({"objects": [{"prefab": "Loop"}]})");
    World& w = MakeWorld();
    std::string error;
    EXPECT_FALSE(w.LoadScene("Bad", &error));
    EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
}

TEST_F(SceneLoad, RootObjectsOfTheSameNameAreNamedInAWarningAndReferencesFindTheFirst) {
    // The two cars differ in number, which shows below which of them the driver's reference found.
    Write("scenes/First.json", R"({"objects": [
        {"name": "Car", "components": [{"type": "Everything", "number": 1}]},
        {"name": "Road"},
        {"name": "Car", "components": [{"type": "Everything", "number": 2}]},
        {"name": "Driver", "components": [{"type": "Everything", "other": "Car"}]}
    ]})");
    // The record is shared, so lines left by earlier tests must go before this one looks for its
    // warning.
    LogRecord::Clear();
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    // The warning names the later object first, by its index in the list. The lambda runs only
    // when the check fails and then prints the whole log.
    EXPECT_TRUE(LogRecord::Contains("First.json: /objects/2 and /objects/0 are both named \"Car\"")) << [] {
        std::string all;
        for (const auto& line : LogRecord::Lines()) all += line + "\n";
        return all;
    }();
    auto* driver = w.Find("Driver")->GetComponent<Everything>();
    ASSERT_NE(driver->other.Get(), nullptr);
    EXPECT_EQ(driver->other.Get()->GetComponent<Everything>()->number, 1);
}

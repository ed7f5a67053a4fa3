// Changing content while the game runs: editing a file's text in place, saving tuned fields back
// into the file they came from, and the watcher that reloads what changed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/core/ComponentSaver.h"
#include "platform/core/ContentWatcher.h"
#include "platform/core/JsonText.h"
#include "platform/core/Transform.h"
#include "tests/platform/core/Fixture.h"
#include "tests/platform/core/TestComponents.h"

namespace kora::test {
namespace {

// One SetMember call and the exact text it must leave behind. The pointer is a JSON Pointer to the
// object that holds the member, empty for the root; the value is JSON source, so a string value
// would need its own quotes.
struct MemberCase {
    const char* what;
    std::string text, pointer, key, value, expected;
};

TEST(JsonTextTest, SetMemberChangesOnlyTheMemberAndKeepsTheLayout) {
    // In a pointer ~1 stands for a slash inside a key, so /overrides/Body~1Wheel:T names the
    // single key Body/Wheel:T and not two levels.
    const std::vector<MemberCase> cases = {
        {"replace on one line", R"({"a": 1, "b": [1, 2], "c": "x"})", "", "b", "[3, 4]",
         R"({"a": 1, "b": [3, 4], "c": "x"})"},
        {"append on one line", R"({"type": "T", "a": 1})", "", "speed", "2.5", R"({"type": "T", "a": 1, "speed": 2.5})"},
        {"append to an empty object", R"({"o": {}})", "/o", "k", "true", R"({"o": {"k": true}})"},
        {"append in a block, same indent", "{\n  \"comment\": \"keep\",\n    \"a\": 1\n}", "", "b", "2",
         "{\n  \"comment\": \"keep\",\n    \"a\": 1,\n    \"b\": 2\n}"},
        {"replace deep inside arrays, brackets in strings left alone",
         R"({"objects": [{"name": "a]}"}, {"name": "b\"[", "components": [{"type": "T", "v": 0}]}]})",
         "/objects/1/components/0", "v", "7",
         R"({"objects": [{"name": "a]}"}, {"name": "b\"[", "components": [{"type": "T", "v": 7}]}]})"},
        {"an override key holding a path", R"({"overrides": {"Body/Wheel:T": {"x": 1}}})", "/overrides/Body~1Wheel:T",
         "x", "2", R"({"overrides": {"Body/Wheel:T": {"x": 2}}})"},
    };
    for (const auto& c : cases) {
        // SetMember edits the string in place, so each case works on a copy.
        std::string text = c.text, error;
        EXPECT_TRUE(JsonText::SetMember(text, c.pointer, c.key, c.value, &error)) << c.what << ": " << error;
        // Comparing text rather than parsed JSON catches lost spacing, which a parsed comparison
        // would let through.
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_TRUE(nlohmann::json::accept(text)) << c.what;
    }
    // An edit that cannot be made returns false and leaves the text as it was: here the pointer
    // first leads to an array, then to nothing.
    std::string text = R"({"a": [1, 2]})", error;
    EXPECT_FALSE(JsonText::SetMember(text, "/a", "k", "1", &error)) << "an array is not an object";
    EXPECT_FALSE(JsonText::SetMember(text, "/missing", "k", "1", &error));
    EXPECT_EQ(text, R"({"a": [1, 2]})");
}

TEST(JsonTextTest, FormatsLikeTheContentFiles) {
    // The json value holds doubles, so 0.1f arrives as 0.10000000149...; the formatter must still
    // give the short form a person would type, and write -2.0 without a fraction.
    EXPECT_EQ(JsonText::Format(nlohmann::json::array({0.1f, -2.0f, 1e-3f})), "[0.1, -2, 0.001]");
    EXPECT_EQ(JsonText::Format(nlohmann::json{{"a", 1}, {"b", "x"}}), R"({"a": 1, "b": "x"})");
    EXPECT_EQ(JsonText::Format(0.1), "0.1");
}

// Adds reading a file back and rewriting it with a new time stamp to the shared content folder.
class ContentEditTest : public ContentFixture {
protected:
    // Returns the file's text unparsed, so comparisons cover layout as well. A file that cannot be
    // opened reads as an empty string.
    std::string Read(const std::string& relative) {
        std::ifstream in(dir / relative);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A rewrite within the same clock tick must still look changed to the watcher.
    void Rewrite(const std::string& relative, const std::string& text) {
        // Write closes the file before it returns, so the time set below is not overwritten by a
        // late flush.
        Write(relative, text);
        auto p = dir / relative;
        // The count grows with each call, so two rewrites in one tick at time T end up at T+1 s
        // and T+2 s instead of sharing a stamp.
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(++bumps_));
    }
    // Shared by all files a test rewrites; it never goes back within a test.
    int bumps_ = 0;
};

// The uneven layout and the comment members are part of the test: a save must leave them alone.
// The tests also search this text for exact fragments, so changing a value or a space here means
// changing those searches.
const char* kScene = R"({"comment": "a tuning scene",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10], "components": [{"type": "Recorder", "label": "cam"}]},
    {"name": "Tuned", "comment": "tuned by hand", "position": [1, 0, 0],
     "components": [
       {"type": "Everything", "real": 1.5, "mode": "slow"}
     ]},
    {"name": "Box", "prefab": "Crate", "position": [5, 0, 0]}
  ]})";
// Box in the scene gives only a name, a prefab and a position, so its Recorder and label come from
// here.
const char* kCrate = R"({"root": {"name": "Crate", "components": [{"type": "Recorder", "label": "crate"}]}})";

TEST_F(ContentEditTest, SavesTunedFieldsIntoTheFileTheyCameFromAndNothingElse) {
    // The scene's camera uses a tag that the fixture's default list lacks, so the list is set
    // before the World is made.
    settings.tags = {"Player", "MainCamera"};
    Write("prefabs/Crate.json", kCrate);
    Write("scenes/First.json", kScene);
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    auto* tuned = w.Find("Tuned")->GetComponent<Everything>();
    ASSERT_TRUE(tuned);
    tuned->real = 2.25f;
    tuned->number = 7;  // absent from the file: appended after the last member
    tuned->mode = Mode::Fast;
    w.Find("Tuned")->GetTransform().SetLocalPosition({1, 0.5f, 0});

    // The list holds field names as they stand in the JSON. The moved position is not in it and
    // belongs to the object rather than to this component, so it takes a second save through the
    // transform.
    auto saved = ComponentSaver::Save(*tuned, {"real", "number", "mode"}, w.settings, w.ContentDir());
    ASSERT_TRUE(saved.saved) << saved.message;
    saved = ComponentSaver::Save(w.Find("Tuned")->GetTransform(), {"position"}, w.settings, w.ContentDir());
    ASSERT_TRUE(saved.saved) << saved.message;
    std::string expected = kScene;
    // 27 is the length of the fragment searched for, from the quote before real to the quote after
    // slow. Changed members keep their place; number, which the file did not have, goes last.
    expected.replace(expected.find(R"("real": 1.5, "mode": "slow")"), 27, R"("real": 2.25, "mode": "fast", "number": 7)");
    // 21 characters again cover just the fragment. It occurs once, since the camera and Box stand
    // elsewhere.
    expected.replace(expected.find(R"("position": [1, 0, 0])"), 21, R"("position": [1, 0.5, 0])");
    EXPECT_EQ(Read("scenes/First.json"), expected);

    // The prefab instance's component is the prefab file's.
    auto* crate = w.Find("Box")->GetComponent<Recorder>();
    crate->label = "lid";
    saved = ComponentSaver::Save(*crate, {"label"}, w.settings, w.ContentDir());
    ASSERT_TRUE(saved.saved) << saved.message;
    EXPECT_NE(Read("prefabs/Crate.json").find(R"("label": "lid")"), std::string::npos);

    // The next start reads what was saved.
    ASSERT_TRUE(w.LoadSceneNow("First"));
    Frames(1);
    // The reload builds the scene anew, so the component is looked up again instead of using the
    // earlier pointer.
    tuned = w.Find("Tuned")->GetComponent<Everything>();
    EXPECT_FLOAT_EQ(tuned->real, 2.25f);
    EXPECT_EQ(tuned->number, 7);
    EXPECT_EQ(tuned->mode, Mode::Fast);
    EXPECT_FLOAT_EQ(w.Find("Tuned")->GetTransform().LocalPosition().y, 0.5f);
    EXPECT_EQ(w.Find("Box")->GetComponent<Recorder>()->label, "lid");
}

TEST_F(ContentEditTest, RefusesWhatHasNoFileAndWhatCannotBeWritten) {
    settings.tags = {"Player", "MainCamera"};
    Write("prefabs/Crate.json", kCrate);
    Write("scenes/First.json", kScene);
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    // Taken before any save is tried, to show at the end that the refused ones did not touch the
    // file.
    const std::string before = Read("scenes/First.json");
    // The source object came from the scene file, but the copy has no entry of its own there, so
    // saving it must be refused and not fall through to the original's entry.
    SceneObject* copy = w.Instantiate(*w.Find("Tuned"));
    auto* made = copy->GetComponent<Everything>();
    EXPECT_NE(ComponentSaver::WhyNotSavable(*made).find("made while the game runs"), std::string::npos);
    EXPECT_FALSE(ComponentSaver::Save(*made, {"real"}, w.settings, w.ContentDir()).saved);

    auto* tuned = w.Find("Tuned")->GetComponent<Everything>();
    // This component does have a file; it is the field that cannot be written, because it refers
    // to another object. With no other field asked for, nothing is left to save.
    const auto refOnly = ComponentSaver::Save(*tuned, {"other"}, w.settings, w.ContentDir());
    EXPECT_FALSE(refOnly.saved);
    EXPECT_NE(refOnly.message.find("references"), std::string::npos);
    EXPECT_EQ(Read("scenes/First.json"), before);
}

TEST_F(ContentEditTest, WatcherReloadsChangesAndRefusesBrokenOnesKeepingTheScene) {
    settings.tags = {"Player", "MainCamera"};
    Write("prefabs/Crate.json", kCrate);
    Write("scenes/First.json", kScene);
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    // The test calls PollNow itself, so it decides when the watcher looks and need not wait for
    // real time to pass.
    auto& watcher = w.OwnSystem(std::make_unique<ContentWatcher>(w.ContentDir(), nullptr));
    w.Find("Main Camera")->GetTransform().SetPosition({3, 4, 5});  // where the camera has got to

    std::string changed = kScene;
    // The first 1.5 in the scene is Tuned's real value; the replacement has the same length.
    changed.replace(changed.find("1.5"), 3, "9.5");
    Rewrite("scenes/First.json", changed);
    watcher.PollNow(w);  // seen
    watcher.PollNow(w);  // stood still: taken, the scene reloads at the end of the frame
    Frames(1);
    // The count goes up for a reload that was taken, not for a change that was merely seen.
    EXPECT_EQ(watcher.Reloads(), 1);
    EXPECT_FLOAT_EQ(w.Find("Tuned")->GetComponent<Everything>()->real, 9.5f);
    // The file puts the camera at x 0. Reading 3 shows that the reload carried over where the
    // running camera stood.
    EXPECT_FLOAT_EQ(w.Find("Main Camera")->GetTransform().Position().x, 3.0f);
    EXPECT_TRUE(ContentWatcher::Problem().empty());

    // A broken prefab: the loader's message, and the running scene stays.
    SceneObject* box = w.Find("Box");
    // Valid JSON with a number where the label needs a string, so the failure comes from reading
    // the field and not from parsing.
    Rewrite("prefabs/Crate.json", R"({"root": {"name": "Crate", "components": [{"type": "Recorder", "label": 3}]}})");
    watcher.PollNow(w);
    watcher.PollNow(w);
    Frames(1);
    EXPECT_EQ(watcher.Reloads(), 1);
    // The same address means the old object is still there, not an equal one built again.
    EXPECT_EQ(w.Find("Box"), box);
    EXPECT_NE(ContentWatcher::Problem().find("Crate.json"), std::string::npos) << ContentWatcher::Problem();
    // The message carries the JSON path of the bad value as well as the file name.
    EXPECT_NE(ContentWatcher::Problem().find("/root/components/0/label"), std::string::npos) << ContentWatcher::Problem();

    // Mended, it goes in and the problem clears; a save of our own is not reloaded.
    Rewrite("prefabs/Crate.json", R"({"root": {"name": "Crate", "components": [{"type": "Recorder", "label": "new"}]}})");
    watcher.PollNow(w);
    watcher.PollNow(w);
    Frames(1);
    EXPECT_EQ(watcher.Reloads(), 2);
    EXPECT_EQ(w.Find("Box")->GetComponent<Recorder>()->label, "new");
    EXPECT_TRUE(ContentWatcher::Problem().empty());

    auto* tuned = w.Find("Tuned")->GetComponent<Everything>();
    // The address of this component is compared at the end, since a reload would have replaced it.
    tuned->real = 4;
    ASSERT_TRUE(ComponentSaver::Save(*tuned, {"real"}, w.settings, w.ContentDir()).saved);
    // Two polls and a frame were enough for a reload above, so an unchanged count means the save
    // was passed over and is not still waiting.
    watcher.PollNow(w);
    watcher.PollNow(w);
    Frames(1);
    EXPECT_EQ(watcher.Reloads(), 2);
    EXPECT_EQ(w.Find("Tuned")->GetComponent<Everything>(), tuned);
}

}  // namespace
}  // namespace kora::test

/*
 * Checks the order in which a World wakes, starts, disables and destroys components, and how long
 * objects and systems live. Recorder components note their callbacks in a shared Journal, which a
 * test clears just before the part it cares about. LoadSceneNow acts at once, while LoadScene and
 * Destroy wait for the end of the frame, so those tests run a frame before looking at the outcome.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "TestComponents.h"

using namespace kora;
using namespace kora::test;

namespace {
// Off is inactive from the start and sits under an active parent, so its label must stay out of
// the journal until a test switches it on.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "b"}],
   "children": [{"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]}]}
]})";
}

class Lifecycle : public ContentFixture {};

TEST_F(Lifecycle, SceneIsOneBatchAndLeavingDisablesFirst) {
    Write("scenes/First.json", kTwoObjects);
    Write("scenes/Second.json", R"({"objects": [{"name": "C", "components": [{"type": "Recorder", "label": "c"}]}]})");
    World& w = MakeWorld();
    Journal().clear();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    // Every created/enabled of the batch before any start; inactive objects stay asleep.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled"}));
    Frames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled", "a.start",
                                                   "b.start", "a.frame", "b.frame"}));

    Journal().clear();
    ASSERT_TRUE(w.LoadScene("Second"));
    EXPECT_TRUE(Journal().empty()) << "the change waits for the end of the frame";
    Frames(1);
    // Both objects are disabled before either is destroyed, so a component being disabled can
    // still reach the others. The new scene is woken in the same frame, but c.start has to wait
    // for the next one.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.disabled", "b.disabled", "a.destroyed", "b.destroyed",
                                                   "c.created", "c.enabled"}));
    EXPECT_EQ(w.ActiveSceneName(), "Second");
}

TEST_F(Lifecycle, ActivationWakesOnceAndDeactivationStopsRoutines) {
    Write("scenes/First.json", kTwoObjects);
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    Frames(1);
    Journal().clear();
    // Reached through its parent, because a search by name skips inactive objects.
    SceneObject* off = w.Roots()[1]->FindChild("Off");
    ASSERT_NE(off, nullptr);
    off->SetActive(true);
    // Switching off and on again before a frame has run gives a second enabled but no second
    // created, and the start still comes just once.
    off->SetActive(false);
    off->SetActive(true);
    Frames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"off.created", "off.enabled", "off.disabled", "off.enabled",
                                                   "off.start", "off.frame"}));
}

TEST_F(Lifecycle, ExecutionOrderPutsLowerFirst) {
    class Early : public Component {
    public:
        void OnStart() override { Journal().push_back("early.start"); }
    };
    // Order comes from the registration; use the recorder (order 0) and a late registered type.
    static bool registered = ComponentRegistry::Register<Early>("LifecycleEarly", -10);
    (void)registered;
    World& w = MakeWorld();
    Journal().clear();
    SceneObject* o = w.CreateObject("x");
    o->AddComponent<Recorder>()->label = "late";
    // Added after the recorder, so going by the order of adding would put late.start first.
    o->AddComponent<Early>();
    Frames(1);
    ASSERT_GE(Journal().size(), 4u);
    // Entries 0 and 1 are the recorder's created and enabled; Early notes nothing but its start,
    // so the two starts are entries 2 and 3.
    auto starts = std::vector<std::string>(Journal().begin() + 2, Journal().begin() + 4);
    EXPECT_EQ(starts[0], "early.start");
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndHandlesGoEmpty) {
    World& w = MakeWorld();
    SceneObject* o = w.CreateObject("doomed");
    auto* r = o->AddComponent<Recorder>();
    // The raw pointers dangle once the object is gone, so only the handles are asked afterwards.
    Handle<SceneObject> ho(o);
    Handle<Recorder> hr(r);
    Frames(1);
    w.Destroy(o);
    EXPECT_TRUE(ho) << "still there until the end of the frame";
    Frames(1);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.Get(), nullptr);
}

TEST_F(Lifecycle, SurvivorsKeepThroughSceneLoads) {
    Write("scenes/First.json", kTwoObjects);
    Write("scenes/Second.json", R"({"objects": []})");
    World& w = MakeWorld();
    ASSERT_TRUE(w.LoadSceneNow("First"));
    SceneObject* keep = w.CreateObject("Keeper");
    w.SurviveSceneLoads(keep);
    Handle<SceneObject> h(keep);
    ASSERT_TRUE(w.LoadScene("Second"));
    Frames(1);
    EXPECT_TRUE(h);
    // Second is empty and the objects of First are gone, which leaves the keeper as the only root.
    EXPECT_EQ(w.Roots().size(), 1u);
}

namespace {
// The counters are static so that they can be read after the system itself has been destroyed.
struct CountingSystem : WorldSystem {
    static inline int alive = 0;
    static inline int worldGoneCalls = 0;
    CountingSystem() { ++alive; }
    ~CountingSystem() override { --alive; }
    void OnWorldDestroyed(World&) override { ++worldGoneCalls; }
};
// Registers itself on creation, as the audio and physics systems do.
struct SelfAddingSystem : WorldSystem {
    int frameEnds = 0;
    explicit SelfAddingSystem(World& w) { w.AddSystem(this); }
    void OnFrameEnd(World&) override { ++frameEnds; }
};
// Reaches the system while leaving, as an audio source or a rigid body does.
class SystemUser : public Component {
public:
    // Starts false, so the test also fails if OnDisabled never runs.
    static inline bool sawSystem = false;
    void OnDisabled() override { sawSystem = CountingSystem::alive == 1; }
};
KORA_REGISTER_COMPONENT(SystemUser);
}  // namespace

TEST_F(Lifecycle, ASystemThatAddsItselfAndIsOwnedRunsOnceAFrame) {
    World& w = MakeWorld();
    // The constructor has already added the system, and OwnSystem now receives the same one; a
    // count of 1 shows it is not called twice a frame.
    auto& system = w.OwnSystem(std::make_unique<SelfAddingSystem>(w));
    w.Tick(1.0 / 60);
    EXPECT_EQ(system.frameEnds, 1);
}

TEST_F(Lifecycle, OwnedSystemsOutliveEveryObjectOfTheWorld) {
    {
        World& w = MakeWorld();
        w.OwnSystem(std::make_unique<CountingSystem>());
        w.CreateObject("user")->AddComponent<SystemUser>();
        EXPECT_EQ(CountingSystem::alive, 1);
        // Ends the World inside the test so the counters can be checked. The reference w is dead
        // from here on, hence the block around it.
        world.reset();
    }
    EXPECT_TRUE(SystemUser::sawSystem);
    EXPECT_EQ(CountingSystem::worldGoneCalls, 1);
    EXPECT_EQ(CountingSystem::alive, 0);
}

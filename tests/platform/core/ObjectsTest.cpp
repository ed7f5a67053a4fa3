#include <gtest/gtest.h>

#include "Fixture.h"
#include "TestComponents.h"
#include "platform/core/ObjectCopier.h"

using namespace kora;
using namespace kora::test;

class Objects : public ContentFixture {};

TEST_F(Objects, CopyRemapsInternalReferencesAndKeepsOutsideOnes) {
    World& w = MakeWorld();
    SceneObject* outside = w.CreateObject("Outside");
    SceneObject* templ = w.CreateObject("Car");
    SceneObject* body = w.CreateObject("Body", templ);
    auto* rec = body->AddComponent<Recorder>();
    rec->label = "body";
    auto* e = templ->AddComponent<Everything>();
    e->flag = true;
    e->number = -7;
    e->real = 2.5f;
    e->text = "hi";
    e->vec = {1, 2, 3};
    e->rot = Quaternion::Euler(0, 30, 0);
    e->colour = Color(0.1f, 0.2f, 0.3f, 0.4f);
    e->mode = Mode::Fast;
    e->other = body;
    e->where = &body->GetTransform();
    e->recorder = rec;
    e->values = {1, 2};
    e->entries = {{"a", 1}, {"b", 2}};
    e->targets = {Handle<SceneObject>(outside), Handle<SceneObject>(body)};
    body->GetTransform().SetLocalPosition({0, 1, 0});

    SceneObject* copy = w.Instantiate(*templ, {10, 0, 0}, Quaternion::Identity());
    auto* ce = copy->GetComponent<Everything>();
    ASSERT_NE(ce, nullptr);
    SceneObject* copyBody = copy->FindChild("Body");
    ASSERT_NE(copyBody, nullptr);
    EXPECT_NE(copyBody, body);
    EXPECT_EQ(ce->other.Get(), copyBody);
    EXPECT_EQ(ce->where.Get(), &copyBody->GetTransform());
    EXPECT_EQ(ce->recorder.Get(), copyBody->GetComponent<Recorder>());
    EXPECT_EQ(ce->targets[0].Get(), outside) << "references out of the template stay";
    EXPECT_EQ(ce->targets[1].Get(), copyBody);
    EXPECT_TRUE(ce->flag);
    EXPECT_EQ(ce->number, -7);
    EXPECT_EQ(ce->real, 2.5f);
    EXPECT_EQ(ce->text, "hi");
    EXPECT_EQ(ce->vec, Vector3(1, 2, 3));
    EXPECT_NEAR(Quaternion::Angle(ce->rot, e->rot), 0, 1e-3);
    EXPECT_EQ(ce->colour, e->colour);
    EXPECT_EQ(ce->mode, Mode::Fast);
    EXPECT_EQ(ce->values, e->values);
    ASSERT_EQ(ce->entries.size(), 2u);
    EXPECT_EQ(ce->entries[1].name, "b");
    EXPECT_EQ(copyBody->GetComponent<Recorder>()->label, "body");
    EXPECT_NEAR(copyBody->GetTransform().Position().x, 10, 1e-5);
    EXPECT_NEAR(copyBody->GetTransform().Position().y, 1, 1e-5);
}

TEST_F(Objects, FindByNameTagAndTypeSkipsInactive) {
    World& w = MakeWorld();
    SceneObject* a = w.CreateObject("A");
    a->tag = "Player";
    SceneObject* b = w.CreateObject("B", a);
    b->AddComponent<Recorder>();
    EXPECT_EQ(w.Find("B"), b);
    EXPECT_EQ(w.Find("A/B"), b);
    EXPECT_EQ(w.FindWithTag("Player"), a);
    EXPECT_NE(w.FindComponent<Recorder>(), nullptr);
    a->SetActive(false);
    EXPECT_EQ(w.Find("B"), nullptr);
    EXPECT_EQ(w.FindWithTag("Player"), nullptr);
    EXPECT_EQ(w.FindComponent<Recorder>(), nullptr);
    EXPECT_NE(w.FindComponent<Recorder>(true), nullptr);
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_TRUE(b->ActiveSelf());
}

namespace {
class LoudRecorder : public Recorder {};
// Added from code, so registered like every component (copies and saves need its type).
KORA_REGISTER_COMPONENT(LoudRecorder);

// What a walk over the whole tree finds, to hold the world's component index against.
std::vector<std::string> WalkLabels(const World& w, bool includeInactive) {
    std::vector<std::string> out;
    for (const auto& r : w.Roots())
        for (Recorder* rec : r->GetComponentsInChildren<Recorder>(includeInactive)) out.push_back(rec->label);
    return out;
}
std::vector<std::string> FoundLabels(const World& w, bool includeInactive) {
    std::vector<std::string> out;
    for (Recorder* rec : w.FindComponents<Recorder>(includeInactive)) out.push_back(rec->label);
    return out;
}
}  // namespace

// Finding by type goes through an index built at the first search; whatever happens to the tree
// afterwards, it answers what a walk would, in the walk's order.
TEST_F(Objects, FindByTypeAnswersAsAWalkWouldAfterEveryChange) {
    World& w = MakeWorld();
    auto add = [&](SceneObject* o, const char* label, bool loud = false) {
        Recorder* r = loud ? o->AddComponent<LoudRecorder>() : o->AddComponent<Recorder>();
        r->label = label;
        return r;
    };
    SceneObject* a = w.CreateObject("A");
    SceneObject* a1 = w.CreateObject("A1", a);
    SceneObject* b = w.CreateObject("B");
    add(a1, "a1");
    add(b, "b");
    auto same = [&](const char* step, std::vector<std::string> expected) {
        EXPECT_EQ(FoundLabels(w, false), WalkLabels(w, false)) << step;
        EXPECT_EQ(FoundLabels(w, true), WalkLabels(w, true)) << step;
        EXPECT_EQ(FoundLabels(w, false), expected) << step;
        Recorder* first = w.FindComponent<Recorder>();
        EXPECT_EQ(first ? first->label : "", expected.empty() ? "" : expected.front()) << step;
    };
    same("first search", {"a1", "b"});

    add(a, "a");          // joins last, found first: a parent comes before its children
    add(a1, "a1b");       // after a1's first, on the same object
    add(b, "b2", true);   // a derived type is found as its base
    same("added", {"a", "a1", "a1b", "b", "b2"});

    a1->SetParent(b);
    same("reparented", {"a", "b", "b2", "a1", "a1b"});

    SceneObject* copy = w.Instantiate(*a);
    copy->GetComponent<Recorder>()->label = "copy";
    same("copied", {"a", "b", "b2", "a1", "a1b", "copy"});

    b->SetActive(false);
    same("deactivated", {"a", "copy"});
    b->SetActive(true);

    w.Destroy(a->GetComponent<Recorder>());
    same("being destroyed", {"b", "b2", "a1", "a1b", "copy"});
    w.Destroy(a1);
    w.Tick(1.0 / 60);
    same("destroyed", {"b", "b2", "copy"});
    EXPECT_EQ(w.FindComponents<LoudRecorder>().size(), 1u) << "a derived type has its own list";
}

// The tag index follows every way a tag or an object changes: a retag, a copy, a destroyed
// object (and its tagged child), a tag shared by several objects (the first in the tree wins).
TEST_F(Objects, FindByTagFollowsRetagsCopiesAndDestruction) {
    World& w = MakeWorld();
    SceneObject* coin = w.CreateObject("Coin");
    EXPECT_TRUE(w.FindAllWithTag("Coin").empty());
    coin->tag = "Coin";
    SceneObject* copy = w.Instantiate(*coin);
    EXPECT_EQ(w.FindAllWithTag("Coin"), (std::vector<SceneObject*>{coin, copy}));
    EXPECT_EQ(w.FindWithTag("Coin"), coin);
    coin->tag = "Spent";
    EXPECT_EQ(w.FindWithTag("Coin"), copy);
    EXPECT_EQ(w.FindWithTag("Spent"), coin);

    SceneObject* child = w.CreateObject("Gem", copy);
    child->tag = "Gem";
    w.Destroy(copy);
    EXPECT_EQ(w.FindWithTag("Gem"), nullptr);  // going at the end of the frame
    w.Tick(1.0 / 60);
    EXPECT_TRUE(w.FindAllWithTag("Coin").empty());
    EXPECT_EQ(w.FindWithTag("Gem"), nullptr);
    EXPECT_EQ(w.FindWithTag("Spent"), coin);
}

TEST_F(Objects, ReparentingKeepsTheWorldPose) {
    World& w = MakeWorld();
    SceneObject* parent = w.CreateObject("P");
    parent->GetTransform().SetPosition({5, 0, 0});
    parent->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject* child = w.CreateObject("C");
    child->GetTransform().SetPosition({5, 0, 3});
    child->SetParent(parent);
    Vector3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    // 3 m ahead of the world is 3 m to the parent's left after its quarter turn.
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, -3, 1e-4);
    EXPECT_NEAR(parent->GetTransform().TransformPoint({0, 0, 1}).x, 6, 1e-4);
}

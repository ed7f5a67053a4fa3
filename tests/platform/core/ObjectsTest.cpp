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

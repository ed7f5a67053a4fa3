// The car's pickup and finish triggers, in the small level scene of LevelFixture.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"

namespace kora::test {
namespace {

using GetPointsTest = LevelFixture;

TEST_F(GetPointsTest, TenCoinsCountTenGoAwayAndEachShowsItsOwnPopUp) {
    GameManager& m = Play();
    // The template waits inactive, as in the level scene; a copy left inactive would show nothing.
    SceneObject* popUp = world->CreateObject("CoinPopUp");
    popUp->SetActive(false);
    Points().coin25 = Handle<SceneObject>(popUp);
    SceneObject& holder = Obj("Volumes/Coins");
    std::vector<Collider*> coins;
    for (int i = 0; i < 10; ++i) {
        SceneObject* c = world->CreateObject("Coin" + std::to_string(i), &holder);
        c->tag = "coin";
        coins.push_back(c->AddComponent<BoxCollider>());
    }
    for (Collider* c : coins) Points().OnTriggerEnter(*c);
    EXPECT_EQ(m.coinsCollected, 10);
    EXPECT_EQ(Label("Ui/Game/Coins"), "10");
    Frame();
    EXPECT_EQ(holder.ChildCount(), 0u);
    int shown = 0;
    for (const auto& o : world->Roots())
        if (o.get() != popUp && o->name == "CoinPopUp" && o->ActiveSelf()) ++shown;
    EXPECT_EQ(shown, 10);
    EXPECT_FALSE(popUp->ActiveSelf());
}

TEST_F(GetPointsTest, TwoStarsASecondApartLightTwoIconsAndTheFlagEndsFourSecondsAfterTheFirst) {
    GameManager& m = Play();
    Enter("Volumes/Star1");
    EXPECT_TRUE(Points().isPick);
    Run(1);
    Enter("Volumes/Star2");
    Enter("Volumes/Star2");  // retagged at the first entry: nothing more
    EXPECT_EQ(Points().starCount, 2);
    EXPECT_EQ(m.ActiveStar, 2);
    EXPECT_TRUE(Shown("Ui/Game/Star1") && Shown("Ui/Game/Star2"));
    EXPECT_FALSE(Shown("Ui/Game/Star3"));
    EXPECT_FALSE(Obj("Volumes/Star2").GetComponent<MeshRenderer>()->IsEnabled());
    EXPECT_EQ(Obj("Volumes/Star2").tag, "Untagged");
    Run(2.9);  // 3.9 s after the first
    EXPECT_TRUE(Points().isPick);
    Run(0.2);  // the first pickup's wait ends, although the second was 3 s ago
    EXPECT_FALSE(Points().isPick);
    EXPECT_EQ(std::get<long long>(RunReport::All().at("stars")), 2);
}

TEST_F(GetPointsTest, GateVolumeOpensTheGateOnce) {
    Play();
    EXPECT_EQ(Points().gate.Get(), &Obj("Gate"));
    Enter("Volumes/GateVolume");
    Enter("Volumes/GateVolume");
    EXPECT_TRUE(Obj("Gate").GetComponent<Animator>()->IsEnabled());
    int opened = 0;
    for (const std::string& line : LogRecord::Lines()) opened += line == "gateOpen";
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace kora::test

// The coin pool: one coin per template placed ahead on a lane, re-placed when too far or passed.

#include <cmath>

#include "HighwayFixture.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "highway/Kora_CoinsPooling.h"

namespace kora::test {
namespace {

// Builds coin pools with a player beside them and checks where coins are placed and when they are
// placed again. A pool copies each template once, puts the copy on a random lane ahead of the
// player, and draws a new place when the coin is beyond the pool's reach or has been passed. Tests
// either call AnimateObjects for one exact step or run frames and let the pool do it. The last
// test goes through the player-spawned event, which the other tests bypass by calling Initializing
// themselves.
class CoinsPoolingTest : public HighwayFixture {
protected:
    Kora_CoinsPooling& MakePool(int coinCount, float distance, Vector3 poolAt = {0, 0.5f, 0}) {
        SceneObject* o = world->CreateObject("Coins");
        o->GetTransform().SetPosition(poolAt);
        auto* pool = o->AddComponent<Kora_CoinsPooling>();
        pool->trafficCarsSpawnLines = Lanes({-4, 0, 4});
        pool->distance = distance;
        for (int i = 0; i < coinCount; ++i) {
            auto coin = std::make_unique<SceneObject>("Coin" + std::to_string(i));
            coin->tag = "TwentyFiveCoins";
            coin->GetTransform().SetRotation(Quaternion::Euler(0, 0, 90));
            pool->coins.emplace_back(coin.get());
            // The pool is given only a handle to the template, so the fixture takes ownership and
            // keeps it alive for the copies.
            templates.push_back(std::move(coin));
        }
        player = world->CreateObject("Player");
        // At equal height, and on the middle lane, the distance to a coin is exactly its lead
        // along Z, which lets the tests use round limits.
        player->GetTransform().SetPosition({0, poolAt.y, 0});  // level with the coins
        pool->playerVehicle = &player->GetTransform();
        pool->Initializing();
        return *pool;
    }
    void Expect_Placed(const Kora_CoinsPooling& pool, const SceneObject& coin, float y) {
        Vector3 p = coin.GetTransform().Position();
        float ahead = p.z - player->GetTransform().Position().z;
        // A placement lies a whole number of units ahead of the player, from 100 to 4999, on one
        // of the three lanes. The player's own Z has to be whole as well for this comparison to be
        // exact.
        EXPECT_EQ(ahead, std::floor(ahead));
        EXPECT_GE(ahead, 100);
        EXPECT_LE(ahead, 4999);
        EXPECT_TRUE(p.x == -4 || p.x == 0 || p.x == 4) << p.x;
        EXPECT_FLOAT_EQ(p.y, y);
        (void)pool;
    }
    SceneObject* player = nullptr;
};

TEST_F(CoinsPoolingTest, InitializingMakesOneCoinPerTemplateUnderThePoolOnALaneAhead) {
    Kora_CoinsPooling& pool = MakePool(4, 10000, {0, 0.5f, 0});
    ASSERT_EQ(pool.pooledObjects.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SceneObject* coin = pool.pooledObjects[i].Get();
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->name, "Coin" + std::to_string(i));
        EXPECT_EQ(coin->Parent(), &pool.Owner());
        EXPECT_EQ(coin->tag, "TwentyFiveCoins");
        EXPECT_NEAR(Quaternion::Angle(coin->GetTransform().Rotation(), Quaternion::Euler(0, 0, 90)), 0, 1e-3f);
        Expect_Placed(pool, *coin, 0.5f);
    }
}

TEST_F(CoinsPoolingTest, CopiesKeepTheirTemplatesActiveState) {
    // The pool starts with no templates, so its first Initializing makes nothing and the second
    // call makes only the hidden coin, at index 0.
    Kora_CoinsPooling& pool = MakePool(0, 10000);
    auto hidden = std::make_unique<SceneObject>("Hidden");
    hidden->SetActive(false);
    pool.coins.emplace_back(hidden.get());
    templates.push_back(std::move(hidden));
    pool.Initializing();
    EXPECT_FALSE(pool.pooledObjects[0]->ActiveSelf());
}

// The limit is inclusive: a coin exactly 300 away stays, while one at 300.5 is moved.
TEST_F(CoinsPoolingTest, ACoinFartherThanTheDistanceIsRedrawnAndANearerOneStays) {
    struct Case {
        float ahead;
        bool stays;
    } cases[] = {{1200, false}, {250, true}, {300, true}, {300.5f, false}};
    for (const Case& c : cases) {
        Kora_CoinsPooling& pool = MakePool(1, 300);
        SceneObject& coin = *pool.pooledObjects[0];
        coin.GetTransform().SetPosition({0, 0.5f, c.ahead});
        pool.AnimateObjects();
        EXPECT_EQ(coin.GetTransform().Position().z == c.ahead, c.stays) << c.ahead;
        // The pool and the player are removed and a frame is run, so that the next case starts
        // with only its own objects.
        world->Destroy(&pool.Owner());
        world->Destroy(player);
        Frames(1);
    }
}

TEST_F(CoinsPoolingTest, RedrawingRepeatsUntilACoinLandsWithinReach) {
    Kora_CoinsPooling& pool = MakePool(3, 300);
    // A single draw rarely lands within reach: about 200 of the 4900 possible distances are 300 or
    // less, roughly 4 percent. A coin that lands too far is drawn again on a later frame, so many
    // frames are needed before all three settle.
    Frames(200);
    for (auto& coin : pool.pooledObjects) {
        Vector3 p = coin->GetTransform().Position();
        EXPECT_LE(Vector3::Distance(p, player->GetTransform().Position()), 300);
        Expect_Placed(pool, *coin, 0.5f);
    }
}

TEST_F(CoinsPoolingTest, WithAReachOfAHundredOrLessEveryCoinIsRedrawnEveryFrame) {
    // The nearest possible placement is 100 ahead, so with this reach a draw practically never
    // brings a coin close enough to stay.
    Kora_CoinsPooling& pool = MakePool(3, 100);
    int moved = 0;
    for (int frame = 0; frame < 50; ++frame) {
        std::vector<Vector3> before;
        for (auto& coin : pool.pooledObjects) before.push_back(coin->GetTransform().Position());
        Frames(1);
        // Three coins over 50 frames make 150 comparisons of the position before and after a
        // frame.
        for (size_t i = 0; i < before.size(); ++i) moved += !(pool.pooledObjects[i]->GetTransform().Position() == before[i]);
    }
    EXPECT_GE(moved, 148);  // 150 redraws; two may land where they were by chance
}

TEST_F(CoinsPoolingTest, APassedCoinComesBackOnlyOnceMoreThanTwentyBehind) {
    struct Case {
        float behind;
        bool replaced;
    } cases[] = {{20, false}, {20.01f, true}, {5, false}};
    for (const Case& c : cases) {
        Kora_CoinsPooling& pool = MakePool(1, 10000);
        SceneObject& coin = *pool.pooledObjects[0];
        // The player moves on to 500 so the coin can lie behind it at a positive Z. The reach of
        // 10000 rules out a redraw for distance, leaving only the passed rule: 20 behind stays,
        // 20.01 is placed again.
        player->GetTransform().SetPosition({0, 0, 500});
        coin.GetTransform().SetPosition({4, 0.5f, 500 - c.behind});
        coin.SetActive(false);  // collected
        pool.AnimateObjects();
        EXPECT_EQ(coin.GetTransform().Position().z != 500 - c.behind, c.replaced) << c.behind;
        // Placing a coin again also makes it active, so a collected coin stays hidden until it has
        // been left far enough behind.
        EXPECT_EQ(coin.ActiveSelf(), c.replaced) << c.behind;
        if (c.replaced) Expect_Placed(pool, coin, 0.5f);
        world->Destroy(&pool.Owner());
        world->Destroy(player);
        Frames(1);
    }
}

TEST_F(CoinsPoolingTest, ARePlacementKeepsTheCoinsOwnHeight) {
    Kora_CoinsPooling& pool = MakePool(1, 10000);
    SceneObject& coin = *pool.pooledObjects[0];
    // The coin is 30 behind, so it gets placed again, and its height differs from the pool's 0.5
    // to show which of the two is kept.
    coin.GetTransform().SetPosition({0, 2.25f, -30});
    pool.AnimateObjects();
    Expect_Placed(pool, coin, 2.25f);
}

TEST_F(CoinsPoolingTest, NothingMovesWithoutAPlayerOrBeforeTheCoinsExist) {
    Kora_CoinsPooling& pool = MakePool(1, 300);
    SceneObject& coin = *pool.pooledObjects[0];
    // Far beyond the reach of 300, so the coin would move on the first frame if a player were set.
    coin.GetTransform().SetPosition({0, 0.5f, 9000});
    pool.playerVehicle = nullptr;
    Frames(3);
    EXPECT_EQ(coin.GetTransform().Position().z, 9000);

    // A player given before the spawn (no coins yet) moves nothing and breaks nothing.
    SceneObject* o = world->CreateObject("Early");
    auto* early = o->AddComponent<Kora_CoinsPooling>();
    early->coins = pool.coins;
    early->playerVehicle = &player->GetTransform();
    Frames(3);
    EXPECT_TRUE(early->pooledObjects.empty());
}

TEST_F(CoinsPoolingTest, ThePlayerSpawnCreatesTheCoinsAndTakesThePlayer) {
    SceneObject* o = world->CreateObject("Coins");
    auto* pool = o->AddComponent<Kora_CoinsPooling>();
    auto coin = std::make_unique<SceneObject>("Coin");
    pool->coins.emplace_back(coin.get());
    templates.push_back(std::move(coin));
    SceneObject* car = world->CreateObject("PlayerCar");
    auto* handler = car->AddComponent<Kora_PlayerHandler>();
    // Adding the player component alone creates no coins; the pool waits for the event to be
    // raised.
    EXPECT_TRUE(pool->pooledObjects.empty());
    Kora_GameplayHandler::OnPlayerSpawned.Raise(handler);
    EXPECT_EQ(pool->playerVehicle.Get(), &car->GetTransform());
    EXPECT_EQ(pool->pooledObjects.size(), 1u);
    // A disabled pool must ignore the event, otherwise a second spawn would create the coins
    // again.
    pool->SetEnabled(false);
    Kora_GameplayHandler::OnPlayerSpawned.Raise(handler);
    EXPECT_EQ(pool->pooledObjects.size(), 1u);
}

}  // namespace
}  // namespace kora::test

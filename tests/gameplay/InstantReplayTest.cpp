// The instant replay: the ring of the last seconds, and a replay over a stopped play that leaves
// every body, score and the game-over panel exactly as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/Kora_GameOverPanel.h"
#include "gameplay/Kora_InstantReplay.h"
#include "gameplay/Kora_ReplayBuffer.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

TEST(ReplayBuffer, WrapsAndKeepsExactlyTheLastSeconds) {
    Kora_ReplayBuffer ring;
    ring.Reset(2, 8, 0.04f);  // 25 samples a second
    ASSERT_EQ(ring.Capacity(), 201u);
    const size_t bytes = ring.Bytes();
    for (int i = 0; i < 500; ++i) {
        Kora_ReplayBuffer::Pose* p = ring.Push();
        p[0] = {{static_cast<float>(i), 0, 0}, Quaternion::Identity(), true};
        p[1] = {{0, 0, static_cast<float>(-i)}, Quaternion::Identity(), i % 2 == 0};
    }
    EXPECT_EQ(ring.Bytes(), bytes);
    EXPECT_EQ(ring.SampleCount(), 201u);
    EXPECT_FLOAT_EQ(ring.Seconds(), 8);
    EXPECT_EQ(ring.At(0, 0).position.x, 299);    // the oldest kept: 8 s before the newest
    EXPECT_EQ(ring.At(200, 0).position.x, 499);  // the newest
    EXPECT_EQ(ring.At(200, 1).position.z, -499);
    EXPECT_FALSE(ring.At(200, 1).active);
}

TEST(ReplayBuffer, BlendsBetweenSamplesButNotAcrossJumpsOrVisibility) {
    struct Case {
        const char* what;
        Vector3 a, b;
        bool aShown, bShown;
        float at;  // seconds after the first sample (samples 0.1 s apart)
        Vector3 position;
        bool shown;
    } cases[] = {
        {"driving", {0, 0, 0}, {0, 0, 2}, true, true, 0.025f, {0, 0, 0.5f}, true},
        {"a pooled car sent ahead", {0, 0, 0}, {0, 0, 300}, true, true, 0.025f, {0, 0, 0}, true},
        {"a coin taken", {5, 0, 0}, {5, 0, 0}, true, false, 0.04f, {5, 0, 0}, true},
        {"a coin taken, nearer the second", {5, 0, 0}, {5, 0, 0}, true, false, 0.06f, {5, 0, 0}, false},
        {"past the end", {0, 0, 0}, {0, 0, 2}, true, true, 5, {0, 0, 2}, true},
        {"before the start", {0, 0, 0}, {0, 0, 2}, true, true, -1, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kora_ReplayBuffer ring;
        ring.Reset(1, 1, 0.1f);
        *ring.Push() = {c.a, Quaternion::Identity(), c.aShown};
        *ring.Push() = {c.b, Quaternion::Identity(), c.bShown};
        const Kora_ReplayBuffer::Pose p = ring.Blend(c.at, 0);
        EXPECT_NEAR(Vector3::Distance(p.position, c.position), 0, 1e-4f);
        EXPECT_EQ(p.active, c.shown);
    }
}

constexpr int kTrafficLayer = 8;

// A highway play with a player car and a traffic car that both show (a renderer and a light), a
// scene camera, the game-over canvas with its panel, and the replay with its overlay.
class InstantReplayTest : public test::GameplayFixture {
protected:
    struct KeyFeed final : WorldSystem {
        std::function<void(Input&)> next;
        void OnInput(World& w) override {
            if (next) next(w.input), next = nullptr;
        }
    };

    void Build() {
        car = StartPlay(GameType::highwayMode);
        ASSERT_NE(car, nullptr);
        world->AddSystem(&keys);
        SceneObject* shell = world->CreateObject("Shell", &car->Owner());
        shell->GetTransform().SetLocalPosition({0, 0.4f, 0});
        carLook = shell->AddComponent<MeshRenderer>();
        car->Owner().GetComponent<RigidBody>()->SetVelocity({0, 0, 12});

        traffic = Box("Van", {3.5f, 0.5f, 40}, {1.8f, 1.2f, 4}, kTrafficLayer);
        auto* body = traffic->AddComponent<RigidBody>();
        body->useGravity = false;
        body->SetVelocity({0, 0, 8});
        traffic->AddComponent<MeshRenderer>();
        SceneObject* lamp = world->CreateObject("Headlight", traffic);
        lamp->AddComponent<Light>()->type = Light::Type::Spot;

        sceneCamera = world->CreateObject("Main Camera")->AddComponent<Camera>();

        canvasObject = world->CreateObject("GameOverCanvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->SetActive(false);
        SceneObject* panelObject = world->CreateObject("Panel", canvasObject);
        panelObject->AddComponent<RectTransform>()->sizeDelta = {480, 614, 0};
        panel = panelObject->AddComponent<Kora_GameOverPanel>();
        panel->titleText = world->CreateObject("Title", panelObject)->AddComponent<Text>();
        panel->reasonText = world->CreateObject("Reason", panelObject)->AddComponent<Text>();
        panel->scoreText = world->CreateObject("Score", panelObject)->AddComponent<Text>();
        float y = -256;
        for (const char* name : {"Continue", "Replay", "Restart", "MainMenu"}) {
            SceneObject* button = world->CreateObject(name, panelObject);
            button->AddComponent<RectTransform>()->anchoredPosition.y = y;
            panel->buttons.emplace_back(button);
            y -= 84;
        }
        Kora_GameplayHandler::OnPlayerDied.Subscribe([this] { canvasObject->SetActive(true); });

        overlay = world->CreateObject("ReplayCanvas");
        overlay->SetActive(false);
        replay = world->CreateObject("InstantReplay")->AddComponent<Kora_InstantReplay>();
        replay->gameOverCanvas = canvas;
        replay->overlay = overlay;
    }

    void RealSeconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    void CrashIntoTraffic() {
        SceneObject* bus = Box("Bus", {30, 0, 0}, {1, 1, 1}, kTrafficLayer);
        Collision hit;
        hit.collider = bus->GetComponent<BoxCollider>();
        hit.object = bus;
        hit.relativeVelocity = {0, 0, -20};
        car->OnCollisionEnter(hit);
        RealSeconds(2.5);  // the crash moment and the wait: the panel is up
    }

    // Every body's pose and speed, bit for bit, and the play's figures.
    std::vector<float> State() {
        std::vector<float> out;
        for (RigidBody* b : world->FindComponents<RigidBody>(true)) {
            const Vector3 p = b->GetTransform().Position(), v = b->Velocity(), w = b->AngularVelocity();
            const Quaternion q = b->GetTransform().Rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) out.push_back(f);
        }
        out.push_back(static_cast<float>(car->totalCoins));
        out.push_back(static_cast<float>(Store().GetInt("PlayerCoins")));
        return out;
    }

    struct PanelState {
        std::string title, reason, score;
        std::vector<bool> shown;
        std::vector<float> y;
        float height;
        bool operator==(const PanelState&) const = default;
    };
    PanelState Panel() const {
        PanelState s{panel->titleText->text, panel->reasonText->text, panel->scoreText->text, {}, {},
                     panel->GetComponent<RectTransform>()->sizeDelta.y};
        for (const auto& b : panel->buttons) {
            s.shown.push_back(b->ActiveSelf());
            s.y.push_back(b->GetComponent<RectTransform>()->anchoredPosition.y);
        }
        return s;
    }

    KeyFeed keys;
    Kora_PlayerHandler* car = nullptr;
    MeshRenderer* carLook = nullptr;
    SceneObject* traffic = nullptr;
    Camera* sceneCamera = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Kora_GameOverPanel* panel = nullptr;
    SceneObject* overlay = nullptr;
    Kora_InstantReplay* replay = nullptr;
};

TEST_F(InstantReplayTest, ACrashIsShownAgainFromStandInsWhileThePlayStaysFrozen) {
    Build();
    RealSeconds(10);
    CrashIntoTraffic();
    ASSERT_TRUE(replay->Playing());
    EXPECT_EQ(replay->Tracked(), 2u);  // the car and the van; the bus came after the play began
    EXPECT_FLOAT_EQ(replay->Buffer().Seconds(), Kora_InstantReplay::kSeconds);
    EXPECT_FALSE(canvas->IsEnabled());
    EXPECT_TRUE(canvasObject->ActiveSelf());  // hidden, not closed
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_FALSE(carLook->IsEnabled());
    EXPECT_FALSE(traffic->GetComponentInChildren<Light>()->IsEnabled());
    EXPECT_FALSE(sceneCamera->IsEnabled());
    SceneObject* standIn = world->Find("Replay PlayerCar");
    ASSERT_NE(standIn, nullptr);
    ASSERT_NE(world->Find("ReplayCamera"), nullptr);
    const std::vector<float> frozen = State();

    // At half speed the car is seen where it was 8 game seconds before the panel, moving on slowly.
    const float carZ = car->GetTransform().Position().z;
    const float startZ = standIn->GetTransform().Position().z;
    EXPECT_LT(startZ, carZ - 12 * 5);
    RealSeconds(2);
    EXPECT_NEAR(standIn->GetTransform().Position().z - startZ, 12, 1.5f);  // 1 game second of driving
    EXPECT_EQ(State(), frozen);

    RealSeconds(14.5);
    EXPECT_FALSE(replay->Playing());
    EXPECT_EQ(State(), frozen);
    EXPECT_TRUE(canvas->IsEnabled());
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_TRUE(carLook->IsEnabled());
    EXPECT_TRUE(traffic->GetComponentInChildren<Light>()->IsEnabled());
    EXPECT_TRUE(sceneCamera->IsEnabled());
    Frame();
    EXPECT_EQ(world->Find("Replay PlayerCar"), nullptr);
    EXPECT_EQ(world->Find("ReplayCamera"), nullptr);
}

TEST_F(InstantReplayTest, APlayContinuedAfterAReplayGoesOnAsIfNoneHadPlayed) {
    // Twice the same play; the first shows the replay (and again from the panel), the second waits
    // as long without one. After the continue both must simulate the very same thing.
    std::vector<float> after[2];
    for (int withReplay = 1; withReplay >= 0; --withReplay) {
        SCOPED_TRACE(withReplay ? "with the replay" : "without");
        world.reset();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        Build();
        RealSeconds(6);
        CrashIntoTraffic();
        ASSERT_TRUE(replay->Playing());
        if (!withReplay) replay->Skip();
        RealSeconds(5);
        if (withReplay) {
            replay->Skip();
            replay->Play();
            ASSERT_TRUE(replay->Playing());
        }
        RealSeconds(17);
        ASSERT_FALSE(replay->Playing());
        handler->ContinueToGame();
        world->time.timeScale = 1.2f;
        RealSeconds(3);
        after[withReplay] = State();
    }
    EXPECT_EQ(after[0], after[1]);
}

TEST_F(InstantReplayTest, SkippingReturnsToThePanelAsItWasLeft) {
    struct Case {
        const char* how;
        const char* key;  // nullptr: the skip button
    } cases[] = {{"skip button", nullptr}, {"Escape", "Escape"}, {"gamepad B", "PadB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        world.reset();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        Build();
        RealSeconds(4);
        CrashIntoTraffic();
        replay->Skip();
        // The player turned the continue offer down before asking for the replay.
        panel->buttons[0]->SetActive(false);
        panel->LayOutButtons();
        const PanelState before = Panel();
        replay->Play();
        ASSERT_TRUE(replay->Playing());
        RealSeconds(1);
        if (c.key) {
            const std::string key = c.key;
            keys.next = [key](Input& in) { in.SetKey(key, true); };
            Frame();
            keys.next = [key](Input& in) { in.SetKey(key, false); };
        } else {
            replay->Skip();
        }
        Frame();
        EXPECT_FALSE(replay->Playing());
        EXPECT_TRUE(canvas->IsEnabled());
        EXPECT_FALSE(overlay->ActiveSelf());
        EXPECT_EQ(Panel(), before);
        EXPECT_EQ(world->time.timeScale, 0);
    }
}

TEST_F(InstantReplayTest, NoReplayWithoutARecordingOrWhileThePlayRuns) {
    Build();
    EXPECT_FALSE(replay->StartReplay());  // nothing recorded yet
    RealSeconds(3);
    EXPECT_FALSE(replay->StartReplay());  // the play still runs
    EXPECT_FALSE(replay->Playing());
    EXPECT_TRUE(carLook->IsEnabled());
    EXPECT_TRUE(sceneCamera->IsEnabled());
    // An ending without a crash shows no replay by itself, but the panel's button plays one.
    handler->GameOver(GameOverState::OutOfBattery);
    RealSeconds(2.5);
    EXPECT_FALSE(replay->Playing());
    EXPECT_TRUE(replay->StartReplay());
}

}  // namespace
}  // namespace kora

namespace kora {
namespace {

TEST_F(InstantReplayTest, LeavingTheSceneDuringAReplayLeavesNothingBehind) {
    Build();
    RealSeconds(3);
    CrashIntoTraffic();
    ASSERT_TRUE(replay->Playing());
    ASSERT_TRUE(world->LoadSceneNow("Menu"));
    Frames(2);
    EXPECT_EQ(world->Find("ReplayCamera"), nullptr);
    EXPECT_EQ(world->Find("Replay PlayerCar"), nullptr);
    // And a world closed in the middle of one (the window shut) goes quietly.
    world.reset();
    Kora_GameplayHandler::OnPlayerDied.Clear();
    Build();
    RealSeconds(3);
    CrashIntoTraffic();
    ASSERT_TRUE(replay->Playing());
    world.reset();
}

}  // namespace
}  // namespace kora

// The score pop-up: placed over the car within the gameplay canvas, showing the last number, its
// animation restarted.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "gameplay/Kora_Viewport.h"
#include "platform/anim/SimpleAnimation.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

#if KORA_WITH_CAMERAS
#include "cameras/Kora_VehicleCamera.h"
#endif

namespace kora {
namespace {

// Checks where the score pop-up lands and what it shows. The first test covers the arithmetic from
// viewport point to canvas position; the others build a camera, a gameplay canvas, an animated
// pop-up and a car, then call ShowPoints or let the player's over-speed reward do so. The pop-up
// finds its text and animation during a first frame, so the fixture runs one before any test
// begins.
TEST(ViewportPlacement, CentresThePopUpOnTheViewportPoint) {
    struct Case {
        Vector3 viewport;
        Vector3 local;
    } cases[] = {
        {{0.5f, 0.5f, 10}, {0, 0, 0}},
        {{1, 0.5f, 10}, {640, 0, 0}},
        {{0, 0, 3}, {-640, -360, 0}},
        {{0.75f, 1, -4}, {320, 360, 0}},  // behind the camera: depth ignored
    };
    for (const Case& c : cases) {
        // The viewport's centre is the canvas origin, so each axis is the offset from 0.5 times
        // the canvas size: (0.75 - 0.5) * 1280 = 320 and (1 - 0.5) * 720 = 360.
        const Vector3 p = Kora_Viewport::CanvasPosition(c.viewport, 1280, 720);
        EXPECT_NEAR(Vector3::Distance(p, c.local), 0, 1e-3f) << c.viewport.x << "," << c.viewport.y;
    }
}

#if KORA_WITH_CAMERAS
// Holds the smallest scene in which a pop-up can be placed. The screen size is fixed at 1280 by
// 720 so that the expected canvas positions can be worked out by hand.
class ViewportTest : public test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Camera::SetScreenSize(1280, 720);
        MakeWorld();
        SceneObject* rig = world->CreateObject("CameraRig");
        camera = world->CreateObject("Camera", rig)->AddComponent<Camera>();
        rig->AddComponent<Kora_VehicleCamera>();

        SceneObject* canvas = world->CreateObject("GameplayCanvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        auto* menu = world->CreateObject("Menu")->AddComponent<Kora_MenuHandlerGameplay>();
        menu->gameplayCanvas = canvas;

        SceneObject* pop = world->CreateObject("PopUp", canvas);
        pop->AddComponent<RectTransform>();
        world->CreateObject("Number", pop)->AddComponent<Text>();
        auto* anim = pop->AddComponent<SimpleAnimation>();
        // Nothing may play until points are shown, otherwise the playback checks could see an
        // animation that ShowPoints did not start.
        anim->playAutomatically = false;
        AnimationClip clip;
        clip.name = "Pop";
        AnimationCurve grow;
        grow.property = "localScale.x";
        // The clip lasts 0.5 seconds, long enough for a test to interrupt it partway.
        grow.keys = {{0, 1.5f, {}, {}}, {0.5f, 1, {}, {}}};
        clip.curves = {grow};
        anim->clips = {clip};
        anim->clip = "Pop";
        viewport = pop->AddComponent<Kora_Viewport>();

        car = world->CreateObject("Car");
        // Without gravity the car stays exactly where a test puts it while frames pass.
        car->AddComponent<RigidBody>()->useGravity = false;
        player = car->AddComponent<Kora_PlayerHandler>();
        Frame();  // the pop-up finds its text and animation
    }
    Vector3 PopUpAt() const { return viewport->GetComponent<RectTransform>()->anchoredPosition; }
    std::string Shown() const { return viewport->text->text; }

    Camera* camera = nullptr;
    Kora_Viewport* viewport = nullptr;
    SceneObject* car = nullptr;
    Kora_PlayerHandler* player = nullptr;
};

TEST_F(ViewportTest, PopUpSitsOverTheCar) {
    ASSERT_TRUE(viewport->text);
    ASSERT_TRUE(viewport->anim);
    car->GetTransform().SetPosition({0, 0, 10});
    viewport->ShowPoints(100);
    EXPECT_NEAR(Vector3::Distance(PopUpAt(), Vector3::Zero()), 0, 1e-2f);
    EXPECT_EQ(Shown(), "100");
    EXPECT_EQ(viewport->mainCamera.Get(), camera);
    EXPECT_EQ(viewport->player.Get(), car);

    // Half the view's height at depth 10 is 10 * tan(30°), about 5.77; times the 16:9 aspect this
    // gives about 10.26, the right edge of the view. That must land at half the canvas width, 640.
    const float rightEdgeX = 10 * std::tan(30 * kDegToRad) * (1280.0f / 720);
    car->GetTransform().SetPosition({rightEdgeX, 0, 10});
    viewport->ShowPoints(5);
    EXPECT_NEAR(PopUpAt().x, 640, 0.5f);
    EXPECT_NEAR(PopUpAt().y, 0, 0.5f);

    car->GetTransform().SetPosition({0, 0, -10});  // behind the camera
    viewport->ShowPoints(7);
    // Behind the camera the position has no useful expected value, so only the number shown and a
    // finite position are required.
    EXPECT_EQ(Shown(), "7");
    EXPECT_TRUE(PopUpAt().IsFinite());
}

TEST_F(ViewportTest, ANewPopUpCutsTheRunningOneShort) {
    car->GetTransform().SetPosition({0, 0, 10});
    viewport->ShowPoints(100);
    Frames(12);  // 0.2 s into the pop-up
    ASSERT_TRUE(viewport->anim->IsPlaying());
    ASSERT_GT(viewport->anim->PlaybackSeconds(), 0.1);
    viewport->ShowPoints(133);
    // Two pop-ups in the same frame: the later number wins and playback starts again from 0,
    // rather than carrying on from the 0.2 seconds already played.
    viewport->ShowPoints(200);
    EXPECT_EQ(Shown(), "200");
    EXPECT_TRUE(viewport->anim->IsPlaying());
    EXPECT_NEAR(viewport->anim->PlaybackSeconds(), 0, 1e-6);
}

// The reward is paid when the stretch ends, not while it lasts. The call at speed 61 shows
// nothing; the call at 59 closes a stretch of a single 0.1 second frame, which still pays and
// shows 1.
TEST_F(ViewportTest, OverSpeedStretchOfOneFramePopsOne) {
    player->speed = 61;
    SetDeltaTime(0.1f);
    player->OverSpeed();
    EXPECT_EQ(Shown(), "");
    player->speed = 59;
    player->OverSpeed();
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(player->totalCoins, 1);
}

TEST_F(ViewportTest, NothingShownWithoutTheCanvas) {
    // Without a canvas there is nothing to place the pop-up in, so the call must leave the text
    // untouched as well.
    world->FindComponent<Kora_MenuHandlerGameplay>()->gameplayCanvas = nullptr;
    viewport->ShowPoints(100);
    EXPECT_EQ(Shown(), "");
}
#endif

}  // namespace
}  // namespace kora

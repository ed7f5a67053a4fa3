// The HUD's helpers: the battery gauge, the near-miss combo badge and the touch driving buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/Kora_BatteryGauge.h"
#include "frontend/Kora_ComboBadge.h"
#include "frontend/Kora_PauseKey.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "frontend/Kora_TouchButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCall.h"
#include "platform/vehicle/DrivingControls.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Tests the small HUD components on objects built by hand in an otherwise bare world, without the
// shipped scenes. A test creates the component, links the labels and images it needs, and drives
// it by a direct call, a slider, the player's figures or fed key presses. It then reads the text,
// colours, active flags, held controls or clock that result. MakeWorld or StartPlay has to run
// before any object is created.
class HudWidgetsTest : public test::GameplayFixture {};

// Presses or releases keys at the start of the next frame, as the window would.
struct KeyFeeder : WorldSystem {
    std::vector<std::pair<std::string, bool>> pending;
    // Applies the queued changes in order and clears them, so a key stays down until a release is
    // queued too.
    void OnInput(World& w) override {
        for (auto& [key, down] : pending) w.input.SetKey(key, down);
        pending.clear();
    }
};

TEST_F(HudWidgetsTest, BatteryGaugeShowsThePercentColourAndWarningByLevel) {
    MakeWorld();
    SceneObject* battery = world->CreateObject("Battery");
    auto* gauge = battery->AddComponent<Kora_BatteryGauge>();
    gauge->label = world->CreateObject("Percent", battery)->AddComponent<Text>();
    gauge->fill = world->CreateObject("Fill", battery)->AddComponent<Image>();
    SceneObject* warning = world->CreateObject("Warning", battery);
    gauge->warning = warning;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases sit on the borders: 0.2 still has the middle colour and no warning, while 0.19 has
    // both the low colour and the warning. A charge of 0.001 is 0.1% but reads 1%, so a battery
    // that is not empty does not show 0%. Negative and NaN charges count as empty, and 7 is capped
    // at 100%.
    struct Case {
        float charge;
        const char* text;
        Color color;
        bool warned;
    } cases[] = {
        {1.0f, "100%", gauge->fullColor, false}, {0.5f, "50%", gauge->fullColor, false},
        {0.42f, "42%", gauge->midColor, false},  {0.2f, "20%", gauge->midColor, false},
        {0.19f, "19%", gauge->lowColor, true},   {0.001f, "1%", gauge->lowColor, true},
        {0.0f, "0%", gauge->lowColor, true},     {-3.0f, "0%", gauge->lowColor, true},
        {nan, "0%", gauge->lowColor, true},      {7.0f, "100%", gauge->fullColor, false},
    };
    // One gauge goes through the cases in turn, so the last one also proves that the warning and
    // the low colour are taken back when the charge recovers.
    for (const Case& c : cases) {
        gauge->SetCharge(c.charge);
        EXPECT_EQ(gauge->label->text, c.text) << c.charge;
        EXPECT_EQ(gauge->fill->color, c.color) << c.charge;
        EXPECT_EQ(warning->ActiveSelf(), c.warned) << c.charge;
    }
}

TEST_F(HudWidgetsTest, TheBatterySliderDrivesTheGaugeThroughItsSceneBinding) {
    MakeWorld();
    SceneObject* battery = world->CreateObject("Battery");
    auto* slider = battery->AddComponent<Slider>();
    auto* gauge = battery->AddComponent<Kora_BatteryGauge>();
    gauge->label = world->CreateObject("Percent", battery)->AddComponent<Text>();
    // The link is made of names, as in a scene file: renaming the component or its method breaks
    // the call without a compile error.
    UiCall call;
    call.target = battery;
    call.component = "Kora_BatteryGauge";
    call.method = "SetCharge";
    slider->onValueChanged.push_back(call);
    Frame();
    slider->SetValue(0.37f);
    EXPECT_EQ(gauge->label->text, "37%");
}

TEST_F(HudWidgetsTest, ComboBadgeShowsOnlyWhileNearMissesChain) {
    Kora_PlayerHandler* player = StartPlay(GameType::highwayMode);
    ASSERT_NE(player, nullptr);
    SceneObject* root = world->CreateObject("Combo");
    auto* combo = root->AddComponent<Kora_ComboBadge>();
    SceneObject* badge = world->CreateObject("Badge", root);
    // The badge is a child of the object that carries the component, so hiding it leaves that
    // object active and able to show it again.
    combo->badge = badge;
    combo->label = world->CreateObject("Count", badge)->AddComponent<Text>();
    Frame();
    EXPECT_FALSE(badge->ActiveSelf());

    player->combo = 1;  // a single near miss is no combo yet
    Frame();
    EXPECT_FALSE(badge->ActiveSelf());
    player->combo = 3;
    Frame();
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_EQ(combo->label->text, "x3");
    player->combo = 0;
    Frame();
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(HudWidgetsTest, TouchButtonsHoldTheirControlUntilReleasedOrHidden) {
    MakeWorld();
    auto* controls = world->CreateObject("DrivingControls")->AddComponent<DrivingControls>();
    SceneObject* gasObject = world->CreateObject("Gas");
    auto* gas = gasObject->AddComponent<Kora_TouchButton>();
    // The name is the button's one link to its control; the test hands it no pointer to the
    // DrivingControls object.
    gas->button = "Gas";
    auto* left = world->CreateObject("Left")->AddComponent<Kora_TouchButton>();
    left->button = "Left";
    Frame();

    PointerEvent finger;
    gas->OnPointerDown(finger);
    left->OnPointerDown(finger);
    EXPECT_TRUE(controls->IsTouchButtonDown(DrivingControls::TouchButton::Gas));
    EXPECT_TRUE(controls->IsTouchButtonDown(DrivingControls::TouchButton::Left));
    // Both buttons got the same pointer event, yet lifting Left must leave Gas pressed: the hold
    // is kept per button.
    left->OnPointerUp(finger);
    EXPECT_FALSE(controls->IsTouchButtonDown(DrivingControls::TouchButton::Left));
    EXPECT_TRUE(controls->IsTouchButtonDown(DrivingControls::TouchButton::Gas));

    // The pause menu hides the HUD while the gas is held: the car must not keep accelerating.
    gasObject->SetActive(false);
    // No frame runs between hiding the button and this check, so the control must be let go as
    // part of the deactivation and not in a later update.
    EXPECT_FALSE(controls->IsTouchButtonDown(DrivingControls::TouchButton::Gas));
    EXPECT_FALSE(gas->IsHeld());
}

TEST_F(HudWidgetsTest, PauseKeyTogglesThePauseMenuUntilThePlayIsOver) {
    StartPlay(GameType::freeRoamMode);
    KeyFeeder keys;
    // The feeder is a local that the world merely points to, so it has to be taken out again at
    // the end of the test. An ASSERT added in between would return early and skip that.
    world->AddSystem(&keys);
    SceneObject* options = world->CreateObject("OptionsMenu");
    options->SetActive(false);
    SceneObject* over = world->CreateObject("GameOverCanvas");
    over->SetActive(false);
    SceneObject* menuObject = world->CreateObject("Menu");
    auto* menu = menuObject->AddComponent<Kora_MenuHandlerGameplay>();
    menu->optionsMenu = options;
    menu->gameoverCanvas = over;
    menuObject->AddComponent<Kora_PauseKey>();
    Frame();
    // Down for one frame and up in the next, so a second press of the same key is a new press and
    // not a held one.
    auto press = [&](const char* key) {
        keys.pending = {{key, true}};
        Frame();
        keys.pending = {{key, false}};
        Frame();
    };

    press("Escape");
    EXPECT_TRUE(options->ActiveSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
    // The time scale is 0 while the menu is open, so the key has to be noticed in frames where
    // game time stands still.
    press("P");
    EXPECT_FALSE(options->ActiveSelf());
    EXPECT_GT(world->time.timeScale, 0);
    press("Space");  // not a pause key
    EXPECT_FALSE(options->ActiveSelf());

    // After the game over the clock stays frozen whatever is pressed.
    over->SetActive(true);
    world->time.timeScale = 0;
    // The same key opened the menu at the start of this test; the active game over canvas is what
    // must stop it now.
    press("Escape");
    EXPECT_FALSE(options->ActiveSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
    world->RemoveSystem(&keys);
}

}  // namespace
}  // namespace kora

// The gameplay HUD carrying the player's settings into a play of the shipped scenes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cameras/Kora_VehicleCamera.h"
#include "frontend/ControlsPrefs.h"
#include "frontend/InputHandOff.h"
#include "frontend/Kora_BatteryGauge.h"
#include "frontend/Kora_HudControls.h"
#include "frontend/Kora_Speedometer.h"
#include "frontend/Kora_TouchButton.h"
#include "frontend/Vibration.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/DrivingControls.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

// Checks how the player's input device, stored settings and play events show up in the gameplay
// HUD. This first test feeds an Input by hand to settle which device drives; the others load a
// shipped scene through Play, which must run before the fixture's hud and feeder pointers are
// used. They then change settings, input or the player's figures, let frames pass, and read the
// widgets, the car's controls or the vibration counter. Settings stored before Play test the start
// of a play, and those stored after it test that the HUD follows them live.
TEST(InputHandOff, TheDeviceUsedLastDrives) {
    Input in;
    InputHandOff h;
    EXPECT_EQ(h.Current(), InputHandOff::Device::Touch);
    // One input frame: start it, apply the changes, then update the hand-off once. Nothing is
    // released between calls, so keys pressed in earlier steps are still down in later ones.
    auto frame = [&](auto feed) {
        in.BeginFrame();
        feed();
        return h.Update(in);
    };
    EXPECT_EQ(frame([&] { in.SetKey("W", true); }), InputHandOff::Device::Keyboard);
    EXPECT_TRUE(h.Changed());
    EXPECT_EQ(frame([] {}), InputHandOff::Device::Keyboard);  // a held key keeps it, nothing changes
    EXPECT_FALSE(h.Changed());
    EXPECT_EQ(frame([&] { in.SetAxis("LeftX", 0.2f); }), InputHandOff::Device::Keyboard);  // a resting stick
    EXPECT_EQ(frame([&] { in.SetAxis("TriggerRight", 0.9f); }), InputHandOff::Device::Gamepad);
    // The trigger stays held: a key pressed meanwhile still hands over.
    EXPECT_EQ(frame([&] { in.SetKey("Left", true); }), InputHandOff::Device::Keyboard);
    // W and Left are still down here, yet a fresh press on the pad takes over: a new press counts
    // for more than a held key.
    EXPECT_EQ(frame([&] { in.SetKey("PadA", true); }), InputHandOff::Device::Gamepad);
    EXPECT_EQ(frame([&] {
                  in.SetTouches({{0, {100, 600}, Input::Touch::Phase::Began}});
              }),
              InputHandOff::Device::Touch);
    // The finger only rests now while W, Left and PadA are still held. None of them is newly
    // pressed, so touch keeps the lead.
    EXPECT_EQ(frame([&] {
                  in.SetTouches({{0, {100, 600}, Input::Touch::Phase::Stationary}});
              }),
              InputHandOff::Device::Touch);
    EXPECT_EQ(frame([&] {
                  in.SetKey("PadB", true);
                  in.SetMouseButton(0, true);
              }),
              InputHandOff::Device::Touch);  // touch wins a tie: the buttons show under the finger
}

// Keys, axes and the mouse button as the window sets them, at the start of the next frame.
struct InputFeeder : WorldSystem {
    std::vector<std::function<void(Input&)>> pending;
    // Callbacks run in the order they were queued and run once. A key or axis they set stays as it
    // is until a later callback changes it.
    void OnInput(World& w) override {
        for (auto& f : pending) f(w.input);
        pending.clear();
    }
};

class HudControlsTest : public ShippedContentTest {
protected:
    // The feeder and the screen size are in place before the scene loads, so the HUD is laid out
    // for that screen from its first frame.
    void Play(const char* scene = "HighwayNight", Vector2 screen = {1280, 720}) {
        feeder = &world->OwnSystem(std::make_unique<InputFeeder>());
        UiSystem::Install(*world).SetScreenSize(screen.x, screen.y);
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow(scene, &error)) << error;
        Frames(3);
        hud = world->FindComponent<Kora_HudControls>();
        ASSERT_NE(hud, nullptr);
    }
    // Finds a button by its control name, not by its object's name, and reads the rectangle afresh
    // at each call. An unknown name fails the test and gives an empty rectangle.
    UiRect ButtonRect(const char* name) {
        for (Kora_TouchButton* b : world->FindComponents<Kora_TouchButton>())
            if (b->button == name) return b->GetComponent<RectTransform>()->ScreenRect();
        ADD_FAILURE() << "no button " << name;
        return {};
    }
    void Feed(std::function<void(Input&)> f) { feeder->pending.push_back(std::move(f)); }
    Kora_HudControls* hud = nullptr;
    InputFeeder* feeder = nullptr;
};

TEST_F(HudControlsTest, TheStoredLayoutIsPlacedCorrectedForThisScreenAndOrientation) {
    TouchLayout l = TouchLayout::Default(false);
    // The values are x, y, width and height as fractions of the screen: the left edge is at 1536
    // of 1280 pixels, and the width is 12.8 pixels.
    l.boxes[TouchLayout::Gas] = {1.2f, 0.1f, 0.01f, 0.3f};  // off the screen and too thin
    StoredSettings::Current().SetText("TouchLayoutLandscape", l.Serialize());
    // Mirrored so that the portrait layout can be told from the landscape one by the side its
    // steering is on.
    TouchLayout mirrored = TouchLayout::Default(true).Mirrored();
    StoredSettings::Current().SetText("TouchLayoutPortrait", mirrored.Serialize());

    Play();
    const char* names[] = {"Left", "Right", "Gas", "Brake", "Nitro"};
    const UiRect gas = ButtonRect("Gas");
    // The correction brings the box back just far enough for its right edge to meet the screen's,
    // and the next check wants its width raised to the minimum.
    EXPECT_NEAR(gas.Right(), 1280, 0.5f);
    EXPECT_GE(gas.w, TouchLayout::MinSidePx(160) - 0.5f);
    for (const char* a : names) {
        const UiRect r = ButtonRect(a);
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.Right() <= 1280.5f && r.Bottom() <= 720.5f) << a;
        for (const char* b : names) {
            const UiRect s = ButtonRect(b);
            const bool overlap =
                r.x + 1 < s.Right() && s.x + 1 < r.Right() && r.y + 1 < s.Bottom() && s.y + 1 < r.Bottom();
            // Here a == b compares pointers, not text. That works because both loops walk the same
            // array, and it keeps a button from being tested against itself.
            EXPECT_TRUE(a == b || !overlap) << a << " on " << b;
        }
    }

    ASSERT_TRUE(hud->nitroBar);
    const UiRect bar = hud->nitroBar->ScreenRect(), nitro = ButtonRect("Nitro");
    EXPECT_NEAR(bar.Bottom() + 8, nitro.y, 0.5f);  // the nitro gauge rides just above its button
    EXPECT_NEAR(bar.w, nitro.w, 0.5f);

    UiSystem::Of(*world)->SetScreenSize(720, 1280);  // turned to portrait: that orientation's layout
    Frames(2);
    // 360 is the middle of the screen, now 720 wide.
    EXPECT_GT(ButtonRect("Left").x, 360);  // the mirrored one: steering on the right
    EXPECT_LT(ButtonRect("Gas").x, 360);
}

// A button the player dragged over the battery gauge, the speedometer or the pause button leaves
// them in sight: they move clear, the button stays where the player put it.
TEST_F(HudControlsTest, GaugesMoveClearOfButtonsPlacedOverThem) {
    // The order is battery, speedometer, pause button, and the indexes used below rely on it, as
    // they do on there being one of each.
    auto gauges = [&] {
        std::vector<UiRect> out;
        for (auto* g : world->FindComponents<Kora_BatteryGauge>())
            out.push_back(g->GetComponent<RectTransform>()->ScreenRect());
        for (auto* m : world->FindComponents<Kora_Speedometer>())
            out.push_back(m->GetComponent<RectTransform>()->ScreenRect());
        out.push_back(world->Find("GameplayCanvas/Pause")->GetComponent<RectTransform>()->ScreenRect());
        return out;
    };
    Play();
    const std::vector<UiRect> authored = gauges();
    ASSERT_EQ(authored.size(), 3u);
    const UiRect battery = authored[0], meter = authored[1], pause = authored[2];

    TouchLayout l = TouchLayout::Default(false);
    // Screen rectangles count y down from the top while layout boxes count it up from the bottom,
    // so the box's lower edge is flipped. A centre at (640, 100) gives x = 580 / 1280 = 0.453 and
    // y = 1 - 160 / 720 = 0.778.
    auto over = [](const UiRect& r) {  // a button box just over r's centre, in screen fractions
        return TouchLayout::Box{(r.x + r.w / 2 - 60) / 1280, 1 - (r.y + r.h / 2 + 60) / 720, 120.0f / 1280,
                                120.0f / 720};
    };
    l.boxes[TouchLayout::SteerLeft] = over(battery);
    l.boxes[TouchLayout::Nitro] = over(meter);
    l.boxes[TouchLayout::Gas] = over(pause);
    // Stored in the middle of a play: the HUD has to pick the new layout up by itself within two
    // frames.
    StoredSettings::Current().SetText("TouchLayoutLandscape", l.Serialize());
    Frames(2);
    const char* names[] = {"Left", "Right", "Gas", "Brake", "Nitro"};
    EXPECT_NEAR(ButtonRect("Left").x, battery.x + battery.w / 2 - 60, 1);
    for (const UiRect& g : gauges()) {
        EXPECT_TRUE(g.x >= -0.5f && g.y >= -0.5f && g.Right() <= 1280.5f && g.Bottom() <= 720.5f);
        for (const char* n : names) {
            const UiRect b = ButtonRect(n);
            // One pixel of slack on each comparison, so a gauge moved flush against a button does
            // not count as covered.
            EXPECT_FALSE(g.x + 1 < b.Right() && b.x + 1 < g.Right() && g.y + 1 < b.Bottom() &&
                         b.y + 1 < g.Bottom())
                << n << " covers a gauge";
        }
    }

    StoredSettings::Current().SetText("TouchLayoutLandscape", TouchLayout::Default(false).Serialize());
    Frames(2);
    // A gauge must come back to its authored place after having been moved, so its moves may not
    // add up from one layout to the next.
    const std::vector<UiRect> back = gauges();
    EXPECT_NEAR(back[0].x, battery.x, 0.5f);  // the usual layout: where they were made
    EXPECT_NEAR(back[1].y, meter.y, 0.5f);
    EXPECT_NEAR(back[2].y, pause.y, 0.5f);
}

TEST_F(HudControlsTest, TiltSettingsReachTheCarsControls) {
    ControlsPrefs::SetTiltNeutral(-0.25f);
    ControlsPrefs::SetTiltDeadZone(0.1f);
    ControlsPrefs::SetTiltSensitivity(1.5f);
    Play();
    auto* controls = world->FindComponent<DrivingControls>();
    ASSERT_NE(controls, nullptr);
    EXPECT_FLOAT_EQ(controls->tiltNeutral, -0.25f);
    EXPECT_FLOAT_EQ(controls->tiltDeadZone, 0.1f);
    EXPECT_FLOAT_EQ(controls->tiltSensitivity, 1.5f);
    EXPECT_EQ(controls->screenWidthPx, 1280);
    // Writes the raw stored number, going round ControlsPrefs and its setter, so it is the reading
    // side that has to limit the value to 3.
    StoredSettings::Current().SetInt("TiltSensitivity", 99999);  // edited by hand: brought back in range
    Frames(1);
    EXPECT_FLOAT_EQ(controls->tiltSensitivity, 3);
}

TEST_F(HudControlsTest, ButtonsFadeWhileKeysDriveAndComeBackAtTheNextTouch) {
    Play();
    Image* gas = nullptr;
    for (Kora_TouchButton* b : world->FindComponents<Kora_TouchButton>())
        if (b->button == "Gas") gas = b->GetComponent<Image>();
    ASSERT_NE(gas, nullptr);
    // Remembered before any fade, because the fade works on this same alpha and the button must
    // return to the authored value, not to full opacity.
    const float authored = gas->color.a;
    Text* prompt = hud->prompt.Get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text, hud->touchPrompt);

    Feed([](Input& in) { in.SetKey("Up", true); });
    // Long enough for the fade to finish: the alpha is expected to be exactly 0, not merely small.
    Frames(60);
    EXPECT_EQ(hud->CurrentDevice(), InputHandOff::Device::Keyboard);
    EXPECT_EQ(gas->color.a, 0);
    EXPECT_EQ(prompt->text, hud->keyboardPrompt);
    Feed([](Input& in) {
        in.SetKey("Up", false);
        in.SetAxis("LeftX", -1);
    });
    // Two frames are enough here because the prompt switches at once, whereas the buttons need
    // time to fade.
    Frames(2);
    EXPECT_EQ(prompt->text, hud->gamepadPrompt);

    Feed([](Input& in) {
        in.SetAxis("LeftX", 0);
        // The mouse button stands in for a finger, and the stick is centred in the same frame so
        // the pad has nothing left to say.
        in.SetMouseButton(0, true);
    });
    Frames(60);
    EXPECT_EQ(hud->CurrentDevice(), InputHandOff::Device::Touch);
    EXPECT_FLOAT_EQ(gas->color.a, authored);
}

TEST_F(HudControlsTest, PaletteTextSizeAndReducedMotionFollowTheSettingsLive) {
    Play();
    auto* gauge = world->FindComponent<Kora_BatteryGauge>();
    ASSERT_TRUE(gauge && gauge->fill && gauge->label);
    const float size = gauge->label->fontSize;
    EXPECT_EQ(gauge->fill->color, Color::Hex(0x4CD964));
    auto* cam = world->FindComponent<Kora_VehicleCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->reducedMotion);

    // Every HUD label that fits its box at the usual size: larger text must not push it out.
    auto spilling = [&] {
        // Collects the objects whose laid-out text is over half a pixel wider or taller than their
        // box, measured with the rectangle and scale of the current UI frame. Empty texts are left
        // out.
        std::vector<const SceneObject*> out;
        for (const UiNode& n : UiSystem::Of(*world)->Frame().nodes)
            if (Text* t = n.object->GetComponent<Text>(); t && !t->text.empty()) {
                const auto& laid = t->Layout(n.rect, n.pixelsPerUnit);
                if (laid.width > n.rect.w + 0.5f || laid.height > n.rect.h + 0.5f) out.push_back(n.object);
            }
        return out;
    };
    // Some labels may spill at the usual size already, so the list taken now is the yardstick:
    // larger text must yield the very same objects in the same order.
    const std::vector<const SceneObject*> spillingBefore = spilling();

    ControlsPrefs::SetFlag("HudPalette", true);
    ControlsPrefs::SetFlag("HudLargeText", true);
    ControlsPrefs::SetFlag("ReducedMotion", true);
    Frames(1);
    EXPECT_EQ(spilling(), spillingBefore);
    EXPECT_EQ(gauge->fill->color, Color::Hex(0x56B4E9));
    EXPECT_EQ(gauge->lowColor, Color::Hex(0xCC3311));
    EXPECT_FLOAT_EQ(gauge->label->fontSize, size * ControlsPrefs::kLargeTextScale);
    EXPECT_TRUE(cam->reducedMotion);

    ControlsPrefs::SetFlag("HudPalette", false);
    ControlsPrefs::SetFlag("HudLargeText", false);
    Frames(1);
    EXPECT_EQ(gauge->fill->color, Color::Hex(0x4CD964));
    // Back to the first size exactly, so the enlargement has to be worked out from the authored
    // size and not from the last one shown.
    EXPECT_FLOAT_EQ(gauge->label->fontSize, size);
}

TEST_F(HudControlsTest, PlayEventsBuzzOnlyWhileVibrationIsOn) {
    Play();
    Kora_PlayerHandler* player = Kora_GameplayHandler::Instance()->playerHandler.Get();
    ASSERT_NE(player, nullptr);
    player->SetEnabled(false);  // only what the test does happens to the play's figures
    Frames(1);
    // The frame before this lets the HUD take in the current figures; clearing the counts
    // afterwards leaves out any buzz from the start of the play.
    Vibration::ResetCounts();
    // Each case changes one figure directly, as play would. The changes are not undone, so later
    // cases run on top of earlier ones.
    struct Case {
        const char* what;
        void (*happen)(Kora_PlayerHandler&);
        Vibration::Pattern pattern;
    } cases[] = {
        {"near miss", [](Kora_PlayerHandler& p) { ++p.nearMisses; }, Vibration::Pattern::NearMiss},
        {"coin", [](Kora_PlayerHandler& p) { p.totalCoins += 25; }, Vibration::Pattern::Coin},
        {"battery low", [](Kora_PlayerHandler& p) { p.totalEnergy = 19; }, Vibration::Pattern::LowBattery},
    };
    int played = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.happen(*player);
        Frames(1);
        // Counts exactly one buzz per case: a second one, or a repeat of the previous case's
        // pattern, fails here or on the next line.
        EXPECT_EQ(Vibration::PlayedCount(), ++played);
        EXPECT_EQ(Vibration::LastPlayed(), c.pattern);
    }
    // Over-speed coins banked into the total are no pickup.
    player->overSpeedCoins = 0;
    Frames(1);
    player->overSpeedCoins = 40;
    Frames(1);
    // The total rises by 40 in the same frame as the over-speed figure falls from 40 to 0. The
    // coin case above raised the total with no such fall, and that is what made it a pickup.
    player->totalCoins += 40;
    player->overSpeedCoins = 0;
    Frames(1);
    EXPECT_EQ(Vibration::PlayedCount(), played);

    ControlsPrefs::SetVibrationOn(false);
    // The stored number is inverted: 1 means vibration is off.
    EXPECT_EQ(StoredSettings::Current().GetInt("vibration", 0), 1);  // the level games' way round
    // The same change that buzzed in the first case, so the silence can be put down to the
    // setting.
    ++player->nearMisses;
    Frames(1);
    EXPECT_EQ(Vibration::PlayedCount(), played);
}

}  // namespace
}  // namespace kora

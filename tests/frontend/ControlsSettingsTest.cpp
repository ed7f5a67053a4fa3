// The touch layout editor of the controls settings panel, worked with the mouse as a player would.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frontend/ControlsPrefs.h"
#include "frontend/Kora_ControlsSettings.h"
#include "frontend/TouchLayout.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

// Works the layout editor of the settings panel through simulated mouse input and checks what ends
// up in the stored settings. Open installs the UI at 1280 by 720, builds the panel from its prefab
// and sets the panel and feeder pointers the other helpers use, so it has to come first. A test
// queues input changes; the feeder applies them at the next frame and empties the queue. Results
// are read from the stored text and from the live panel.
struct MouseFeeder : WorldSystem {
    std::vector<std::function<void(Input&)>> pending;
    void OnInput(World& w) override {
        for (auto& f : pending) f(w.input);
        pending.clear();
    }
};

class ControlsSettingsTest : public ShippedContentTest {
protected:
    // A failed ASSERT in here ends Open alone, not the test that called it. The world owns the
    // feeder; the raw pointer is kept for queueing input.
    void Open() {
        feeder = &world->OwnSystem(std::make_unique<MouseFeeder>());
        UiSystem::Install(*world).SetScreenSize(1280, 720);
        std::string error;
        const SceneObject* prefab = PrefabLibrary::Get(Content::Dir(), settings, "ControlsSettings", &error);
        ASSERT_NE(prefab, nullptr) << error;
        panel = world->Instantiate(*prefab)->GetComponent<Kora_ControlsSettings>();
        ASSERT_NE(panel, nullptr);
        Frames(2);
    }
    UiRect Box(int i) { return panel->boxes[i]->ScreenRect(); }
    // Presses at `from`, slides to `to` over a few frames, lets go there.
    void Drag(Vector2 from, Vector2 to) {
        feeder->pending.push_back([=](Input& in) {
            // The position is set before the button goes down, so the press lands on the starting
            // point.
            in.SetMousePosition(from);
            in.SetMouseButton(0, true);
        });
        Frames(1);
        // One move per frame, because moves queued together would be applied in the same frame. A
        // drag in x from 100 to 180 passes 120, 140, 160 and then 180, so the last step is exactly
        // the target.
        for (int step = 1; step <= 4; ++step) {
            feeder->pending.push_back(
                [=](Input& in) { in.SetMousePosition(from + (to - from) * (step / 4.0f)); });
            Frames(1);
        }
        feeder->pending.push_back([](Input& in) { in.SetMouseButton(0, false); });
        Frames(2);
    }
    TouchLayout Stored() {
        // Text that is missing or does not parse fails the test without stopping it: the caller
        // goes on with a default-constructed layout.
        auto l = TouchLayout::Parse(StoredSettings::Current().GetText("TouchLayoutLandscape"));
        EXPECT_TRUE(l) << "no layout stored";
        return l.value_or(TouchLayout{});
    }

    Kora_ControlsSettings* panel = nullptr;
    MouseFeeder* feeder = nullptr;
};

TEST_F(ControlsSettingsTest, DraggingAButtonOntoAnotherStoresItClearOfItNotUnderIt) {
    Open();
    const TouchLayout before = panel->EditedLayout();
    const UiRect gas = Box(TouchLayout::Gas), brake = Box(TouchLayout::Brake);
    // Grabs Gas 30% in from its top left, clear of the bottom right corner that resizes, and drops
    // it at the same height 30% into Brake's width. With equal widths, an unhindered drop would
    // put Gas's left edge on Brake's.
    Drag({gas.x + gas.w * 0.3f, gas.y + gas.h * 0.3f}, {brake.x + brake.w * 0.3f, gas.y + gas.h * 0.3f});
    const TouchLayout stored = Stored();
    EXPECT_TRUE(stored.Fits(panel->EditedScreen())) << stored.Serialize();
    EXPECT_EQ(stored.Serialize(), panel->EditedLayout().Serialize());
    EXPECT_NEAR(stored.boxes[TouchLayout::Brake].x, before.boxes[TouchLayout::Brake].x, 1e-4f);  // stays put
    EXPECT_NE(stored.boxes[TouchLayout::Gas].x, before.boxes[TouchLayout::Gas].x);
    const UiRect g = Box(TouchLayout::Gas), b = Box(TouchLayout::Brake);  // what the player sees agrees
    // Two boxes overlap when all four comparisons hold; the half pixel lets boxes share an edge
    // despite rounding.
    EXPECT_FALSE(g.x + 0.5f < b.Right() && b.x + 0.5f < g.Right() && g.y + 0.5f < b.Bottom() &&
                 b.y + 0.5f < g.Bottom());
}

TEST_F(ControlsSettingsTest, TheCornerResizesMirrorSwapsSidesAndResetRestores) {
    Open();
    const TouchLayout before = panel->EditedLayout();
    const UiRect steer = Box(TouchLayout::SteerRight);
    // If the editor area were 640 wide the scale would be 0.5, and a drag of 20 editor pixels
    // would mean 40 screen pixels.
    const float editorScale = panel->editorArea->ScreenRect().w / 1280;  // editor pixels per screen pixel
    Drag({steer.Right() - 3, steer.Bottom() - 3}, {steer.Right() - 3 + 20, steer.Bottom() - 3});
    const TouchLayout grown = Stored();
    // Layout boxes are stored as fractions of the screen, so the width gained is multiplied by
    // 1280 before it is compared in pixels.
    EXPECT_NEAR((grown.boxes[TouchLayout::SteerRight].w - before.boxes[TouchLayout::SteerRight].w) * 1280,
                20 / editorScale, 1);
    EXPECT_NEAR(grown.boxes[TouchLayout::SteerRight].x, before.boxes[TouchLayout::SteerRight].x, 1e-4f);

    panel->MirrorLayout();
    EXPECT_GT(Stored().boxes[TouchLayout::SteerLeft].x, 0.5f);
    panel->ResetLayout();
    EXPECT_EQ(Stored().Serialize(),
              TouchLayout::Corrected(TouchLayout::Default(false), panel->EditedScreen()).Serialize());
    panel->SwitchOrientation();
    EXPECT_TRUE(panel->EditingPortrait());
    panel->ResetLayout();
    EXPECT_FALSE(StoredSettings::Current().GetText("TouchLayoutPortrait").empty());
}

// With the mouse standing in for the tilt, the pointer is on CALIBRATE when it is clicked: the
// place it is moved to afterwards is the one that must become straight ahead.
TEST_F(ControlsSettingsTest, MouseCalibrationTakesWhereThePointerGoesAfterTheClick) {
    Open();
    const UiRect button =
        world->Find("ControlsSettings/Panel/Calibrate")->GetComponent<RectTransform>()->ScreenRect();
    feeder->pending.push_back([=](Input& in) {
        in.SetMousePosition({button.x + button.w / 2, button.y + 4});
    });
    Frames(1);
    // Called directly instead of clicked; the pointer was moved onto the button a frame earlier to
    // stand where a click would leave it.
    panel->Calibrate();
    feeder->pending.push_back([](Input& in) { in.SetMousePosition({640 + 96, 360}); });  // a fifth right
    Frames(30);
    EXPECT_FLOAT_EQ(ControlsPrefs::TiltNeutral(), 0) << "taken while the pointer was still on the button";
    Frames(120);
    // The pointer is 96 pixels right of the centre at 640, and 60% of the half width is 384, so
    // the neutral becomes 96 / 384 = 0.25.
    EXPECT_NEAR(ControlsPrefs::TiltNeutral(), 96 / (640 * 0.6f), 1e-3f);
}

}  // namespace
}  // namespace kora

#pragma once
// The gameplay HUD's side of the player's control and accessibility settings, one per gameplay
// scene (on an object under the HUD canvas):
// - places the on-screen driving buttons where the stored layout for this orientation puts them,
//   corrected for this screen (every button at least 14 mm at the display's density);
// - gives the car's DrivingControls the calibrated tilt, dead zone and sensitivity;
// - hands the controls to the device in use: the on-screen buttons fade out while a keyboard or a
//   gamepad drives and come back with the next touch; the prompt line names that device's controls;
// - buzzes on a near miss, a coin, a crash and the low-battery warning (when vibration is on);
// - recolours the HUD in the colour-blind-safe palette, enlarges its text, and keeps the chase
//   camera from rolling and shaking, when the player chose so.
// Settings changed while it runs take effect in the next frame.

#include <string>
#include <vector>

#include "frontend/HudPalette.h"
#include "frontend/InputHandOff.h"
#include "frontend/TouchLayout.h"
#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Canvas;
class DrivingControls;
class Kora_VehicleCamera;
class Graphic;
class Kora_TouchButton;
class RectTransform;
class Text;

class Kora_HudControls final : public Component {
public:
    Handle<Canvas> canvas;           // the HUD; empty: the nearest Canvas above this object
    Handle<Text> prompt;             // the line that names the controls; optional
    Handle<RectTransform> nitroBar;  // kept just above the nitro button, as wide; optional
    // Moved clear of the driving buttons like the battery gauge and speedometer (found by
    // themselves): what a custom layout must not hide, such as the pause button.
    std::vector<Handle<RectTransform>> keepClear;
    std::string touchPrompt = "Steer with the arrows, hold GAS to go";
    std::string keyboardPrompt = "Arrows or WASD to drive, Shift for nitro, Space to drift";
    std::string gamepadPrompt = "Left stick to steer, RT gas, LT brake";
    float promptSeconds = 5;       // real seconds the prompt shows at start and on a hand-off
    float fadeSeconds = 0.4f;      // real seconds for the on-screen buttons to fade
    float lowBatteryPercent = 20;  // the warning buzz when the battery falls below this

    static void Fields(FieldVisitor& f, Kora_HudControls& c);

    void OnStart() override;
    void OnFrame() override;

    InputHandOff::Device CurrentDevice() const { return handOff_.Current(); }
    float ButtonsAlpha() const { return buttonsAlpha_; }
    // The layout applied last, and the screen it was corrected for.
    const TouchLayout& AppliedLayout() const { return applied_; }
    const TouchLayout::Screen& AppliedScreen() const { return appliedScreen_; }

private:
    struct ButtonPart {
        Handle<Graphic> graphic;
        float authoredAlpha;
        float authoredOutlineAlpha;  // a Text's outline fades with it
    };
    struct Button {
        Handle<RectTransform> rect;
        std::vector<ButtonPart> parts;
    };
    // A gauge a custom layout could cover (battery, speedometer): moved clear of the buttons.
    struct Widget {
        Handle<RectTransform> rect;
        Vector3 offset;  // added to its own position to clear the buttons
        Vector3 leftAt;  // its position after that: anything else means it was placed again
    };
    struct Label {
        Handle<Text> text;
        float authoredSize;
        float authoredMinSize;
        bool authoredBestFit;
    };

    void FindTargets();
    void ApplyLayout();
    void KeepWidgetsClear();  // every frame: the gauges may place themselves
    void ApplyTilt();
    void ApplyHandOff();
    void ApplyPalette(HudPalette::Kind kind);
    void ApplyTextSize(bool large);
    void ApplyReducedMotion(bool reduced);
    void WatchPlay();
    void Buzz(int pattern);
    Routine PlayRest(int pattern);

    static constexpr float kFindSeconds = 0.5f;  // how often to look again for cars' controls and cameras

    Button buttons_[TouchLayout::Count];
    std::vector<Handle<DrivingControls>> controls_;
    std::vector<Handle<Kora_VehicleCamera>> cameras_;
    float findTimer_ = 0;
    std::vector<Label> labels_;
    std::vector<Widget> widgets_;
    InputHandOff handOff_;
    float buttonsAlpha_ = 1;
    float promptLeft_ = 0;
    TouchLayout applied_;
    TouchLayout::Screen appliedScreen_{0, 0, 0};
    std::string appliedText_;
    int palette_ = -1, largeText_ = -1;
    // What the play showed last frame, to notice what changed.
    bool watching_ = false;
    int nearMisses_ = 0, coins_ = 0, overSpeedCoins_ = 0, endReason_ = 0;
    float energy_ = 100;
};

}  // namespace kora

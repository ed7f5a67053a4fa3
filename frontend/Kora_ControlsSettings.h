#pragma once
// The "CONTROLS" settings panel: tilt calibration with a live needle, dead zone and sensitivity,
// the touch layout editor (drag a button to move it, drag its lower-right corner to resize it;
// left-handed mirror; reset; landscape and portrait edited apart), vibration, and the HUD's
// accessibility choices (colour-blind-safe palette, larger text, reduced motion). Every change is
// stored at once (see ControlsPrefs) and read by the gameplay HUD's Kora_HudControls.

#include <string>
#include <vector>

#include "frontend/TouchLayout.h"
#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class RectTransform;
class Slider;
class Text;

class Kora_ControlsSettings final : public Component {
public:
    // The panel: two columns side by side on a landscape screen; on a portrait one the right
    // column goes below the left, and the panel is scaled to fit the screen either way.
    Handle<RectTransform> panel;
    float columnOffset = 300;        // canvas units from the centre to each column's centre
    float portraitDrop = 560;        // how far down the right column moves on a portrait screen
    float portraitEditorRoom = 420;  // the editor's height on a portrait screen, where it has room
    // Tilt
    Handle<Text> tiltHelp;  // says mouseTiltHelp instead on a device without a tilt sensor
    std::string mouseTiltHelp = "Press CALIBRATE, then rest the mouse where you steer straight";
    float mouseCalibrateSeconds = 2;  // the mouse is on the button when it is pressed: give it time back
    Handle<RectTransform> needle;     // moved along its parent's width: the steering now
    Handle<RectTransform> rawMarker;  // the same for the raw attitude (before calibration)
    Handle<Text> tiltLabel;           // "Straight ahead", "Left 40%", ...
    Handle<Slider> deadZoneSlider;    // 0..0.5
    Handle<Text> deadZoneLabel;
    Handle<Slider> sensitivitySlider;  // 0.25..3
    Handle<Text> sensitivityLabel;
    // Layout editor
    Handle<RectTransform> editorArea;          // stands for the whole screen
    std::vector<Handle<RectTransform>> boxes;  // steer left, steer right, gas, brake, nitro
    Handle<Text> orientationLabel;
    Handle<Text> layoutNote;  // says when a layout was corrected
    // Switches
    Handle<Text> vibrationLabel;
    Handle<Text> paletteLabel;
    Handle<Text> largeTextLabel;
    Handle<Text> reducedMotionLabel;

    static void Fields(FieldVisitor& f, Kora_ControlsSettings& c);

    void OnEnabled() override;
    void OnFrame() override;
    void OnAfterFrame() override;  // Escape or the gamepad's B closes the panel, as its BACK does

    // --- bound to the panel's buttons and sliders ---
    void Calibrate();  // the attitude held now steers straight (with the mouse: after a count-down)
    void SetDeadZone(float fraction);
    void SetSensitivity(float factor);
    void MirrorLayout();
    void ResetLayout();
    void SwitchOrientation();  // edit the other orientation's layout
    void ToggleVibration();
    void TogglePalette();
    void ToggleLargeText();
    void ToggleReducedMotion();

    // --- the editor's boxes (Kora_LayoutHandle) ---
    void BeginDrag(int button, Vector2 pointerPx);
    void Drag(int button, Vector2 pointerPx);
    void EndDrag(int button);

    const TouchLayout& EditedLayout() const { return layout_; }
    bool EditingPortrait() const { return portrait_; }
    // The screen the edited orientation is corrected for: this display, turned if need be.
    TouchLayout::Screen EditedScreen() const;

private:
    void LoadLayout();
    void ShowLayout();
    void Store(int yielding);
    void RefreshLabels();
    void FitToScreen();

    TouchLayout layout_;
    TouchLayout dragStart_;
    bool portrait_ = false;
    float calibrateIn_ = 0;  // seconds until the mouse's place is taken, while counting down
    float editorTopY_ = 0;   // where FitToScreen put the editor's top edge
    int dragging_ = -1;
    bool resizing_ = false;
    Vector2 pressPx_;
    struct Placed {
        Handle<RectTransform> rect;
        Vector3 authored;
    };
    std::vector<Placed> placed_;  // the panel's children as authored (landscape)
    Vector3 authoredPanelSize_;
    int arrangedPortrait_ = -1;
};

}  // namespace kora

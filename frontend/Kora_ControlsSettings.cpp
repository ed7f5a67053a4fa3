/*
 * Runs a settings panel whose controls write to ControlsPrefs and whose labels are rebuilt from
 * it. Each frame fits the panel to the screen, then reads the tilt and places the two markers.
 * Layout edits work on layout_: BeginDrag takes a snapshot, Drag recomputes from it, and EndDrag
 * corrects and stores the result. portrait_ is the orientation being edited, while
 * arrangedPortrait_ is the one the panel itself is arranged for, and the two can differ.
 */
#include "frontend/Kora_ControlsSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/ControlsPrefs.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/DrivingControls.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ControlsSettings);
KORA_UI_ACTION(Kora_ControlsSettings, Calibrate);
KORA_UI_ACTION(Kora_ControlsSettings, SetDeadZone);
KORA_UI_ACTION(Kora_ControlsSettings, SetSensitivity);
KORA_UI_ACTION(Kora_ControlsSettings, MirrorLayout);
KORA_UI_ACTION(Kora_ControlsSettings, ResetLayout);
KORA_UI_ACTION(Kora_ControlsSettings, SwitchOrientation);
KORA_UI_ACTION(Kora_ControlsSettings, ToggleVibration);
KORA_UI_ACTION(Kora_ControlsSettings, TogglePalette);
KORA_UI_ACTION(Kora_ControlsSettings, ToggleLargeText);
KORA_UI_ACTION(Kora_ControlsSettings, ToggleReducedMotion);

namespace {
constexpr float kPreviewLong = 480, kPreviewShort = 270;  // canvas units of the editor's screen
constexpr float kResizeCorner = 2.0f / 3;                 // of a box, from its top-left

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

// Writes only on a difference, so it can be called every frame without touching unchanged text.
void SetLabel(const Handle<Text>& label, const std::string& text) {
    if (Text* t = label.Get(); t && t->text != text) t->text = text;
}
}  // namespace

void Kora_ControlsSettings::Fields(FieldVisitor& f, Kora_ControlsSettings& c) {
    f("panel", c.panel);
    f("columnOffset", c.columnOffset);
    f("portraitDrop", c.portraitDrop);
    f("portraitEditorRoom", c.portraitEditorRoom);
    f("tiltHelp", c.tiltHelp);
    f("mouseTiltHelp", c.mouseTiltHelp);
    f("mouseCalibrateSeconds", c.mouseCalibrateSeconds);
    f("needle", c.needle);
    f("rawMarker", c.rawMarker);
    f("tiltLabel", c.tiltLabel);
    f("deadZoneSlider", c.deadZoneSlider);
    f("deadZoneLabel", c.deadZoneLabel);
    f("sensitivitySlider", c.sensitivitySlider);
    f("sensitivityLabel", c.sensitivityLabel);
    f("editorArea", c.editorArea);
    f("boxes", c.boxes);
    f("orientationLabel", c.orientationLabel);
    f("layoutNote", c.layoutNote);
    f("vibrationLabel", c.vibrationLabel);
    f("paletteLabel", c.paletteLabel);
    f("largeTextLabel", c.largeTextLabel);
    f("reducedMotionLabel", c.reducedMotionLabel);
}

void Kora_ControlsSettings::OnEnabled() {
    // Each opening starts with the display's own orientation and drops a calibration count-down
    // left from before. This has to precede LoadLayout, which picks the layout by portrait_.
    portrait_ = Device::ScreenHeight() > Device::ScreenWidth();
    calibrateIn_ = 0;
    if (!GetWorld().input.HasAccelerometer()) SetLabel(tiltHelp, mouseTiltHelp);
    // Set without notifying, so that filling in the sliders does not come back as a change by the
    // player.
    if (Slider* s = deadZoneSlider.Get()) s->SetValueWithoutNotify(ControlsPrefs::TiltDeadZone());
    if (Slider* s = sensitivitySlider.Get()) s->SetValueWithoutNotify(ControlsPrefs::TiltSensitivity());
    LoadLayout();
    RefreshLabels();
}

// After every OnFrame, so the menu's own Escape (which leaves the keys to this open panel) sees
// the panel still open in this frame and does not step back a second time.
void Kora_ControlsSettings::OnAfterFrame() {
    const Input& input = GetWorld().input;
    if (input.GetKeyDown("Escape") || input.GetKeyDown("PadB")) Owner().SetActive(false);
}

void Kora_ControlsSettings::OnFrame() {
    FitToScreen();
    const Input& input = GetWorld().input;
    const float raw = DrivingControls::RawTilt(input, static_cast<float>(Device::ScreenWidth()));
    if (calibrateIn_ > 0) {
        // Unscaled time keeps the count-down running while the game is frozen.
        calibrateIn_ -= Time().unscaledDeltaTime;
        // The neutral position is the reading of the frame in which the time runs out. Storing it
        // before ShapeTilt lets the needle use it in this same frame.
        if (calibrateIn_ <= 0) ControlsPrefs::SetTiltNeutral(raw);
    }
    const float steer = DrivingControls::ShapeTilt(
        raw, ControlsPrefs::TiltNeutral(), ControlsPrefs::TiltDeadZone(), ControlsPrefs::TiltSensitivity());
    auto place = [](const Handle<RectTransform>& h, float value) {
        if (RectTransform* r = h.Get()) {
            // Maps -1..1 to 0..1 of the parent's width: a value of -0.4 gives 0.3. Both anchors
            // get the same x, so the marker moves without stretching.
            const float x = 0.5f + 0.5f * Mathf::Clamp(value, -1.0f, 1.0f);
            r->anchorMin.x = r->anchorMax.x = x;
        }
    };
    place(needle, steer);
    place(rawMarker, raw);
    char buf[48];
    // Rounding up makes 1.2 seconds read 2 and the last fraction read 1, so the count never shows
    // 0.
    if (calibrateIn_ > 0)
        std::snprintf(buf, sizeof buf, "STRAIGHT AHEAD IN %d", static_cast<int>(std::ceil(calibrateIn_)));
    else if (steer == 0)
        std::snprintf(buf, sizeof buf, "STRAIGHT AHEAD");
    else
        std::snprintf(buf, sizeof buf, "%s %d%%", steer < 0 ? "LEFT" : "RIGHT",
                      static_cast<int>(std::lround(std::fabs(steer) * 100)));
    SetLabel(tiltLabel, buf);
}

void Kora_ControlsSettings::FitToScreen() {
    RectTransform* box = panel.Get();
    Canvas* canvas = GetComponent<Canvas>();
    if (!box || !canvas) return;
    // Recorded once, before anything is moved. Every later arrangement starts from these
    // positions, so turning the screen back and forth does not add up offsets.
    if (placed_.empty()) {
        authoredPanelSize_ = box->sizeDelta;
        for (size_t i = 0; i < box->Owner().ChildCount(); ++i)
            if (auto* r = box->Owner().Child(i)->GetComponent<RectTransform>())
                placed_.push_back({Handle<RectTransform>(r), r->anchoredPosition});
    }
    const float w = static_cast<float>(Device::ScreenWidth()), h = static_cast<float>(Device::ScreenHeight());
    const bool portrait = h > w;
    // Children are rearranged only when the orientation flips; the initial -1 matches neither,
    // which forces the first pass. The scale further down is recomputed every frame and so follows
    // other size changes.
    if (static_cast<int>(portrait) != arrangedPortrait_) {
        arrangedPortrait_ = portrait ? 1 : 0;
        // If the editor is not among the recorded children, this very low value stays and nothing
        // counts as below it.
        float editorBottom = -1e9f;
        for (const Placed& p : placed_)
            if (p.rect.Get() == editorArea.Get()) editorBottom = p.authored.y - kPreviewShort;
        // With the default 420 the editor gains 150 units; a setting under 270 adds nothing.
        const float extraRoom = std::max(0.0f, portraitEditorRoom - kPreviewShort);
        for (Placed& p : placed_) {
            RectTransform* r = p.rect.Get();
            if (!r) continue;
            Vector3 at = p.authored;
            const bool belowEditor = at.y < editorBottom && at.x > -1;  // the right column and BACK
            // The authored x tells the columns apart, with one unit of tolerance around the
            // centre. By default a right-column child at (300, 100) goes to (0, -460), and to (0,
            // -610) if it is also below the editor.
            if (portrait) {
                if (at.x < -1)
                    at.x += columnOffset;  // left column to the centre
                else if (at.x > 1)
                    at.x -= columnOffset, at.y -= portraitDrop;  // right column below it
                else if (at.y < -authoredPanelSize_.y * 0.5f)
                    at.y -= portraitDrop;  // BACK stays last
                // A taller editor, so a portrait layout is not edited on a postage stamp.
                if (belowEditor) at.y -= extraRoom;
            }
            r->anchoredPosition = at;
            // ShowLayout positions the editor from this value, so it must be set before the call
            // below.
            if (r == editorArea.Get()) editorTopY_ = at.y;
        }
        // One column needs about half the width. With the defaults the height grows by 560 + 150 =
        // 710 units.
        box->sizeDelta = portrait ? Vector3{authoredPanelSize_.x * 0.5f + 40,
                                            authoredPanelSize_.y + portraitDrop + extraRoom, 0}
                                  : authoredPanelSize_;
        ShowLayout();
    }
    // Pixels per canvas unit: the whole panel on screen with a small margin, whatever its shape.
    const float margin = 0.96f;
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    // The tighter side decides: ratios of 1.5 and 1.2 give 1.2 * 0.96 = 1.152. The lower limit
    // keeps the scale above zero on a tiny window.
    canvas->scaleFactor = std::max(0.1f, std::min(w / box->sizeDelta.x, h / box->sizeDelta.y) * margin);
}

// Pressing again during a count-down starts it afresh. With mouseCalibrateSeconds at 0 the mouse's
// place is taken at once.
void Kora_ControlsSettings::Calibrate() {
    const Input& input = GetWorld().input;
    // Without a tilt sensor the mouse stands in for it, and it is on the button right now: taking
    // its place at once would make the button's spot straight ahead. Count down instead while the
    // player moves it to where they want straight ahead to be.
    if (!input.HasAccelerometer() && mouseCalibrateSeconds > 0) {
        calibrateIn_ = mouseCalibrateSeconds;
        return;
    }
    ControlsPrefs::SetTiltNeutral(DrivingControls::RawTilt(input, static_cast<float>(Device::ScreenWidth())));
    RefreshLabels();
}

void Kora_ControlsSettings::SetDeadZone(float fraction) {
    ControlsPrefs::SetTiltDeadZone(fraction);
    // The label is rebuilt from the stored preference, not from the argument.
    RefreshLabels();
}

void Kora_ControlsSettings::SetSensitivity(float factor) {
    ControlsPrefs::SetTiltSensitivity(factor);
    RefreshLabels();
}

// Sorts the display's sides by length, then assigns them by portrait_: on a 1920x1080 display the
// portrait layout is edited for 1080x1920. The minimum button size comes from the display's
// density and is the same both ways.
TouchLayout::Screen Kora_ControlsSettings::EditedScreen() const {
    const float w = static_cast<float>(Device::ScreenWidth()), h = static_cast<float>(Device::ScreenHeight());
    const float longSide = std::max(w, h), shortSide = std::min(w, h);
    return {portrait_ ? shortSide : longSide, portrait_ ? longSide : shortSide,
            TouchLayout::MinSidePx(Device::DisplayDpi())};
}

void Kora_ControlsSettings::MirrorLayout() {
    layout_ = layout_.Mirrored();
    // -1 names no button, since none was dragged.
    Store(-1);
}

void Kora_ControlsSettings::ResetLayout() {
    layout_ = TouchLayout::Default(portrait_);
    Store(-1);
}

void Kora_ControlsSettings::SwitchOrientation() {
    // Flipped first, because LoadLayout asks EditedScreen which layout to fetch. Nothing needs
    // saving here, as finished edits are already stored.
    portrait_ = !portrait_;
    LoadLayout();
    RefreshLabels();
}

void Kora_ControlsSettings::ToggleVibration() {
    ControlsPrefs::SetVibrationOn(!ControlsPrefs::VibrationOn());
    RefreshLabels();
}

void Kora_ControlsSettings::TogglePalette() {
    const bool safe = ControlsPrefs::Palette() == HudPalette::Kind::ColourBlindSafe;
    ControlsPrefs::SetFlag(ControlsPrefs::kPalette, !safe);
    RefreshLabels();
}

void Kora_ControlsSettings::ToggleLargeText() {
    ControlsPrefs::SetFlag(ControlsPrefs::kLargeText, !ControlsPrefs::LargeText());
    RefreshLabels();
}

void Kora_ControlsSettings::ToggleReducedMotion() {
    ControlsPrefs::SetFlag(ControlsPrefs::kReducedMotion, !ControlsPrefs::ReducedMotion());
    RefreshLabels();
}

// Records where the drag starts and decides once, at the press, whether it moves or resizes, so
// the mode cannot change halfway.
void Kora_ControlsSettings::BeginDrag(int button, Vector2 pointerPx) {
    if (button < 0 || button >= TouchLayout::Count) return;
    dragging_ = button;
    dragStart_ = layout_;
    pressPx_ = pointerPx;
    resizing_ = false;
    if (button < static_cast<int>(boxes.size()))
        if (RectTransform* r = boxes[button].Get()) {
            const UiRect box = r->ScreenRect();
            // Both tests must pass: on a box 90 px wide starting at x = 100 the resize zone begins
            // at x = 160, and likewise down its height.
            resizing_ =
                pointerPx.x >= box.x + box.w * kResizeCorner && pointerPx.y >= box.y + box.h * kResizeCorner;
        }
}

void Kora_ControlsSettings::Drag(int button, Vector2 pointerPx) {
    if (button != dragging_) return;
    const RectTransform* area = editorArea.Get();
    // An area under one pixel would make the divisions below meaningless.
    if (!area || area->ScreenRect().w < 1 || area->ScreenRect().h < 1) return;
    const float dx = (pointerPx.x - pressPx_.x) / area->ScreenRect().w;
    const float dyUp = -(pointerPx.y - pressPx_.y) / area->ScreenRect().h;  // pointer y runs down
    // Starting from the snapshot with the whole pointer travel keeps corrections from piling up
    // between events, and lets the box come back when the pointer does.
    TouchLayout moved = dragStart_;
    TouchLayout::Box& b = moved.boxes[button];
    if (resizing_) {
        // The lower-right corner follows the pointer; the top-left corner stays.
        const float top = b.y + b.h;
        // With y 0.2, height 0.3 and the pointer 0.1 lower, the height becomes 0.4 and y 0.1, so
        // the top stays at 0.5. The limit at 0 stops a box from turning inside out.
        b.w = std::max(0.0f, b.w + dx);
        b.h = std::max(0.0f, b.h - dyUp);
        b.y = top - b.h;
    } else {
        b.x += dx;
        b.y += dyUp;
    }
    // Corrected on every move, so the preview shows the adjusted layout; storing waits for
    // EndDrag.
    layout_ = TouchLayout::Corrected(moved, EditedScreen(), button);
    ShowLayout();
}

void Kora_ControlsSettings::EndDrag(int button) {
    if (button != dragging_) return;
    // Cleared before storing, so a repeated end for the same button is ignored.
    dragging_ = -1;
    Store(button);
}

void Kora_ControlsSettings::LoadLayout() {
    layout_ = ControlsPrefs::Layout(EditedScreen());
    SetLabel(layoutNote, "");
    ShowLayout();
}

// Corrects layout_ against the edited screen and keeps the corrected version in both the editor
// and the preferences, so what is shown is what was stored. The note gets its prefix when the
// correction reports a change.
void Kora_ControlsSettings::Store(int yielding) {
    const TouchLayout::Screen screen = EditedScreen();
    bool changed = false;
    layout_ = TouchLayout::Corrected(layout_, screen, yielding, &changed);
    ControlsPrefs::StoreLayout(layout_, screen);
    char note[96];
    std::snprintf(note, sizeof note, "Buttons keep at least 14 mm (%d px) and never overlap",
                  static_cast<int>(std::lround(screen.minSidePx)));
    SetLabel(layoutNote, changed ? std::string("Moved to fit: ") + note : note);
    ShowLayout();
}

// Sizes the editor area to the edited orientation and places the boxes in it. A portrait layout on
// a portrait panel gets 420 units of height by default and 420 * 270 / 480 = 236.25 of width; a
// landscape one is 480 by 270 on either panel.
void Kora_ControlsSettings::ShowLayout() {
    RectTransform* area = editorArea.Get();
    if (!area) return;
    // The room the editor has: taller on a portrait screen (see FitToScreen).
    const float room = arrangedPortrait_ == 1 ? std::max(kPreviewShort, portraitEditorRoom) : kPreviewShort;
    const float h = portrait_ ? room : kPreviewShort;
    const float w = portrait_ ? h * kPreviewShort / kPreviewLong : kPreviewLong;
    area->sizeDelta = {w, h, 0};
    // Centres a lower preview in the taller room: 270 units in 420 leave 150, so the top moves
    // down by 75. Counting from editorTopY_ keeps repeated calls from drifting.
    if (arrangedPortrait_ == 1) area->anchoredPosition.y = editorTopY_ - (room - h) * 0.5f;
    for (int i = 0; i < TouchLayout::Count && i < static_cast<int>(boxes.size()); ++i) {
        RectTransform* r = boxes[i].Get();
        if (!r) continue;
        const TouchLayout::Box& b = layout_.boxes[i];
        // Layout fractions count from the lower-left corner with y upwards, so anchors and pivot
        // go there. An x of 0.1 in a 480-unit area is then simply 48.
        r->anchorMin = r->anchorMax = r->pivot = {0, 0, 0};
        r->anchoredPosition = {b.x * w, b.y * h, 0};
        r->sizeDelta = {b.w * w, b.h * h, 0};
    }
}

// Rebuilds the whole set from the preferences and portrait_, so each setter can call it without
// knowing which label it affects.
void Kora_ControlsSettings::RefreshLabels() {
    char buf[64];
    // Rounded to the nearest, so a product just under 29 reads 29% and not 28%.
    std::snprintf(buf, sizeof buf, "DEAD ZONE %d%%",
                  static_cast<int>(std::lround(ControlsPrefs::TiltDeadZone() * 100)));
    SetLabel(deadZoneLabel, buf);
    std::snprintf(buf, sizeof buf, "SENSITIVITY %.2fx", ControlsPrefs::TiltSensitivity());
    SetLabel(sensitivityLabel, buf);
    SetLabel(orientationLabel, portrait_ ? "EDITING: PORTRAIT" : "EDITING: LANDSCAPE");
    SetLabel(vibrationLabel, std::string("VIBRATION: ") + OnOff(ControlsPrefs::VibrationOn()));
    SetLabel(paletteLabel, std::string("COLOUR-BLIND PALETTE: ") +
                               OnOff(ControlsPrefs::Palette() == HudPalette::Kind::ColourBlindSafe));
    SetLabel(largeTextLabel, std::string("LARGER TEXT: ") + OnOff(ControlsPrefs::LargeText()));
    SetLabel(reducedMotionLabel, std::string("REDUCED MOTION: ") + OnOff(ControlsPrefs::ReducedMotion()));
}

}  // namespace kora

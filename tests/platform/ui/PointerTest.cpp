#include "UiFixture.h"
#include "UiProbe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

using namespace kora;
using namespace kora::test;

namespace {
// A 200x80 button in the middle of a 1280x720 canvas (so at 540..740 x 320..400), a probe, and a
// panel the button can hide.
std::string ButtonScene(const std::string& onClick) {
    return R"([{"name": "Handler", "components": [{"type": "UiProbe"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [10, 10, 0]}]},
        {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [200, 80, 0]}, {"type": "Image"},
          {"type": "Button", "onClick": )" +
           onClick + R"(}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Go"}]}]}
      ]}])";
}
const Vector2 kCentre{640, 360};
const Vector2 kOff{640, 500};
}  // namespace

class Pointer : public UiFixture {
protected:
    UiProbe& Probe() { return *world->Find("Handler")->GetComponent<UiProbe>(); }
    Button& Go() { return *world->Find("Ui/Go")->GetComponent<Button>(); }
};

TEST_F(Pointer, AClickCallsTheBoundOperationsWithTheirArguments) {
    struct Case {
        const char* method;
        const char* argument;
    } cases[] = {{"Count", ""}, {"TakeInt", "7"}, {"TakeFloat", "0.25"}, {"TakeBool", "true"}, {"TakeText", "hello"}};
    std::string calls = "[";
    for (const Case& c : cases)
        calls += std::string(calls.size() > 1 ? "," : "") + R"({"target": "Handler", "component": "UiProbe", "method": ")" +
                 c.method + R"(", "argument": ")" + c.argument + R"("})";
    calls += R"(, {"target": "Ui/Panel", "component": "SceneObject", "method": "SetActive", "argument": "false"}])";
    LoadObjects(ButtonScene(calls));
    int heard = 0;
    Go().AddListener([&] { ++heard; });
    Frames();
    Tap(kCentre);
    EXPECT_EQ(Probe().calls, 5);
    EXPECT_EQ(Probe().lastInt, 7);
    EXPECT_FLOAT_EQ(Probe().lastFloat, 0.25f);
    EXPECT_TRUE(Probe().lastBool);
    EXPECT_EQ(Probe().lastText, "hello");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(world->Find("Ui/Panel"), nullptr);  // hidden by the SceneObject call
    // A press over the button's label still reaches the button.
    Tap({560, 330});
    EXPECT_EQ(heard, 2);
}

TEST_F(Pointer, OnlyAPressThatStartsAndEndsOnTheButtonClicks) {
    LoadObjects(ButtonScene(R"([{"target": "Handler", "method": "Count"}])"));
    Frames();
    Drag(kCentre, kOff);  // slid off before release
    EXPECT_EQ(Probe().calls, 0);
    Drag(kOff, kCentre);  // started elsewhere
    EXPECT_EQ(Probe().calls, 0);
    // Off and back on while held: shown pressed only while over it, and clicks on release.
    world->input.SetMousePosition(kCentre);
    world->input.SetMouseButton(0, true);
    Frames();
    EXPECT_TRUE(Go().IsPressed());
    world->input.SetMousePosition(kOff);
    Frames();
    EXPECT_FALSE(Go().IsPressed());
    world->input.SetMousePosition(kCentre);
    Frames();
    world->input.SetMouseButton(0, false);
    Frames();
    EXPECT_EQ(Probe().calls, 1);
    // Not interactable: nothing, but it still keeps the press from the game.
    Go().interactable = false;
    world->input.SetMouseButton(0, true);
    Frames();
    EXPECT_TRUE(ui->PointerOverUi());
    world->input.SetMouseButton(0, false);
    Frames();
    EXPECT_EQ(Probe().calls, 1);
    EXPECT_EQ(Go().CurrentState(), Selectable::State::Disabled);
}

TEST_F(Pointer, TouchesUseTheSamePathAndTheCopiedMouseIsIgnored) {
    LoadObjects(ButtonScene(R"([{"target": "Handler", "method": "Count"}])"));
    Frames();
    auto touch = [&](Input::Touch::Phase phase, Vector2 at) {
        Feed([=](Input& in) { in.SetTouches({{7, at, phase}}); });
    };
    // The window copies a touch to the mouse as well; only one click may come of it.
    touch(Input::Touch::Phase::Began, kCentre);
    world->input.SetMousePosition(kCentre);
    world->input.SetMouseButton(0, true);
    Frames();
    EXPECT_TRUE(ui->TouchOverUi(7));
    EXPECT_TRUE(Go().IsPressed());
    touch(Input::Touch::Phase::Ended, kCentre);
    world->input.SetMouseButton(0, false);
    Frames();
    EXPECT_EQ(Probe().calls, 1);
    Frames();  // the ended touch is gone
    // A tap that begins and ends between two frames still clicks.
    touch(Input::Touch::Phase::Ended, kCentre);
    Frames();
    EXPECT_EQ(Probe().calls, 2);
    Frames();
    // A touch over empty screen belongs to the game.
    touch(Input::Touch::Phase::Began, {40, 40});
    Frames();
    EXPECT_FALSE(ui->TouchOverUi(7));
    EXPECT_FALSE(ui->PointerOverUi());
    // A touch the system takes away (gone without ending) lets go without clicking.
    Feed([](Input& in) { in.SetTouches({{8, kCentre, Input::Touch::Phase::Began}}); });
    Frames();
    EXPECT_TRUE(Go().IsPressed());
    Feed([](Input& in) { in.SetTouches({}); });
    Frames();
    EXPECT_FALSE(Go().IsPressed());
    EXPECT_EQ(Probe().calls, 2);
}

TEST_F(Pointer, TheTopmostElementTakesThePointerAndBlocksWhatIsBelow) {
    LoadObjects(R"([{"name": "Handler", "components": [{"type": "UiProbe"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [200, 80, 0]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Handler", "method": "Count"}]}]},
        {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [400, 400, 0]},
          {"type": "Text", "text": "over the button, but texts let the pointer through"}]}]},
      {"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
        {"name": "Dim", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0, 0],
          "anchorMax": [1, 1, 0], "sizeDelta": [0, 0, 0]}, {"type": "Image", "color": "#00000080"}]}]}])");
    Frames();
    Tap(kCentre);
    EXPECT_EQ(Probe().calls, 1);
    world->input.SetMousePosition({20, 20});
    Frames();
    EXPECT_FALSE(ui->PointerOverUi());
    // A full-screen dimmer on a later canvas swallows everything.
    world->Find("Popup")->FindChild("Dim")->SetActive(true);
    Frames();
    EXPECT_TRUE(ui->PointerOverUi());
    Tap(kCentre);
    EXPECT_EQ(Probe().calls, 1);
    EXPECT_EQ(ui->HitTest(kCentre).object, world->Find("Popup/Dim"));
}

TEST_F(Pointer, BindingsThatCannotWorkAreReportedWithWhatExists) {
    LoadObjects(ButtonScene(R"([{"target": "Handler", "component": "UiProbe", "method": "Cont"},
        {"target": "Handler", "component": "UiProbe", "method": "TakeInt", "argument": "seven"},
        {"target": "Handler", "component": "Text", "method": "SetText"},
        {"target": "Handler", "component": "UiProbe", "method": "TakeInt"}])"));
    Frames();
    EXPECT_TRUE(LogRecord::Contains("UiProbe has no operation \"Cont\" (it has: Count, TakeInt, TakeFloat"));
    EXPECT_TRUE(LogRecord::Contains("argument \"seven\" is not a whole number"));
    EXPECT_TRUE(LogRecord::Contains("Handler has no component Text"));
    // An int operation with no argument is only wrong once clicked (a slider could supply one).
    Tap(kCentre);
    EXPECT_TRUE(LogRecord::Contains("needs an argument: a whole number"));
    EXPECT_EQ(Probe().calls, 0);
}

TEST_F(Pointer, DraggingASliderSetsItsValueAndPassesItOn) {
    LoadObjects(R"([{"name": "Handler", "components": [{"type": "UiProbe"}]},
      {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [{"type": "RectTransform", "sizeDelta": [400, 40, 0]},
          {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5, "wholeNumbers": true,
           "fillRect": "Ui/Volume/Area/Fill", "handleRect": "Ui/Volume/Area/Handle",
           "onValueChanged": [{"target": "Handler", "method": "TakeFloat"}]}],
         "children": [{"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0, 0],
           "anchorMax": [1, 1, 0], "sizeDelta": [-40, 0, 0]}], "children": [
             {"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0, 0]}, {"type": "Image"}]},
             {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [40, 0, 0]},
               {"type": "Image", "sprite": "Circle"}]}]}]}]}])");
    Frames();
    // The drag area is the 360-pixel Area (460..820); the fill reaches the value.
    EXPECT_NEAR(RectOf("Ui/Volume/Area/Fill").w, 180, 0.01f);
    EXPECT_NEAR(RectOf("Ui/Volume/Area/Handle").Center().x, 640, 0.01f);
    EXPECT_EQ(Probe().calls, 0);  // the authored value is no change
    Drag({640, 360}, {460 + 36 * 8.4f, 360});
    auto* slider = world->Find("Ui/Volume")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 8);  // whole numbers round
    EXPECT_FLOAT_EQ(Probe().lastFloat, 8);
    EXPECT_EQ(Probe().calls, 1);          // 5 at the press is no change; 8 is one
    Drag({460, 360}, {2000, 360});        // past the end clamps
    EXPECT_FLOAT_EQ(slider->Value(), 10);
    EXPECT_NEAR(RectOf("Ui/Volume/Area/Fill").w, 360, 0.01f);
    slider->interactable = false;
    Drag({460, 360}, {460, 360});
    EXPECT_FLOAT_EQ(slider->Value(), 10);
}

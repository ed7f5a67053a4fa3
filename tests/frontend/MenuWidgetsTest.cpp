// The menu widgets and settings appliers: slide-ins, the watermark, the horn, the steering and
// graphics buttons, the music player, and the keyboard and gamepad focus.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "frontend/Kora_ButtonSiren.h"
#include "frontend/Kora_ButtonSlideAnimation.h"
#include "frontend/Kora_ControllerType.h"
#include "frontend/Kora_DisplayTotal.h"
#include "frontend/Kora_GraphicsLensFlares.h"
#include "frontend/Kora_GraphicsLow.h"
#include "frontend/Kora_GraphicsMedium.h"
#include "frontend/Kora_MenuFocus.h"
#include "frontend/Kora_Soundtracks.h"
#include "frontend/Kora_Watermark.h"
#include "platform/anim/SimpleAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSystem.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {

// Counts the named messages a car receives from the menu's buttons.
class MenuMessageCounter : public Component {
public:
    // Each callback owns its copy of the name, because the callbacks run long after the loop
    // variable is gone. An entry in received appears with the first message of that name, and a
    // message outside these three is not counted.
    MenuMessageCounter() {
        for (const char* name : {"Horn", "EnableAccelerometer", "DisableAccelerometer"})
            ListenMessage(name, [this, n = std::string(name)] { ++received[n]; });
    }
    static void Fields(FieldVisitor&, MenuMessageCounter&) {}
    std::map<std::string, int> received;
};
KORA_REGISTER_COMPONENT(MenuMessageCounter);

// Records the presses the focus makes.
class FocusProbe : public Component {
public:
    static void Fields(FieldVisitor&, FocusProbe&) {}
    // The trailing space makes presses an ordered log that one string comparison can check: two
    // presses of A and one of D read "A A D ".
    void Pressed(const std::string& name) { presses += name + " "; }
    void Back() { ++backs; }
    std::string presses;
    int backs = 0;
};
KORA_REGISTER_COMPONENT(FocusProbe);
// The test fixture's UiCall objects name these methods as plain strings, "Pressed" and "Back", so
// renaming a method means changing those strings too.
KORA_UI_ACTION(FocusProbe, Pressed);
KORA_UI_ACTION(FocusProbe, Back);

namespace {

// Presses or releases keys at the start of the next frame, as the window would.
struct KeyFeeder : WorldSystem {
    std::vector<std::pair<std::string, bool>> pending;
    // Changes are applied in the order they were queued and then dropped, so each one reaches the
    // input once. A key stays down over later frames until its release is queued as well.
    void OnInput(World& w) override {
        for (auto& [key, down] : pending) w.input.SetKey(key, down);
        pending.clear();
    }
};

class MenuWidgetsTest : public test::GameplayFixture {
protected:
    // The quality level is static state shared by all tests in the process. It is reset here and
    // again in TearDown, so that a level set by one test, such as the graphics icon test, does not
    // reach the next.
    void SetUp() override {
        GameplayFixture::SetUp();
        MakeWorld();
        QualitySettings::Reset();
    }
    void TearDown() override {
        QualitySettings::Reset();
        GameplayFixture::TearDown();
    }
    // Gives a 160 by 60 element at the given anchored position, with the anchors left at their
    // defaults. Without a parent it becomes a root object.
    SceneObject* Element(const std::string& name, Vector2 at, SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->anchoredPosition = {at.x, at.y, 0};
        r->sizeDelta = {160, 60, 0};
        return o;
    }
    static Vector2 At(SceneObject* o) {
        const Vector3 p = o->GetComponent<RectTransform>()->anchoredPosition;
        return {p.x, p.y};
    }
};

TEST_F(MenuWidgetsTest, ASlideArrivesAt3000UnitsPerRealSecondEvenWhileFrozen) {
    // With the game clock stopped, only a slide that runs on real time can still move.
    world->time.timeScale = 0;
    SceneObject* o = Element("Label", {120, -40});
    // The object is inactive while the component is set up, so slideFrom already holds its final
    // value when activation puts the label at its starting offset.
    o->SetActive(false);
    auto* slide = o->AddComponent<Kora_ButtonSlideAnimation>();
    slide->slideFrom = Kora_ButtonSlideAnimation::SlideFrom::Right;
    o->SetActive(true);
    EXPECT_EQ(At(o), (Vector2{1000, -40}));
    slide->Animate();
    // At 3000 units per second a frame of 0.018 s moves 54 units, so 15 frames cover 810 of the
    // way from 1000 to 120.
    Frames(15, 0.018);  // 0.27 s: 810 of the 880 units
    EXPECT_FALSE(slide->endedAnimation);
    EXPECT_NEAR(At(o).x, 1000 - 810, 1e-2);
    // Seventeen frames would make 918 units, more than the 880 needed. The exact comparison below
    // checks that the slide stops on its target instead of overshooting by the remaining 38.
    Frames(2, 0.018);   // 0.306 s
    EXPECT_TRUE(slide->endedAnimation);
    EXPECT_EQ(At(o), (Vector2{120, -40}));
    EXPECT_FALSE(slide->IsEnabled()) << "a slide started by Animate ends by disabling itself";

    struct Side {
        Kora_ButtonSlideAnimation::SlideFrom from;
        Vector2 start;
    };
    const Side sides[] = {{Kora_ButtonSlideAnimation::SlideFrom::Left, {-1000, -40}},
                          {Kora_ButtonSlideAnimation::SlideFrom::Top, {120, 500}},
                          {Kora_ButtonSlideAnimation::SlideFrom::Buttom, {120, -500}}};
    // Each side replaces one coordinate and takes the other from the resting place. After Left has
    // moved x to -1000, Top still expects x at 120, so SetOffset must work from the remembered
    // place and not from the current one.
    for (const Side& s : sides) {
        slide->slideFrom = s.from;
        slide->SetOffset();
        EXPECT_EQ(At(o), s.start);
    }
}

TEST_F(MenuWidgetsTest, AChainedSlideWaitsAndAnEnabledOneSlidesInAgain) {
    SceneObject* first = Element("First", {0, 0});
    SceneObject* second = Element("Second", {0, 100});
    first->SetActive(false);
    second->SetActive(false);
    auto* a = first->AddComponent<Kora_ButtonSlideAnimation>();
    a->actWhenEnabled = true;
    auto* b = second->AddComponent<Kora_ButtonSlideAnimation>();
    b->actWhenEnabled = true;
    // The second slide holds at its offset until the first has ended, although both objects are
    // activated together.
    b->playWhenThisEnds = a;
    first->SetActive(true);
    second->SetActive(true);
    // Both elements start 1000 units to the left, and a frame of 0.02 s moves 60. Ten frames bring
    // the first about 600 units. By twenty it has arrived and the second is under way, and the
    // last twenty are enough for the second's whole distance.
    Frames(10, 0.02);  // 0.2 s: the first is on its way, the second waits
    EXPECT_FALSE(a->endedAnimation);
    EXPECT_EQ(At(second), (Vector2{-1000, 100}));
    Frames(10, 0.02);
    EXPECT_TRUE(a->endedAnimation);
    EXPECT_TRUE(a->IsEnabled()) << "an element that slides on every enabling stays ready";
    EXPECT_LT(At(second).x, 0);
    Frames(20, 0.02);
    EXPECT_EQ(At(second), (Vector2{0, 100}));

    // Enabling the element again puts it back at its offset and clears endedAnimation, so a slide
    // chained to this one would have to wait again.
    first->SetActive(false);
    first->SetActive(true);
    EXPECT_EQ(At(first), (Vector2{-1000, 0}));
    EXPECT_FALSE(a->endedAnimation);
}

TEST_F(MenuWidgetsTest, ALabelPulsesOnceForEachFrameItsTextChanged) {
    // The clip lasts 2 s, longer than the test plays it, so a playback time that falls back to
    // zero can only mean a restart.
    Write("scenes/Pulse.json", R"({"objects": [{"name": "Label", "components": [
      {"type": "Text", "text": "0"},
      {"type": "SimpleAnimation", "playAutomatically": false, "clips": [{"name": "Pulse", "curves": [
        {"property": "localScale", "keys": [{"time": 0, "vector": [1, 1, 1]}, {"time": 2, "vector": [2, 2, 2]}]}]}]},
      {"type": "Kora_TextScaler"}]}]})");
    std::string error;
    ASSERT_TRUE(world->LoadSceneFile((dir / "scenes/Pulse.json").string(), &error)) << error;
    SceneObject* label = world->Find("Label");
    ASSERT_NE(label, nullptr);
    auto* anim = label->GetComponent<SimpleAnimation>();
    auto* text = label->GetComponent<Text>();
    Frame();
    EXPECT_TRUE(anim->IsPlaying()) << "the first frame counts as a change";
    Frames(30);
    const double running = anim->PlaybackSeconds();
    EXPECT_GT(running, 0.4);
    text->text = "0";  // the same text: no pulse
    // Playback time that keeps growing shows that assigning an equal string did not restart the
    // clip. What counts is the text's value, not the assignment.
    Frames(1);
    EXPECT_GT(anim->PlaybackSeconds(), running);
    text->text = "1";
    text->text = "2";  // two changes in one frame: one pulse
    Frames(1);
    // The restarted clip stands at zero in the frame that notices the change and advances from the
    // next one.
    EXPECT_NEAR(anim->PlaybackSeconds(), 0, 1e-6);
    Frames(1);
    EXPECT_GT(anim->PlaybackSeconds(), 0);
}

TEST_F(MenuWidgetsTest, OnlyTheFirstWatermarkStaysAndTheHornFindsThePlayer) {
    SceneObject* first = world->CreateObject("Watermark");
    first->AddComponent<Kora_Watermark>();
    SceneObject* second = world->CreateObject("Watermark2");
    second->AddComponent<Kora_Watermark>();
    Frame();
    EXPECT_EQ(world->Find("Watermark2"), nullptr);
    ASSERT_NE(world->Find("Watermark"), nullptr);
    EXPECT_EQ(Kora_Watermark::Registered(), first->GetComponent<Kora_Watermark>());

    auto* horn = world->CreateObject("HornButton")->AddComponent<Kora_ButtonSiren>();
    // A press without a car leaves playerCar empty and does no harm. The car is created only
    // afterwards, so the later presses also show that the horn looks for the "Player" tag again
    // instead of giving up after the first miss.
    horn->Horn();  // no car: nothing to tell
    EXPECT_FALSE(horn->playerCar);
    SceneObject* car = world->CreateObject("Car");
    car->tag = "Player";
    auto* counter = car->AddComponent<MenuMessageCounter>();
    horn->Horn();
    horn->Horn();
    EXPECT_EQ(counter->received["Horn"], 2);

    auto* total = world->CreateObject("Total")->AddComponent<Kora_DisplayTotal>();
    // The label is added after the component that writes to it, so Display must cope with a Text
    // that was not there when its own component was added.
    auto* label = total->Owner().AddComponent<Text>();
    total->Display(-1500);
    EXPECT_EQ(label->text, "-1500");
}

TEST_F(MenuWidgetsTest, SteeringButtonsStoreTheirModeTellTheCarAndShowTheStoredOne) {
    // Builds the button while it is inactive, so its type and pictures are in place before
    // activation. "Ring" is the picture for a mode that is not chosen and "Check" the one for the
    // stored mode.
    auto button = [&](const char* name, Kora_ControllerType::controllerType type) {
        SceneObject* o = world->CreateObject(name);
        o->SetActive(false);
        o->AddComponent<Image>()->sprite = "Ring";
        auto* c = o->AddComponent<Kora_ControllerType>();
        c->_controllerType = type;
        c->enabledTexture = "Check";
        o->SetActive(true);
        return c;
    };
    auto* keypad = button("Buttons", Kora_ControllerType::controllerType::keypad);
    auto* tilt = button("Tilt", Kora_ControllerType::controllerType::accelerometer);
    Frame();
    // Nothing has been stored yet, and the keypad is the mode shown by default.
    EXPECT_EQ(keypad->sprite->sprite, "Check");
    EXPECT_EQ(tilt->sprite->sprite, "Ring");
    tilt->Check();  // no car yet: only stored
    EXPECT_EQ(Store().GetInt("ControllerType", -1), 1);
    // Check on one button also changes the other's picture: both follow the stored value on the
    // next frame, and the one that lost goes back to "Ring".
    Frame();
    EXPECT_EQ(keypad->sprite->sprite, "Ring");
    EXPECT_EQ(tilt->sprite->sprite, "Check");

    SceneObject* car = world->CreateObject("Car");
    car->tag = "Player";
    auto* counter = car->AddComponent<MenuMessageCounter>();
    // The order matters for the end of the test: tilt is checked last, so its picture is the one
    // that must survive the unknown value. The single count for each message also shows that the
    // earlier check without a car was not delivered late.
    keypad->Check();
    tilt->Check();
    EXPECT_EQ(counter->received["DisableAccelerometer"], 1);
    EXPECT_EQ(counter->received["EnableAccelerometer"], 1);

    Store().SetInt("ControllerType", 5);  // unknown: the pictures stay as they are
    Frame();
    EXPECT_EQ(tilt->sprite->sprite, "Check");
}

TEST_F(MenuWidgetsTest, GraphicsIconsFollowTheQualityAndTheLensFlareSetting) {
    // The pointer argument serves only to deduce the component type T. It is null and never read.
    auto icon = [&]<class T>(const char* name, T*) {
        SceneObject* o = world->CreateObject(name);
        o->SetActive(false);
        o->AddComponent<Image>()->sprite = "Ring";
        auto* c = o->AddComponent<T>();
        c->onSprite = "Check";
        o->SetActive(true);
        return c;
    };
    auto* low = icon("Low", static_cast<Kora_GraphicsLow*>(nullptr));
    auto* medium = icon("Medium", static_cast<Kora_GraphicsMedium*>(nullptr));
    auto* flares = icon("Flares", static_cast<Kora_GraphicsLensFlares*>(nullptr));
    QualitySettings::SetQualityLevel(0);
    Frame();
    EXPECT_EQ(low->sprite->sprite, "Check");
    EXPECT_EQ(medium->sprite->sprite, "Ring");
    EXPECT_EQ(flares->sprite->sprite, "Check") << "lens flares are on when never set";
    QualitySettings::SetQualityLevel(1);
    // Check flips the setting. An unset value counts as on, so the first call stores 0 and the
    // second stores 1.
    flares->Check();
    EXPECT_EQ(Store().GetInt("LensFlares", -1), 0);
    Frame();
    EXPECT_EQ(low->sprite->sprite, "Ring");
    EXPECT_EQ(medium->sprite->sprite, "Check");
    EXPECT_EQ(flares->sprite->sprite, "Ring");
    flares->Check();
    EXPECT_EQ(Store().GetInt("LensFlares", -1), 1);
}

TEST_F(MenuWidgetsTest, ASecondMusicPlayerInTheSceneRemovesItself) {
    // The clip list is written before any player is created, and the surviving player must have
    // taken its clips from it.
    WriteProperties(R"(, "mainMenuClips": ["MusicMenu"])");
    SceneObject* first = world->CreateObject("Music");
    first->AddComponent<AudioSource>()->playOnAwake = false;
    auto* player = first->AddComponent<Kora_Soundtracks>();
    SceneObject* second = world->CreateObject("Music2");
    second->AddComponent<AudioSource>()->playOnAwake = false;
    second->AddComponent<Kora_Soundtracks>();
    Frame();
    EXPECT_EQ(world->Find("Music2"), nullptr);
    EXPECT_EQ(Kora_Soundtracks::Instance(), player);
    EXPECT_EQ(player->clips, std::vector<std::string>{"MusicMenu"});
}

// ---------------- focus ----------------

class MenuFocusTest : public MenuWidgetsTest {
protected:
    // The base SetUp has to run first because it makes the world that everything here is added to.
    // The probe comes before the focus, since the back action needs it as a target.
    void SetUp() override {
        MenuWidgetsTest::SetUp();
        world->AddSystem(&keys);
        UiSystem::Install(*world).SetScreenSize(1280, 720);
        canvas = world->CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        probe = world->CreateObject("Probe")->AddComponent<FocusProbe>();
        focus = world->CreateObject("Focus")->AddComponent<Kora_MenuFocus>();
        UiCall back;
        back.target = &probe->Owner();
        back.method = "Back";
        focus->onBack.push_back(back);
    }
    // Every button calls the same probe with its own name as the argument, so the log tells which
    // one was pressed. Without a parent the button goes on the canvas.
    Button* MakeButton(const std::string& name, Vector2 at, SceneObject* parent = nullptr) {
        SceneObject* o = Element(name, at, parent ? parent : canvas);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        UiCall c;
        c.target = &probe->Owner();
        c.method = "Pressed";
        c.argument = name;
        b->onClick.push_back(c);
        return b;
    }
    // The key is held for one frame and released in the next. Without the release, a second call
    // with the same key would find it still down and would not be a new press.
    void Key(const char* name) {
        keys.pending.emplace_back(name, true);
        Frame();
        keys.pending.emplace_back(name, false);
        Frame();
    }
    std::string FocusedName() const { return focus->Focused() ? focus->Focused()->Owner().name : "none"; }

    KeyFeeder keys;
    SceneObject* canvas = nullptr;
    FocusProbe* probe = nullptr;
    Kora_MenuFocus* focus = nullptr;
};

TEST_F(MenuFocusTest, ArrowsMoveBetweenReachableButtonsEnterPressesEscapeGoesBack) {
    //   A   B
    //   C        (D is under a dialog, E is not interactable)
    MakeButton("A", {-200, 100});
    MakeButton("B", {200, 100});
    MakeButton("C", {-200, -100});
    // E stands straight below B, where Down would otherwise lead. As it cannot be used, Down from
    // B has to go across to C.
    MakeButton("E", {200, -100})->interactable = false;
    Frame();
    Key("Return");  // the first press only shows where the focus is
    EXPECT_EQ(FocusedName(), "A");
    EXPECT_EQ(probe->presses, "");
    struct Step {
        const char* key;
        const char* focused;
    };
    // The second Right finds nothing further and stays on B, so the focus does not wrap round. The
    // walk ends on A, which is why the two presses after it log "A A ".
    const Step steps[] = {{"Right", "B"}, {"Right", "B"}, {"Down", "C"}, {"PadUp", "A"}, {"PadRight", "B"}, {"Left", "A"}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(FocusedName(), s.focused) << s.key;
    }
    Key("Return");
    Key("PadA");
    EXPECT_EQ(probe->presses, "A A ");
    Key("Escape");
    Key("PadB");
    EXPECT_EQ(probe->backs, 2);

    // A dialog over the buttons: only its own button can be reached.
    SceneObject* dialog = Element("Dialog", {0, 0}, canvas);
    // Anchors from 0 to 1 with no extra size stretch the dialog over the whole canvas, so its
    // image covers A, B and C, while D is its child and stays on top.
    dialog->GetComponent<RectTransform>()->anchorMin = {0, 0, 0};
    dialog->GetComponent<RectTransform>()->anchorMax = {1, 1, 0};
    dialog->GetComponent<RectTransform>()->sizeDelta = {0, 0, 0};
    dialog->AddComponent<Image>();
    MakeButton("D", {0, 0}, dialog);
    Frame();
    std::vector<std::string> reachable;
    for (Button* b : focus->Reachable()) reachable.push_back(b->Owner().name);
    EXPECT_EQ(reachable, std::vector<std::string>{"D"});
    // The focus was on A, which the dialog now covers, so the next arrow key must land on a button
    // that can still be reached.
    Key("Down");
    EXPECT_EQ(FocusedName(), "D");
    Key("Return");
    EXPECT_EQ(probe->presses, "A A D ");

    // A panel with keys of its own takes them all while it is shown, Escape too.
    focus->keysTakenBy.emplace_back(dialog);
    // While the listed panel is shown, the focus is dropped and neither key has an effect: the log
    // and the back count keep their earlier values.
    Key("Return");
    Key("Escape");
    EXPECT_EQ(probe->presses, "A A D ");
    EXPECT_EQ(probe->backs, 2);
    EXPECT_EQ(FocusedName(), "none");
    // Hiding the panel is enough to give the keys back. It stays in keysTakenBy, yet the next
    // Escape counts.
    dialog->SetActive(false);
    Key("Escape");
    EXPECT_EQ(probe->backs, 3);
}

}  // namespace
}  // namespace kora

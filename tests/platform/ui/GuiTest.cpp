#include <imgui.h>

#include "UiFixture.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiSystem.h"

using namespace kora;
using namespace kora::test;

namespace {
enum class Gear { Low, High };

struct Entry {
    std::string label;
    int count = 1;
    static void Fields(FieldVisitor& f, Entry& e) {
        f("label", e.label);
        f("count", e.count);
    }
};

// An OnGui user: a restart button and a label, and one field of every kind for the inspector.
class GuiUser final : public Component {
public:
    int clicks = 0;
    bool leaveWindowOpen = false;
    bool shown = true;  // off: OnGui draws nothing, as most headless frames
    bool flag = true;
    float real = 1.5f;
    std::string text = "t";
    Vector3 vec{1, 2, 3};
    Quaternion rot;
    Color colour;
    Gear gear = Gear::High;
    Handle<SceneObject> other;
    std::vector<Entry> entries{Entry{}, Entry{}};

    static void Fields(FieldVisitor& f, GuiUser& c) {
        f("clicks", c.clicks);
        f("flag", c.flag);
        f("real", c.real);
        f("text", c.text);
        f("vec", c.vec);
        f("rot", c.rot);
        f("colour", c.colour);
        f("gear", c.gear);
        f("other", c.other);
        f("entries", c.entries);
    }
    void OnGui() override {
        if (!shown) return;
        if (Gui::Button(100, 100, 200, 60, "Restart", 32)) ++clicks;
        Gui::SetColor(Color::Red());
        Gui::Label(100, 200, 300, 40, "Low battery", 28, TextLayout::Alignment::MiddleCenter);
        Gui::Panel(90, 90, 220, 80);
        if (leaveWindowOpen) ImGui::Begin("forgotten");  // never ended: the GUI must survive it
    }
};
KORA_REGISTER_COMPONENT(GuiUser);
}  // namespace

KORA_ENUM_NAMES(Gear, "low", "high");

class ImmediateGui : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gui = &GuiSystem::Install(*world);
        user = world->CreateObject("User")->AddComponent<GuiUser>();
        user->other = world->CreateObject("Other");
        Frames(2);
    }
    GuiSystem* gui = nullptr;
    GuiUser* user = nullptr;
};

TEST_F(ImmediateGui, ButtonsAnswerOnlyToAClickOnTheirRectangle) {
    EXPECT_EQ(user->clicks, 0);
    ASSERT_EQ(gui->LastButtons().size(), 1u);
    EXPECT_EQ(gui->LastButtons()[0].label, "Restart");
    EXPECT_EQ(gui->LastButtons()[0].rect, (UiRect{100, 100, 200, 60}));
    Tap({200, 130});
    EXPECT_EQ(user->clicks, 1);
    Tap({500, 500});
    Drag({200, 130}, {500, 500});  // slid off
    Drag({500, 500}, {200, 130});  // slid on
    EXPECT_EQ(user->clicks, 1);
    // While the mouse rests on a GUI element the canvases and the game leave it alone.
    world->input.SetMousePosition({150, 120});
    Frames(2);
    EXPECT_TRUE(gui->WantsMouse());
    EXPECT_TRUE(ui->PointerOverUi());
    world->input.SetMousePosition({700, 600});
    Frames(2);
    EXPECT_FALSE(ui->PointerOverUi());
}

// Frames that draw nothing skip ImGui's frame headless; a button that appears under a press
// begun while there was none must not take that press's release as a click.
TEST_F(ImmediateGui, AButtonAppearingUnderAHeldPressIsNotClickedByItsRelease) {
    user->shown = false;
    Frames(3);
    EXPECT_TRUE(gui->LastButtons().empty());
    EXPECT_FALSE(gui->WantsMouse());
    world->input.SetMousePosition({200, 130});
    world->input.SetMouseButton(0, true);
    Frames(2);
    user->shown = true;
    Frames(2);
    world->input.SetMouseButton(0, false);
    Frames(2);
    EXPECT_EQ(user->clicks, 0);
    // Hidden again and back: an ordinary click after frames without a GUI still lands.
    user->shown = false;
    Frames(3);
    user->shown = true;
    Frames(1);
    Tap({200, 130});
    EXPECT_EQ(user->clicks, 1);
}

TEST_F(ImmediateGui, F1OverlayShowsEveryFieldKindAndSurvivesAnUnclosedWindow) {
    auto pressF1 = [&] {
        Feed([](Input& in) { in.SetKey("F1", true); });
        Frames();
        Feed([](Input& in) { in.SetKey("F1", false); });
        Frames();
    };
    pressF1();
    EXPECT_TRUE(gui->Overlay().visible);
    gui->Overlay().Select(world->Find("User"));
    user->leaveWindowOpen = true;
    Frames(3);
    // Hovering an overlay window gives the GUI the mouse.
    world->input.SetMousePosition({30, 40});
    Frames(2);
    EXPECT_TRUE(gui->WantsMouse());
    // Destroying the selected object empties the inspector instead of dangling.
    world->Destroy(world->Find("User"));
    Frames(2);
    EXPECT_EQ(gui->Overlay().Selected(), nullptr);
    pressF1();
    EXPECT_FALSE(gui->Overlay().visible);
}

TEST(ImmediateGuiOutsideAPass, CallsDoNothing) {
    EXPECT_FALSE(Gui::Button(0, 0, 100, 100, "x"));
    Gui::Label(0, 0, 10, 10, "x");
    Gui::SetColor(Color::Red());
    EXPECT_EQ(Gui::GetColor(), Color::White());
}

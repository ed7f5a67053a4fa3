// Clicks as people make them: SDL mouse and finger events, through the window's own translation
// into world.input, held over many frames while the immediate-mode GUI runs beside the canvases.
#include <SDL.h>

#include <map>
#include <vector>

#include "UiFixture.h"
#include "platform/render/detail/SdlInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/GuiSystem.h"

using namespace kora;
using namespace kora::test;

namespace {
// Three 200x80 buttons across the middle of a 1280x720 canvas; Left lies under the developer
// overlay's scene window (10..390 x 230..650) when F1 shows it.
const char* kButtons = R"([{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
  {"name": "Left", "components": [{"type": "RectTransform", "sizeDelta": [200, 80, 0], "anchoredPosition": [-440, 0, 0]},
    {"type": "Image"}, {"type": "Button"}]},
  {"name": "Middle", "components": [{"type": "RectTransform", "sizeDelta": [200, 80, 0]}, {"type": "Image"}, {"type": "Button"}]},
  {"name": "Right", "components": [{"type": "RectTransform", "sizeDelta": [200, 80, 0], "anchoredPosition": [440, 0, 0]},
    {"type": "Image"}, {"type": "Button"}]}]}])";
const Vector2 kLeft{200, 360}, kMiddle{640, 360}, kRight{1080, 360};
constexpr int kWidth = 1280, kHeight = 720;

// Feeds SDL events through the same translator the window uses, every frame, as the window does.
struct SdlFeed final : WorldSystem {
    detail::SdlInput sdl;
    std::vector<SDL_Event> pending;
    void OnInput(World& w) override {
        sdl.BeginFrame();
        for (const SDL_Event& e : pending) sdl.Handle(e, w.input, kWidth, kHeight);
        pending.clear();
        sdl.EndFrame(w.input);
    }
};

SDL_Event Motion(Vector2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(at.x), e.motion.y = static_cast<int>(at.y);
    return e;
}
SDL_Event MouseButton(Vector2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x), e.button.y = static_cast<int>(at.y);
    return e;
}
SDL_Event Finger(Vector2 at, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = at.x / kWidth, e.tfinger.y = at.y / kHeight;
    return e;
}
}  // namespace

class HeldClicks : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gui = &GuiSystem::Install(*world);
        world->AddSystem(&feed);
        world->RemoveSystem(ui);  // the UI reads the input after the window has filled it
        world->AddSystem(ui);
        LoadObjects(kButtons);
        Frames();
        for (const char* name : {"Left", "Middle", "Right"})
            world->Find(std::string("Ui/") + name)->GetComponent<Button>()->AddListener([this, name] { ++clicks[name]; });
    }
    void TearDown() override {
        world->RemoveSystem(&feed);
        UiFixture::TearDown();
    }
    // Press at `from`, hold for `frames` frames (0: down and up between two frames), let go at `to`.
    void Click(Vector2 from, Vector2 to, int frames, bool touch) {
        if (touch) {
            feed.pending = {Finger(from, SDL_FINGERDOWN)};
        } else {
            feed.pending = {Motion(from), MouseButton(from, true)};
        }
        if (frames > 0) Frames();
        for (int i = 1; i < frames; ++i) {
            // A hand is never quite still: the pointer creeps towards where it lets go.
            Vector2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            feed.pending.push_back(touch ? Finger(at, SDL_FINGERMOTION) : Motion(at));
            Frames();
        }
        feed.pending.push_back(touch ? Finger(to, SDL_FINGERUP) : MouseButton(to, false));
        Frames(2);
    }
    std::map<std::string, int> clicks;
    SdlFeed feed;
    GuiSystem* gui = nullptr;
};

TEST_F(HeldClicks, EveryButtonTakesEachPressAndReleaseOnceHoweverLongItIsHeld) {
    struct Case {
        const char* button;
        Vector2 at;
    } buttons[] = {{"Left", kLeft}, {"Middle", kMiddle}, {"Right", kRight}};
    int expected = 0;
    for (bool touch : {false, true})
        for (int frames : {0, 1, 6, 30}) {  // between two frames, one frame, 100 ms, 500 ms
            ++expected;
            for (const Case& b : buttons) {
                SCOPED_TRACE(std::string(b.button) + (touch ? " touched " : " clicked ") + std::to_string(frames));
                Click(b.at, b.at + Vector2{12, -5}, frames, touch);
                EXPECT_EQ(clicks[b.button], expected);
            }
        }
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(HeldClicks, APressIsTheButtonsWhereItStartedAndEndsThere) {
    Click(kMiddle, kRight, 30, false);  // dragged onto another button
    Click(kMiddle, {640, 600}, 30, true);  // dragged off
    Click({640, 600}, kMiddle, 30, false);  // started off it
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HeldClicks, TheOverlayTakesTheMouseOnlyOverItsWindows) {
    gui->Overlay().visible = true;
    Frames(2);
    Click(kMiddle, kMiddle, 6, false);
    Click(kRight, kRight, 30, false);
    EXPECT_EQ(clicks["Middle"], 1);
    EXPECT_EQ(clicks["Right"], 1);
    // Left is under the overlay's scene window: the window has the press.
    Click(kLeft, kLeft, 6, false);
    EXPECT_EQ(clicks.count("Left"), 0u);
    EXPECT_TRUE(gui->WantsMouse());
    gui->Overlay().visible = false;
    Frames(2);
    Click(kLeft, kLeft, 6, false);
    EXPECT_EQ(clicks["Left"], 1);
    EXPECT_FALSE(gui->WantsMouse());
}

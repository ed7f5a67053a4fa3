// The window's event translation, fed SDL events directly (no display needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Input.h"
#include "platform/render/detail/SdlInput.h"

using kora::Input;
using kora::detail::SdlInput;

namespace {
// Value-initialising the event zeroes the fields not set here, so the translator never reads
// leftover union bytes. `repeat` carries SDL's auto-repeat flag, which separates a held key from a
// new press.
SDL_Event Key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// SDL gives touch positions as fractions of the window, 0 to 1, so x and y here are not pixels.
// The id can be any number SDL picks.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
}  // namespace

// Each row gets its own translator and Input, so a key left down by one row cannot satisfy the
// next. Two SDL keys, Escape and the back button, share the name Escape.
TEST(InputTranslation, KeysArriveUnderTheGamesNames) {
    const std::pair<SDL_Keycode, const char*> table[] = {
        {SDLK_UP, "Up"},          {SDLK_DOWN, "Down"},     {SDLK_LEFT, "Left"},       {SDLK_RIGHT, "Right"},
        {SDLK_a, "A"},            {SDLK_z, "Z"},           {SDLK_w, "W"},             {SDLK_0, "0"},
        {SDLK_SPACE, "Space"},    {SDLK_LSHIFT, "LeftShift"}, {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"},
        {SDLK_F1, "F1"},          {SDLK_F12, "F12"},       {SDLK_RETURN, "Return"},   {SDLK_BACKSPACE, "Backspace"},
        {SDLK_TAB, "Tab"}};
    for (auto [code, name] : table) {
        SdlInput t;
        Input in;
        in.BeginFrame();
        t.Handle(Key(code, true), in, 800, 600);
        EXPECT_TRUE(in.GetKeyDown(name)) << name;
        EXPECT_TRUE(in.GetKey(name)) << name;
        // A new frame has to begin here, or the press seen above would still count as GetKeyDown
        // and hide a wrongly handled repeat.
        in.BeginFrame();
        t.Handle(Key(code, true, /*repeat=*/true), in, 800, 600);
        EXPECT_FALSE(in.GetKeyDown(name)) << "auto-repeat is not a new press: " << name;
        t.Handle(Key(code, false), in, 800, 600);
        EXPECT_TRUE(in.GetKeyUp(name)) << name;
    }
    // A key without a name in the game gives a null pointer, not an empty string.
    EXPECT_EQ(SdlInput::KeyName(SDLK_CAPSLOCK), nullptr);
    SdlInput t;
    Input in;
    EXPECT_EQ(t.Handle(Key(SDLK_F11, true), in, 800, 600), SdlInput::Action::ToggleFullscreen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(t.Handle(quit, in, 800, 600), SdlInput::Action::Quit);
}

// SDL numbers the buttons left 1, middle 2, right 3, while the game has right as 1 and middle as
// 2. Checking that button 2 stays up after a right click catches a plain subtraction of one, which
// would swap them.
TEST(InputTranslation, MouseButtonsAndPosition) {
    SdlInput t;
    Input in;
    in.BeginFrame();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 120, e.button.y = 40;
    t.Handle(e, in, 800, 600);
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    EXPECT_FALSE(in.GetMouseButton(2));
    EXPECT_EQ(in.MousePosition(), kora::Vector2(120, 40));
    e.button.button = SDL_BUTTON_MIDDLE;
    t.Handle(e, in, 800, 600);
    EXPECT_TRUE(in.GetMouseButton(2));
}

TEST(InputTranslation, TouchesGoThroughTheirPhasesInPixels) {
    SdlInput t;
    Input in;
    // Runs one whole frame in the needed order: both sides begin, the events go in, and EndFrame
    // hands the touches to Input before they are read. Width and height differ so that a mixed-up
    // axis shows.
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        in.BeginFrame();
        t.BeginFrame();
        for (const SDL_Event& e : events) t.Handle(e, in, 1000, 500);
        t.EndFrame(in);
        return in.Touches();
    };
    using Phase = Input::Touch::Phase;
    auto touches = frame({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 78, 0.1f, 0.2f)});
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, Phase::Began);
    // 0.5 of 1000 is 500 and 0.5 of 500 is 250.
    EXPECT_EQ(touches[0].position, kora::Vector2(500, 250));
    // The game sees small ids counted from 0, not SDL's 77 and 78.
    EXPECT_EQ(touches[0].id, 0);
    EXPECT_EQ(touches[1].id, 1);

    touches = frame({Finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f)});
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, Phase::Moved);
    // Finger 78 sent no event in this frame, yet it stays listed until it is lifted.
    EXPECT_EQ(touches[1].phase, Phase::Stationary);

    touches = frame({Finger(SDL_FINGERUP, 77, 0.6f, 0.5f)});
    EXPECT_EQ(touches[0].phase, Phase::Ended);
    touches = frame({Finger(SDL_FINGERDOWN, 90, 0.3f, 0.3f)});
    ASSERT_EQ(touches.size(), 2u) << "the lifted finger is gone a frame later";
    EXPECT_EQ(touches[1].id, 0) << "the freed id is reused";

    // A tap that starts and ends between two frames is still seen, as Ended.
    touches = frame({Finger(SDL_FINGERDOWN, 91, 0.9f, 0.9f), Finger(SDL_FINGERUP, 91, 0.9f, 0.9f)});
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[2].phase, Phase::Ended);
    // A lift for a finger never seen down is ignored.
    touches = frame({Finger(SDL_FINGERUP, 12345, 0.1f, 0.1f)});
    // Fingers 78 and 90 are still down; the tap by 91 has gone and 12345 added nothing.
    EXPECT_EQ(touches.size(), 2u);
}

TEST(InputTranslation, GamepadAxesHaveADeadZoneAndButtonsAreKeys) {
    SdlInput t;
    Input in;
    in.BeginFrame();
    auto axis = [&](Uint8 which, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = which;
        e.caxis.value = value;
        t.Handle(e, in, 800, 600);
    };
    axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // resting drift
    EXPECT_EQ(in.Axis("LeftX"), 0);
    // The negative end of the range is one step longer than the positive one, yet both must end at
    // a magnitude of exactly 1.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_FLOAT_EQ(in.Axis("LeftX"), -1);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick pushed up reads negative
    EXPECT_FLOAT_EQ(in.Axis("LeftY"), -1);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    // 16384 of 32767 is about 0.5. The dead zone of 0.05 is taken off and the rest stretched back
    // to full range: 0.45 / 0.95 is about 0.474.
    EXPECT_NEAR(in.Axis("TriggerRight"), (0.5f - 0.05f) / 0.95f, 1e-3);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    t.Handle(b, in, 800, 600);
    EXPECT_TRUE(in.GetKeyDown("PadA"));
    // LeftY was left at -1 above, so a zero afterwards can come only from this call.
    SdlInput::ZeroPadAxes(in);
    EXPECT_EQ(in.Axis("LeftY"), 0);
}

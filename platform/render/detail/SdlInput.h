#pragma once
// Turns SDL events into the engine's Input: key names, mouse, touches with phases, gamepad axes and
// buttons (see Window.h for the names). Separate from the window so it can be fed events directly.

#include <vector>

#include "platform/core/Input.h"

union SDL_Event;

namespace kora::detail {

class SdlInput {
public:
    // What the window has to do about an event besides updating input.
    enum class Action { None, Quit, Resized, ToggleFullscreen };

    // Before the frame's events: lifted fingers leave, the others hold still until they move.
    void BeginFrame();
    Action Handle(const SDL_Event& e, Input& input, int widthPixels, int heightPixels);
    // After the frame's events: publishes the touches.
    void EndFrame(Input& input) const;
    // A gamepad went away: its axes read 0 again.
    static void ZeroPadAxes(Input& input);

    static const char* KeyName(int sdlKeycode);    // nullptr for keys the game does not name
    static const char* PadButtonName(int button);
    static const char* PadAxisName(int axis);
    // -1..1 (0..1 for triggers) with a dead zone around rest.
    static float AxisValue(int raw, bool trigger);

private:
    struct Finger {
        long long sdlId;
        Input::Touch touch;
    };
    Input::Touch* Find(long long sdlId);
    std::vector<Finger> fingers_;
};

}  // namespace kora::detail

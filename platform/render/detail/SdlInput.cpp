/*
 * Translates SDL events into calls on Input and keeps the list of fingers on the screen between
 * them. A frame runs BeginFrame, then Handle for each event, then EndFrame: the first ages the
 * touches, the second changes them and the last publishes a copy. Keys, mouse and gamepad go
 * straight to Input from Handle and leave no state here. Handle's return value tells the window
 * what is left for it to do.
 */
#include "platform/render/detail/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace kora::detail {

// Returns string literals, so the pointers stay valid for the whole run.
const char* SdlInput::KeyName(int k) {
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    // The table lookups rely on SDL numbering letters, digits and F1 to F12 consecutively, so the
    // difference from the first code is the index.
    if (k >= SDLK_a && k <= SDLK_z) return letters[k - SDLK_a];
    if (k >= SDLK_0 && k <= SDLK_9) return digits[k - SDLK_0];
    if (k >= SDLK_F1 && k <= SDLK_F12) return fkeys[k - SDLK_F1];
    switch (k) {
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_SPACE: return "Space";
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_RSHIFT: return "RightShift";
        case SDLK_LCTRL: return "LeftControl";
        // Both Enter keys share one name, so Input cannot tell them apart; the same goes for
        // Escape and Android's back button below.
        case SDLK_RETURN: case SDLK_KP_ENTER: return "Return";
        case SDLK_ESCAPE: case SDLK_AC_BACK: return "Escape";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_TAB: return "Tab";
        default: return nullptr;
    }
}

const char* SdlInput::PadButtonName(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return "PadA";
        case SDL_CONTROLLER_BUTTON_B: return "PadB";
        case SDL_CONTROLLER_BUTTON_X: return "PadX";
        case SDL_CONTROLLER_BUTTON_Y: return "PadY";
        case SDL_CONTROLLER_BUTTON_BACK: return "PadBack";
        case SDL_CONTROLLER_BUTTON_START: return "PadStart";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "PadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "PadRightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadRight";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "PadLeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "PadRightStick";
        default: return nullptr;
    }
}

const char* SdlInput::PadAxisName(int a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return "LeftX";
        case SDL_CONTROLLER_AXIS_LEFTY: return "LeftY";
        case SDL_CONTROLLER_AXIS_RIGHTX: return "RightX";
        case SDL_CONTROLLER_AXIS_RIGHTY: return "RightY";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "TriggerLeft";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "TriggerRight";
        default: return nullptr;
    }
}

// Sticks rest a little off centre; below the dead zone they read 0, above it the range starts again
// from 0 so small pushes still steer gently.
float SdlInput::AxisValue(int raw, bool trigger) {
    // SDL's range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float dead = trigger ? 0.05f : 0.15f;
    float mag = std::abs(v);
    if (mag < dead) return 0;
    // Stretches what is left above the dead zone to the full range and restores the sign. A stick
    // at 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and full deflection still gives 1.
    return std::copysign((mag - dead) / (1 - dead), v);
}

// The names must match those PadAxisName returns, or an axis would keep its last value after the
// pad has gone.
void SdlInput::ZeroPadAxes(Input& input) {
    for (const char* a : {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"}) input.SetAxis(a, 0);
}

// The pointer goes into fingers_ and is good only until a finger is added or erased. Returns
// nullptr for an unknown id, and Handle then ignores the event.
Input::Touch* SdlInput::Find(long long id) {
    for (Finger& f : fingers_)
        if (f.sdlId == id) return &f.touch;
    return nullptr;
}

void SdlInput::BeginFrame() {
    // Must run before the loop below, which would turn Ended into Stationary and leave lifted
    // fingers in the list. Ended touches live until here so that EndFrame can publish them once.
    std::erase_if(fingers_, [](const Finger& f) { return f.touch.phase == Input::Touch::Phase::Ended; });
    for (Finger& f : fingers_) f.touch.phase = Input::Touch::Phase::Stationary;
}

// Publishes the whole list each time, an empty one included, so touches from the frame before do
// not linger.
void SdlInput::EndFrame(Input& input) const {
    std::vector<Input::Touch> list;
    list.reserve(fingers_.size());
    for (const Finger& f : fingers_) list.push_back(f.touch);
    input.SetTouches(std::move(list));
}

SdlInput::Action SdlInput::Handle(const SDL_Event& e, Input& input, int width, int height) {
    // SDL gives finger positions as fractions of the window; these factors turn them into pixels.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_WINDOWEVENT:
            // Key releases made while another window has the focus do not arrive here, so held
            // keys would otherwise stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
            // SDL can send both events for one change of size, so the caller may get Resized twice
            // in a row.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                return Action::Resized;
            return Action::None;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped so that holding F11 does not keep toggling fullscreen.
            if (e.key.repeat) return Action::None;
            bool down = e.type == SDL_KEYDOWN;
            if (const char* name = KeyName(e.key.keysym.sym)) input.SetKey(name, down);
            // F11 reaches Input as an ordinary key as well; only the press asks for the toggle.
            return down && e.key.keysym.sym == SDLK_F11 ? Action::ToggleFullscreen : Action::None;
        }
        case SDL_MOUSEMOTION:
            input.SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            return Action::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Numbers the buttons left 0, right 1, middle 2. Others become -1 and update only the
            // position.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            input.SetMousePosition({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            if (b >= 0) input.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return Action::None;
        }
        case SDL_FINGERDOWN: {
            // The empty braces give the touch its default id, from which the search below counts
            // up. A finger that has ended keeps its id until the next BeginFrame, so one landing
            // in the same frame gets a different id.
            Finger f{static_cast<long long>(e.tfinger.fingerId), {}};
            // The lowest id no other finger holds, so ids stay small as on phones.
            while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& o) { return o.touch.id == f.touch.id; }))
                ++f.touch.id;
            f.touch.position = {e.tfinger.x * w, e.tfinger.y * h};
            f.touch.phase = Input::Touch::Phase::Began;
            fingers_.push_back(f);
            return Action::None;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (Input::Touch* t = Find(static_cast<long long>(e.tfinger.fingerId))) {
                t->position = {e.tfinger.x * w, e.tfinger.y * h};
                // A finger that lands and moves within one frame stays Began, with the newer
                // position, so the start of the touch is not lost.
                if (e.type == SDL_FINGERUP)
                    t->phase = Input::Touch::Phase::Ended;
                else if (t->phase != Input::Touch::Phase::Began)
                    t->phase = Input::Touch::Phase::Moved;
            }
            return Action::None;
        case SDL_CONTROLLERAXISMOTION:
            // The two triggers come last in SDL's axis order, so one comparison selects the
            // smaller dead zone for both.
            if (const char* name = PadAxisName(e.caxis.axis))
                input.SetAxis(name, AxisValue(e.caxis.value, e.caxis.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            return Action::None;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Pad buttons go through SetKey like keyboard keys; their Pad prefix keeps the names
            // apart.
            if (const char* name = PadButtonName(e.cbutton.button))
                input.SetKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            return Action::None;
        default:
            return Action::None;
    }
}

}  // namespace kora::detail

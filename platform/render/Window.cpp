#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace kora {

namespace {
int gSdlUsers = 0;  // windows alive: SDL is shut down with the last

const char* KeyName(SDL_Keycode k) {
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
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
        case SDLK_RETURN: case SDLK_KP_ENTER: return "Return";
        case SDLK_ESCAPE: case SDLK_AC_BACK: return "Escape";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_TAB: return "Tab";
        default: return nullptr;
    }
}

const char* PadButtonName(Uint8 b) {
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

const char* PadAxisName(Uint8 a) {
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

// Sticks rest a little off centre; below this they read as 0, above it the range starts again at 0.
float StickValue(Sint16 raw, bool trigger) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float dead = trigger ? 0.05f : 0.15f;
    float mag = std::abs(v);
    if (mag < dead) return 0;
    return std::copysign((mag - dead) / (1 - dead), v);
}
}  // namespace

struct Window::Pads {
    std::map<SDL_JoystickID, SDL_GameController*> open;
    ~Pads() {
        for (auto& [id, pad] : open) SDL_GameControllerClose(pad);
    }
};

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, const Options& options,
                                       std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<Window> {
        Log(message);
        if (error) *error = message;
        return nullptr;
    };
    if (gSdlUsers == 0 && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        return fail(std::string("Window: SDL cannot start video: ") + SDL_GetError());
    ++gSdlUsers;
    std::unique_ptr<Window> w(new Window());
    w->pads_ = std::make_unique<Pads>();
#if defined(__ANDROID__) || defined(KORA_GLES)
    w->es_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Multisampling happens in the renderer's own target, so the quality level can change it live.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    width = std::clamp(width, 64, 16384);
    height = std::clamp(height, 64, 16384);
    SDL_Window* sw = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!sw) return fail(std::string("Window: cannot open a window: ") + SDL_GetError());
    w->window_ = sw;
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx)
        return fail(std::string("Window: cannot make an OpenGL ") + (w->es_ ? "ES 3.0" : "3.3 core") +
                    " context: " + SDL_GetError());
    w->context_ = ctx;
    SDL_GL_MakeCurrent(sw, ctx);
    w->fullscreen_ = options.fullscreen;
    w->SetVsync(options.vsync);
    w->RefreshSize();
    return w;
}

void Window::Attach(World& world) {
    if (world_ == &world) return;
    if (world_) world_->RemoveSystem(this);
    world_ = &world;
    world.AddSystem(this);
}

void Window::OnWorldDestroyed(World& world) {
    if (world_ == &world) world_ = nullptr;
}

Window::~Window() {
    if (world_) world_->RemoveSystem(this);
    pads_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (--gSdlUsers == 0) SDL_Quit();
}

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    width_ = std::max(1, w), height_ = std::max(1, h);
    Camera::SetScreenSize(width_, height_);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    RefreshSize();
}

void Window::SetVsync(bool vsync) {
    // Adaptive sync first (late frames tear instead of waiting a whole refresh), then plain.
    if (vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

int Window::AddEventListener(EventListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Window::PollEvents(Input& input) {
    // Touches: last frame's lifted fingers go; the rest hold still until they move.
    std::erase_if(touches_, [](const auto& t) { return t.second.phase == Input::Touch::Phase::Ended; });
    for (auto& [finger, t] : touches_) t.phase = Input::Touch::Phase::Stationary;
    auto touchFor = [&](SDL_FingerID id) -> Input::Touch* {
        for (auto& [finger, t] : touches_)
            if (finger == static_cast<long long>(id)) return &t;
        return nullptr;
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (auto& [id, listener] : listeners_) listener(&e);
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    RefreshSize();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen_);
                if (const char* name = KeyName(e.key.keysym.sym)) input.SetKey(name, down);
                break;
            }
            case SDL_MOUSEMOTION:
                input.SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                input.SetMousePosition({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                if (b >= 0) input.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_FINGERDOWN: {
                Input::Touch t;
                // The lowest id not held by another finger, so ids stay small like on phones.
                t.id = 0;
                while (std::any_of(touches_.begin(), touches_.end(), [&](const auto& p) { return p.second.id == t.id; }))
                    ++t.id;
                t.position = {e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
                t.phase = Input::Touch::Phase::Began;
                touches_.emplace_back(static_cast<long long>(e.tfinger.fingerId), t);
                break;
            }
            case SDL_FINGERMOTION:
                if (Input::Touch* t = touchFor(e.tfinger.fingerId)) {
                    t->position = {e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
                    if (t->phase != Input::Touch::Phase::Began) t->phase = Input::Touch::Phase::Moved;
                }
                break;
            case SDL_FINGERUP:
                if (Input::Touch* t = touchFor(e.tfinger.fingerId)) {
                    t->position = {e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
                    t->phase = Input::Touch::Phase::Ended;
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    pads_->open[id] = pad;
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = pads_->open.find(e.cdevice.which);
                if (it != pads_->open.end()) {
                    SDL_GameControllerClose(it->second);
                    pads_->open.erase(it);
                    for (const char* a : {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"})
                        input.SetAxis(a, 0);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (const char* name = PadAxisName(e.caxis.axis))
                    input.SetAxis(name, StickValue(e.caxis.value, e.caxis.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT));
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const char* name = PadButtonName(e.cbutton.button))
                    input.SetKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }
    std::vector<Input::Touch> list;
    list.reserve(touches_.size());
    for (const auto& [finger, t] : touches_) list.push_back(t);
    input.SetTouches(std::move(list));
}

}  // namespace kora

/*
 * Opens an SDL window with a GL context, tracks its drawable size and full-screen state, and turns
 * SDL events into game input. Create hands the object out only when both window and context exist;
 * the destructor cleans up a half-built one. PollEvents then drives it: listeners see an event
 * first, gamepad plugging is handled here, and the rest goes to the translator, whose answer can
 * quit, refresh the size or toggle full screen. The windows share SDL through a user count.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/detail/DesktopFullscreen.h"
#include "platform/render/detail/SdlInput.h"
#include "platform/render/detail/WebTilt.h"

namespace kora {

namespace {
int gSdlUsers = 0;  // windows alive: SDL is shut down with the last

}  // namespace

// Owns the open controllers, keyed by joystick instance id, the id that a removal event carries.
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
    // Counted right before the Window is made, because its destructor takes the count down again:
    // a later failing return destroys w and stays balanced, while a failed SDL_Init above has
    // counted nothing.
    ++gSdlUsers;
    std::unique_ptr<Window> w(new Window());
    w->pads_ = std::make_unique<Pads>();
    w->translator_ = std::make_unique<detail::SdlInput>();
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    w->es_ = true;  // WebGL 2 is GL ES 3.0
#else
    const char* env = std::getenv("KORA_GLES");
    w->es_ = options.glEs || (env && std::string(env) == "1");
#endif
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, w->es_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, w->es_ ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Multisampling happens in the renderer's own target, so the quality level can change it live.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
    // The page lays the canvas out (the whole view); the window takes its size in CSS pixels and
    // SDL scales the drawable by the device pixel ratio, and follows the page when it resizes.
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1)
        width = static_cast<int>(cssWidth), height = static_cast<int>(cssHeight);
#endif
    // Comes after the page's size was taken, so that is limited too: a width of 0 becomes 64.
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
    // The depth query and the swap interval below work on the current context. The driver may give
    // another depth than was asked for, so the size is read back.
    SDL_GL_MakeCurrent(sw, ctx);
    int depthBits = 0;
    w->depth_ = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits > 0;
    w->SetVsync(options.vsync);
    w->RefreshSize();
    // Opened as a window first, so there is a windowed size to come back to.
    if (options.fullscreen) w->SetFullscreen(true);
    return w;
}

void Window::Attach(World& world) {
    if (world_ == &world) return;
    if (world_) world_->RemoveSystem(this);
    world_ = &world;
    world.AddSystem(this);
}

// Drops the pointer so that neither the destructor nor a later Attach calls into a world that is
// gone.
void Window::OnWorldDestroyed(World& world) {
    if (world_ == &world) world_ = nullptr;
}

// Controllers are closed and the context deleted before the window and SDL itself go. The null
// checks serve a window whose Create stopped halfway.
Window::~Window() {
    if (world_) world_->RemoveSystem(this);
    pads_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (--gSdlUsers == 0) SDL_Quit();
}

// Drawable pixels can outnumber window units: 1280 x 720 on a display scaled by 2 gives 2560 x
// 1440. The floor of 1 keeps both sizes usable as divisors.
void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    width_ = std::max(1, w), height_ = std::max(1, h);
    Camera::SetScreenSize(width_, height_);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::SetFullscreen(bool on) {
    SDL_Window* sw = static_cast<SDL_Window*>(window_);
    // Also guards the saved geometry: going full screen twice would store the display's size as
    // the windowed one.
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(sw, &windowedX_, &windowedY_);
        SDL_GetWindowSize(sw, &windowedW_, &windowedH_);
        SDL_Rect display{};
        if (detail::DesktopCanFullscreen(sw)) {
            if (SDL_SetWindowFullscreen(sw, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                Logf("Window: cannot go full screen: %s", SDL_GetError());
                // fullscreen_ is still false here, so the window goes on counting as windowed and
                // a later call can try again.
                return;
            }
        } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sw)), &display) == 0) {
            // Nobody to ask (no window manager, or one that cannot): SDL would report the display's
            // size while the window keeps its own, and the game would draw a full-screen layout
            // into a corner of it. Cover the display with the window itself instead.
            SDL_SetWindowBordered(sw, SDL_FALSE);
            SDL_SetWindowPosition(sw, display.x, display.y);
            SDL_SetWindowSize(sw, display.w, display.h);
            SDL_RaiseWindow(sw);
            // Tells the way back to restore the border instead of leaving SDL's full-screen mode,
            // which was not entered here.
            coverDisplay_ = true;
        } else {
            Logf("Window: cannot go full screen: %s", SDL_GetError());
            return;
        }
        fullscreen_ = true;
    } else {
        if (coverDisplay_) {
            SDL_SetWindowBordered(sw, SDL_TRUE);
            coverDisplay_ = false;
        } else {
            SDL_SetWindowFullscreen(sw, 0);
        }
        // Some desktops forget the windowed size over a full-screen spell: say it again.
        if (windowedW_ > 0 && windowedH_ > 0) {
            SDL_SetWindowSize(sw, windowedW_, windowedH_);
            SDL_SetWindowPosition(sw, windowedX_, windowedY_);
        }
        fullscreen_ = false;
    }
    RefreshSize();
}

void Window::SetVsync(bool vsync) {
    // Adaptive sync first (late frames tear instead of waiting a whole refresh), then plain.
    if (vsync) {
        // SDL returns non-zero where adaptive sync is not supported.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
int Window::AddEventListener(EventListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Window::PollEvents(Input& input) {
    translator_->BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The pointer is to a local that the next event overwrites, so a listener must copy what
        // it keeps. It must not add or remove listeners during the call, as that would change the
        // vector being walked.
        for (auto& [id, listener] : listeners_) listener(&e);
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            // In an added event `which` is a device index, in a removed one an instance id.
            // Storing pads by instance id lets the removal find its pad.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_->open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            if (onGamepadsChanged) onGamepadsChanged();
            continue;
        }
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            auto it = pads_->open.find(e.cdevice.which);
            if (it != pads_->open.end()) {
                SDL_GameControllerClose(it->second);
                pads_->open.erase(it);
                // An unplugged pad sends no more axis events, so a stick held at that moment would
                // stay pushed.
                detail::SdlInput::ZeroPadAxes(input);
                if (onGamepadsChanged) onGamepadsChanged();
            }
            continue;
        }
        switch (translator_->Handle(e, input, width_, height_)) {
            case detail::SdlInput::Action::Quit: quitRequested_ = true; break;
            // Takes effect inside the loop, so later events of the same batch are translated with
            // the new size.
            case detail::SdlInput::Action::Resized: RefreshSize(); break;
            case detail::SdlInput::Action::ToggleFullscreen: SetFullscreen(!fullscreen_); break;
            case detail::SdlInput::Action::None: break;
        }
    }
    translator_->EndFrame(input);
    // Comes after the translator has finished, so a tilt reading sets the acceleration last;
    // without a reading this step leaves the input alone.
    if (Vector3 g; detail::ReadWebTilt(g)) input.SetAcceleration(g, true);
}

}  // namespace kora

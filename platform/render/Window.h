#pragma once
// The game window: an SDL window with an OpenGL 3.3 core (GL ES 3.0 on phones) context, and the
// source of the player's input. Added to the world as a system, it fills world.input at the start of
// every frame (after the input edges are cleared):
//   keys     "Up" "Down" "Left" "Right" "A".."Z" "0".."9" "Space" "LeftShift" "RightShift"
//            "LeftControl" "Return" "Escape" "Backspace" "Tab" "F1".."F12" (the phone's back button
//            arrives as "Escape")
//   mouse    position in window pixels from the top-left, buttons 0 left, 1 right, 2 middle
//   touch    Input::Touch per finger, pixels from the top-left (taps also move the mouse)
//   gamepad  axes "LeftX" "LeftY" (up is negative) "RightX" "RightY" "TriggerLeft" "TriggerRight"
//            (0..1); buttons as keys "PadA" "PadB" "PadX" "PadY" "PadBack" "PadStart"
//            "PadLeftShoulder" "PadRightShoulder" "PadUp" "PadDown" "PadLeft" "PadRight"
//            "PadLeftStick" "PadRightStick"
// F11 toggles full screen (the desktop's own full screen, or, where no window manager can do that,
// a borderless window over the whole display); a second F11 gives back the window as it was. Raw
// SDL events also go to listeners (the immediate-mode GUI).
//
//   auto window = Window::Create("Kora RC", 1280, 720, {});
//   window->Attach(world);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace kora {

class Input;
namespace detail {
class SdlInput;
}

class Window final : public WorldSystem {
public:
    struct Options {
        bool vsync = true;
        bool fullscreen = false;
        bool resizable = true;
        bool hidden = false;  // tests and benchmarks under a virtual display
        // OpenGL ES 3.0 instead of desktop 3.3 core: always on phones; on desktop when set or when
        // the environment has KORA_GLES=1 (to check the shaders as ES on a development machine).
        bool glEs = false;
        // A depth buffer in the window. Only worth it when the 3D view is drawn at the window's
        // size every frame: it then goes straight to the window instead of being copied there.
        // Without one the view has a target of its own and the window only takes flat layers (the
        // view, the interface), which a software rasteriser fills on a path about twice as fast.
        bool depthBuffer = false;
    };

    // nullptr (with `error` set and logged) when no window or GL context can be made; the caller then
    // runs headless.
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, const Options& options,
                                          std::string* error = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Adds this window to the world's systems so it fills world.input each frame; it leaves again
    // when either of them goes away first.
    void Attach(World& world);
    // Reads every pending event into `input`; call once per frame (OnInput does when attached).
    void PollEvents(Input& input);
    void OnInput(World& world) override { PollEvents(world.input); }
    void OnWorldDestroyed(World& world) override;
    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    void SwapBuffers();

    int Width() const { return width_; }    // drawable pixels
    int Height() const { return height_; }
    void SetTitle(const std::string& title);
    // Full screen on, or back to the windowed size and place it had before.
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return fullscreen_; }
    void SetVsync(bool vsync);
    bool IsGlEs() const { return es_; }
    bool HasDepthBuffer() const { return depth_; }

    // Called after a gamepad was connected or disconnected (hot-plugging), on the main thread.
    std::function<void()> onGamepadsChanged;

    // Raw SDL_Event pointers, in arrival order, before this window translates them.
    using EventListener = std::function<void(const void* sdlEvent)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

    void* NativeWindow() const { return window_; }  // SDL_Window*
    void* GlContext() const { return context_; }    // SDL_GLContext

private:
    Window() = default;
    void RefreshSize();
    struct Pads;

    World* world_ = nullptr;
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool quitRequested_ = false;
    bool fullscreen_ = false;
    bool coverDisplay_ = false;  // full screen done by hand: a borderless window the display's size
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // to go back to
    bool es_ = false;
    bool depth_ = false;
    std::vector<std::pair<int, EventListener>> listeners_;
    int nextListener_ = 1;
    std::unique_ptr<detail::SdlInput> translator_;
    std::unique_ptr<Pads> pads_;
};

}  // namespace kora

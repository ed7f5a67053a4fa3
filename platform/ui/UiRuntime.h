#pragma once
// One call that gives a world its whole interface: the canvases (UiSystem), the immediate-mode GUI
// with the F1 overlay (GuiSystem), and, for `kora --script FILE`, a ScriptRunner. Call it after the
// window is attached and the renderer created (either may be null when running headless):
//     auto window = Window::Create("Kora RC", 1280, 720, {});        // may fail: headless
//     if (window) window->Attach(world);
//     auto renderer = RenderSystem::Create(world, window.get());
//     kora::UiRuntime ui = kora::UiRuntime::Install(world, window.get(), renderer.get(), {scriptPath});
//     while (!quit) {
//         world.Tick(dt);
//         if (ui.script && ui.script->Finished()) return ui.script->ExitCode();
//     }
// The systems belong to the world. The window (and its GL context) must outlive the world.

#include <string>

namespace kora {

class World;
class Window;
class RenderSystem;
class UiSystem;
class GuiSystem;
class ScriptRunner;

struct UiRuntime {
    struct Options {
        std::string scriptPath;  // empty: no scripted run
    };

    UiSystem* ui = nullptr;
    GuiSystem* gui = nullptr;
    ScriptRunner* script = nullptr;  // set when Options::scriptPath was given

    static UiRuntime Install(World& world, Window* window, RenderSystem* renderer, const Options& options = {});
};

}  // namespace kora

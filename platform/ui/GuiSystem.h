#pragma once
// Runs Dear ImGui for one world: the components' OnGui (Gui:: calls) and the F1 developer overlay.
// Install after the UiSystem:
//     auto gui = kora::GuiSystem::Install(world);                 // headless: logic only
//     gui->AttachWindow(sdlWindow, glContext, "#version 330 core"); // with a window: it draws too
//     ... in the window's event loop: gui->ProcessEvent(event);    // keys, text, wheel
// The window must present (swap) after this system's OnGuiEnd, which draws ImGui over the frame.
// ImGui reads the pointer from world.input, so scripted clicks reach Gui:: buttons exactly as a
// player's do; the SDL events only add keyboard, text and wheel input for the overlay's fields.

#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/DevOverlay.h"
#include "platform/ui/detail/GuiPass.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace kora {

class GuiBackend;

class GuiSystem final : public WorldSystem {
public:
    using ButtonRecord = detail::GuiButtonRecord;

    [[nodiscard]] static std::unique_ptr<GuiSystem> Install(World& world);
    static GuiSystem* Of(const World& world);
    ~GuiSystem() override;

    // Draws to this window's GL context (current on this thread) from now on. False, with a log
    // line, when the GL back end cannot start; the GUI then keeps running without drawing.
    bool AttachWindow(SDL_Window* window, void* glContext, const char* glslVersion = nullptr);
    void DetachWindow();  // before the GL context goes away
    bool HasDisplay() const { return backend_ != nullptr; }
    // Returns true when ImGui wants the event (typing into an overlay field).
    bool ProcessEvent(const SDL_Event& event);

    // Used when the world has no UiSystem (which otherwise tells the screen size).
    void SetScreenSize(float width, float height);

    DevOverlay& Overlay() { return overlay_; }
    // The Gui::Button calls of the last finished pass (scripts click them by label).
    const std::vector<ButtonRecord>& LastButtons() const { return lastButtons_; }
    // The GUI had the mouse last pass (over an overlay window or a Gui:: element).
    bool WantsMouse() const { return wantsMouse_; }

    void OnGuiBegin(World& world) override;
    void OnGuiEnd(World& world) override;

private:
    explicit GuiSystem(World& world);
    Vector2 ScreenSize() const;

    World& world_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<GuiBackend> backend_;
    detail::GuiPass pass_;
    bool inPass_ = false;
    std::vector<ButtonRecord> lastButtons_;
    bool wantsMouse_ = false;
    float width_ = 1280, height_ = 720;
    DevOverlay overlay_;
};

}  // namespace kora

#pragma once
// Runs Dear ImGui for one world: the components' OnGui (Gui:: calls) and the F1 developer overlay.
// Install after the UiSystem; the world owns it:
//     kora::GuiSystem& gui = kora::GuiSystem::Install(world);   // headless: logic only
//     gui.AttachWindow(*window);                                 // with a window: it draws too
//     renderer->SetGuiRenderer([&gui] { gui.DrawToWindow(); });  // between the overlay and the swap
// AttachWindow listens to the window's SDL events (keys, text, wheel) until DetachWindow or the
// system goes; the window and its GL context must outlive it (destroy the world first).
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
class Window;

class GuiSystem final : public WorldSystem {
public:
    using ButtonRecord = detail::GuiButtonRecord;

    // The world's GuiSystem, created (and owned by the world) on first call.
    static GuiSystem& Install(World& world);
    static GuiSystem* Of(const World& world);
    ~GuiSystem() override;

    // Draws to this window's GL context (current on this thread) from now on. False, with a log
    // line, when the GL back end cannot start; the GUI then keeps running without drawing.
    bool AttachWindow(Window& window);
    bool AttachWindow(SDL_Window* window, void* glContext, const char* glslVersion);
    void DetachWindow();  // before the GL context goes away
    bool HasDisplay() const { return backend_ != nullptr; }
    // Returns true when ImGui wants the event (typing into an overlay field). AttachWindow(Window&)
    // feeds the window's events here itself.
    bool ProcessEvent(const SDL_Event& event);
    // Ends this frame's GUI pass if still open and draws it into the attached window. The renderer
    // calls it after the 2D overlay, before presenting (RenderSystem::SetGuiRenderer).
    void DrawToWindow();

    // Used when the world has no UiSystem (which otherwise tells the screen size).
    void SetScreenSize(float width, float height);

    DevOverlay& Overlay() { return overlay_; }
    // The Gui::Button calls of the last finished pass (scripts click them by label).
    const std::vector<ButtonRecord>& LastButtons() const { return lastButtons_; }
    // The GUI had the mouse last pass: over one of its windows (the overlay's, while F1 shows
    // them) or a Gui:: element, or dragging one of its items. Not merely because a button is held:
    // a press on the canvases stays theirs. The UiSystem is told where the GUI's windows are, so a
    // press landing there is the GUI's even in the frame the pointer arrives.
    bool WantsMouse() const { return wantsMouse_; }

    void OnGuiBegin(World& world) override;
    void OnGuiEnd(World& world) override;
    void OnWorldDestroyed(World& world) override;

private:
    explicit GuiSystem(World& world);
    Vector2 ScreenSize() const;
    void BeginFrame();  // ImGui's frame for this pass, with the full-screen window the Gui:: calls draw in
    void FinishPass();

    World& world_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<GuiBackend> backend_;
    detail::GuiPass pass_;
    bool inPass_ = false;
    std::vector<ButtonRecord> lastButtons_;
    bool wantsMouse_ = false;
    bool pointerDownAtLastFrame_ = false;  // at the last ImGui frame (a pass may have none headless)
    float width_ = 1280, height_ = 720;
    DevOverlay overlay_;
    Window* window_ = nullptr;  // whose events we listen to
    int listener_ = 0;
};

}  // namespace kora

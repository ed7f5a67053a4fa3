#pragma once
// Runs the canvases of one world. Install it once per world, after the window's system (which feeds
// the input); the world owns it:
//     kora::UiSystem& ui = kora::UiSystem::Install(world);
//     ui.SetScreenSizeSource([&] { return Vector2(window.Width(), window.Height()); });  // or
//     ui.SetScreenSize(width, height);                    // headless default 1280x720
// Phase 1 (OnInput): lays out, then routes the mouse and every touch through the same path: the
// topmost element under the pointer is hovered, pressed and clicked (see Selectable, Button).
// Phase 5 (OnFrameEnd): lays out again with the frame's changes and draws every canvas into
// FrameOverlay(), so the overlay is complete before any renderer's OnRender, whatever the order
// of the systems.
// Game code asks PointerOverUi() before reacting to a press, so a tap on a button is not also a
// tap on the road.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/UiLayout.h"

namespace kora {

class DrawList2D;
class Graphic;
class Selectable;

class UiSystem final : public WorldSystem {
public:
    // The world's UiSystem, created (and owned by the world) on first call.
    static UiSystem& Install(World& world);
    static UiSystem* Of(const World& world);
    // False when the world has no UiSystem.
    static bool PointerOverUi(const World& world);
    ~UiSystem() override;

    World& GetWorld() const { return world_; }
    void SetScreenSize(float width, float height);
    // Asked for the screen size at the start of every frame (the window's drawable size).
    void SetScreenSizeSource(std::function<Vector2()> source) { sizeSource_ = std::move(source); }
    Vector2 ScreenSize() const { return {width_, height_}; }
    void SetSafeArea(SafeArea insets) { safe_ = insets; }
    // Off when nothing will ever show the interface (a headless run): layout, tints and text keep
    // working for scripts, but no quads are made and no glyph is rasterised.
    void SetDrawing(bool on) { drawing_ = on; }
    SafeArea GetSafeArea() const { return safe_; }

    // Whether the mouse or any touch is over a UI element (or holding one) this frame, or the
    // immediate-mode GUI wants the mouse.
    bool PointerOverUi() const;
    bool TouchOverUi(int touchId) const;
    // Set by the GUI system after each pass: where its windows and elements are, and whether it
    // holds the mouse anyway (dragging one of its sliders). A press there is the GUI's, so the
    // canvases leave it alone; a press the canvases took stays theirs until it is let go.
    void SetGuiMouse(bool holding, std::vector<UiRect> areas) {
        guiHoldsMouse_ = holding;
        guiAreas_ = std::move(areas);
    }
    bool GuiHasMouseAt(Vector2 position) const;

    struct Hit {
        Selectable* selectable = nullptr;  // interactable element that would get the press
        SceneObject* object = nullptr;     // topmost object hit (graphic or selectable)
        bool overUi = false;
    };
    // What a pointer at `position` (window pixels) would hit. Outside the system's own passes these
    // lay out afresh first, so they never read objects destroyed since the last pass.
    Hit HitTest(Vector2 position);
    // The object's rectangle; false when it is not laid out (hidden, or not under a live canvas).
    bool ScreenRectOf(const SceneObject& object, UiRect& rect);
    // Lays out now.
    void UpdateLayout();
    const UiFrame& Frame();
    // Draws every canvas into `list` (the system draws into FrameOverlay() itself each frame).
    void Draw(DrawList2D& list);

    void OnInput(World& world) override;
    void OnFrameEnd(World& world) override;
    void OnWorldDestroyed(World& world) override;

private:
    explicit UiSystem(World& world);
    struct Pointer {
        int id = 0;
        Vector2 position, pressPosition, lastDragPosition;
        bool down = false;
        bool overUi = false;
        bool seen = false;
        Handle<Selectable> pressed;
        Handle<Selectable> over;  // element under it (hover for the mouse; touches only while down)
    };
    void Route(Pointer& p, Vector2 position, bool down, bool blocked);
    void UpdateSelectables();
    void Fresh() {
        if (!inPass_) UpdateLayout();
    }
    Hit HitTestNow(Vector2 position) const;
    void IndexNodes();
    void DrawNodes(DrawList2D& list);

    World& world_;
    float width_ = 1280, height_ = 720;
    SafeArea safe_;
    UiFrame frame_;
    Pointer mouse_;
    std::unordered_map<int, Pointer> touches_;
    bool guiHoldsMouse_ = false;
    std::vector<UiRect> guiAreas_;
    bool drawing_ = true;
    bool inPass_ = false;  // inside OnInput/OnFrameEnd, where the layout is this frame's
    std::function<Vector2()> sizeSource_;
};

}  // namespace kora

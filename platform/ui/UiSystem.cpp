#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>  // size_t, which DrawList2D.h uses without including
#include <map>
#include <set>

#include "platform/core/SceneObject.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/UiPainter.h"

namespace kora {
namespace {
std::map<const World*, UiSystem*>& Systems() {
    static std::map<const World*, UiSystem*> systems;
    return systems;
}
}  // namespace

UiSystem& UiSystem::Install(World& world) {
    if (UiSystem* existing = Of(world)) return *existing;
    UiSystem& s = world.OwnSystem(std::unique_ptr<UiSystem>(new UiSystem(world)));
    Systems()[&world] = &s;
    FontLibrary::Get().UseContentDir(world.ContentDir());
    SpriteLibrary::Get().UseContentDir(world.ContentDir());
    return s;
}

void UiSystem::OnWorldDestroyed(World& world) {
    auto& systems = Systems();
    if (auto it = systems.find(&world); it != systems.end() && it->second == this) systems.erase(it);
}

UiSystem::UiSystem(World& world) : world_(world) { mouse_.id = PointerEvent::kMouse; }

UiSystem::~UiSystem() {
    world_.RemoveSystem(this);
    auto& systems = Systems();
    if (auto it = systems.find(&world_); it != systems.end() && it->second == this) systems.erase(it);
}

UiSystem* UiSystem::Of(const World& world) {
    auto& systems = Systems();
    auto it = systems.find(&world);
    return it == systems.end() ? nullptr : it->second;
}

bool UiSystem::PointerOverUi(const World& world) {
    const UiSystem* s = Of(world);
    return s && s->PointerOverUi();
}

void UiSystem::SetScreenSize(float width, float height) {
    width_ = std::isfinite(width) && width >= 1 ? width : 1;
    height_ = std::isfinite(height) && height >= 1 ? height : 1;
}

bool UiSystem::GuiHasMouseAt(Vector2 position) const {
    if (guiHoldsMouse_) return true;
    for (const UiRect& r : guiAreas_)
        if (r.Contains(position)) return true;
    return false;
}

bool UiSystem::PointerOverUi() const {
    if (mouse_.overUi || GuiHasMouseAt(mouse_.position)) return true;
    for (const auto& [id, p] : touches_)
        if (p.overUi) return true;
    return false;
}

bool UiSystem::TouchOverUi(int touchId) const {
    auto it = touches_.find(touchId);
    return it != touches_.end() && it->second.overUi;
}

void UiSystem::UpdateLayout() { UiLayout::Run(world_, width_, height_, safe_, world_.time.frameCount, frame_); }

// Whoever asks for the frame may look objects up in it: the index is filled on the first ask.
const UiFrame& UiSystem::Frame() {
    Fresh();
    IndexNodes();
    return frame_;
}

void UiSystem::IndexNodes() {
    if (!frame_.index.empty()) return;
    for (size_t i = 0; i < frame_.nodes.size(); ++i) frame_.index[frame_.nodes[i].object] = static_cast<int>(i);
}

bool UiSystem::ScreenRectOf(const SceneObject& object, UiRect& rect) {
    Fresh();
    IndexNodes();
    auto it = frame_.index.find(&object);
    if (it == frame_.index.end()) return false;
    rect = frame_.nodes[static_cast<size_t>(it->second)].rect;
    return true;
}

UiSystem::Hit UiSystem::HitTest(Vector2 position) {
    Fresh();
    return HitTestNow(position);
}

UiSystem::Hit UiSystem::HitTestNow(Vector2 position) const {
    Hit hit;
    for (int i = static_cast<int>(frame_.nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = frame_.nodes[static_cast<size_t>(i)];
        if (!n.rect.Contains(position)) continue;
        bool catches = n.selectable != nullptr;
        for (int g = 0; g < n.graphicCount && !catches; ++g)
            catches = frame_.graphics[static_cast<size_t>(n.firstGraphic + g)]->raycastTarget;
        // Something a handler hid earlier this frame no longer catches the pointer.
        if (!catches || !n.object->ActiveInHierarchy()) continue;
        hit.overUi = true;
        hit.object = n.object;
        // The nearest Selectable at or above it decides; a disabled one still blocks.
        for (int k = i; k >= 0; k = frame_.nodes[static_cast<size_t>(k)].parent) {
            Selectable* s = frame_.nodes[static_cast<size_t>(k)].selectable;
            if (s && s->IsActiveAndEnabled()) {
                if (s->IsInteractable()) hit.selectable = s;
                break;
            }
        }
        return hit;
    }
    return hit;
}

void UiSystem::Route(Pointer& p, Vector2 position, bool down, bool blocked) {
    bool wasDown = p.down;
    // `blocked` (the GUI or a finger has the mouse) decides who takes a new press. A press the
    // canvases already hold stays theirs until it is let go, however long it lasts and whatever
    // the GUI thinks of the mouse meanwhile: otherwise its release would go nowhere.
    const bool ours = wasDown && p.pressed;
    Hit hit = blocked && !ours ? Hit{} : HitTestNow(position);
    p.position = position;
    PointerEvent e{p.id, position, p.pressPosition};
    if (down && !wasDown) {
        p.pressPosition = e.pressPosition = position;
        p.lastDragPosition = position;
        p.pressed = hit.selectable;
        if (hit.selectable) hit.selectable->OnPointerDown(e);
    } else if (down && wasDown) {
        if (Selectable* s = p.pressed.Get(); s && !(position == p.lastDragPosition)) {
            p.lastDragPosition = position;
            s->OnDrag(e);
        }
    } else if (!down && wasDown) {
        if (Selectable* s = p.pressed.Get()) {
            p.pressed = nullptr;
            s->OnPointerUp(e);
            // Released on the element it pressed: a click. Slid off first: nothing.
            if (hit.selectable == s && s->IsInteractable()) s->OnPointerClick(e);
        }
    }
    p.down = down;
    bool hovers = p.id == PointerEvent::kMouse || down;
    p.over = hovers ? hit.selectable : nullptr;
    p.overUi = hit.overUi || p.pressed;
}

void UiSystem::OnInput(World& world) {
    if (sizeSource_) {
        Vector2 size = sizeSource_();
        SetScreenSize(size.x, size.y);
    }
    UpdateLayout();
    inPass_ = true;
    const Input& in = world.input;
    std::set<int> present;
    bool touchActivity = !in.Touches().empty();
    for (const Input::Touch& t : in.Touches()) {
        present.insert(t.id);
        Pointer& p = touches_[t.id];
        p.id = t.id;
        bool down = t.phase != Input::Touch::Phase::Ended;
        const bool gui = GuiHasMouseAt(t.position);  // the GUI reads the first finger as its mouse
        if (!p.seen && !down) Route(p, t.position, true, gui);  // a tap that began and ended within a frame
        Route(p, t.position, down, gui);
        p.seen = true;
    }
    // A touch that vanished without ending (the system took it): let go without clicking.
    for (auto it = touches_.begin(); it != touches_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        if (Selectable* s = it->second.pressed.Get()) s->OnPointerUp(PointerEvent{it->first, it->second.position, it->second.pressPosition});
        it = touches_.erase(it);
    }
    // While fingers are down the mouse is ignored: systems copy touches to the mouse, which would
    // press the same button twice.
    const bool mouseBlocked = touchActivity || GuiHasMouseAt(in.MousePosition());
    // Pressed and let go between two frames (a quick click, or a slow frame): both halves count.
    if (!mouse_.down && in.GetMouseButtonDown(0) && !in.GetMouseButton(0))
        Route(mouse_, in.MousePosition(), true, mouseBlocked);
    Route(mouse_, in.MousePosition(), in.GetMouseButton(0), mouseBlocked);
    UpdateSelectables();
    inPass_ = false;
}

void UiSystem::UpdateSelectables() {
    for (const UiNode& n : frame_.nodes) {
        Selectable* s = n.selectable;
        if (!s) continue;
        bool hovered = mouse_.over == s, pressed = mouse_.pressed == s && mouse_.over == s;
        for (const auto& [id, p] : touches_) {
            hovered = hovered || p.over == s;
            pressed = pressed || (p.pressed == s && p.over == s);
        }
        s->SetPointerState(hovered, pressed);
    }
}

void UiSystem::Draw(DrawList2D& list) {
    Fresh();
    DrawNodes(list);
}

void UiSystem::DrawNodes(DrawList2D& list) {
    FontLibrary::Get().BeginFrame();
    list.SetClip(0, 0, 0, 0);
    UiPainter painter(list);
    for (const UiNode& n : frame_.nodes) {
        // Scaled to nothing (a pop-up before it grows in): nothing to draw, text included.
        if (std::abs(n.scale.x) < 1e-4f || std::abs(n.scale.y) < 1e-4f) continue;
        for (int g = 0; g < n.graphicCount; ++g) {
            Graphic* graphic = frame_.graphics[static_cast<size_t>(n.firstGraphic + g)];
            if (graphic->IsActiveAndEnabled()) graphic->Draw(painter, n.rect, n.pixelsPerUnit);
        }
    }
    FontLibrary::Get().Upload();
}

void UiSystem::OnFrameEnd(World& world) {
    // Laid out again for drawing. With nothing to draw (headless) the frame's first pass serves the
    // tints; whoever asks for rectangles afterwards (HitTest, ScreenRectOf, Frame) gets a fresh pass.
    if (drawing_) UpdateLayout();
    inPass_ = true;
    for (const UiNode& n : frame_.nodes)
        if (n.selectable && n.selectable->IsActiveAndEnabled()) n.selectable->UpdateTint(world.time.unscaledDeltaTime);
    if (drawing_) DrawNodes(FrameOverlay());
    inPass_ = false;
}

}  // namespace kora

/*
 * Rebuilds the flat list of UI nodes for one frame from a world's canvases. Run picks the enabled
 * canvases with no enabled canvas above them, sorts them and gives each a root box; Pass then
 * walks the object tree, Add appending a node and Children placing each active child inside its
 * parent's box. Boxes stay in canvas units with y up while they nest, and each node also gets its
 * rectangle in window pixels with y down. The roots share the same output vectors, so node and
 * graphic indices run across the whole frame.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PortraitRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace kora {
namespace {

// What a component is to the layout. Asked once per class: a node has several components, and each
// would otherwise be asked about each role in turn.
enum Role : unsigned char { kGraphic = 1, kSelectable = 2, kSlider = 4 };

unsigned char RolesOf(Component* c) {
    auto ask = [c] {
        return static_cast<unsigned char>((ComponentAs<Graphic>(c) ? kGraphic : 0) |
                                          (ComponentAs<Selectable>(c) ? kSelectable : 0) |
                                          (ComponentAs<Slider>(c) ? kSlider : 0));
    };
    // A negative class index has no slot in the cache, so the casts are made afresh each time.
    const int k = c->ClassIndex();
    if (k < 0) return ask();
    // Each thread fills its own table, so no lock is needed. The role bits add up to 7 at most,
    // which leaves -1 free as the marker.
    thread_local std::vector<signed char> roles;  // -1 not asked yet
    const auto i = static_cast<size_t>(k);
    if (i >= roles.size()) roles.resize(i + 1, -1);
    if (roles[i] < 0) roles[i] = static_cast<signed char>(ask());
    return static_cast<unsigned char>(roles[i]);
}

// The roles of one object's components, in their order, read once for both steps that need them.
struct Roles {
    // Only the first 24 components have their roles stored; At asks again for later ones, so
    // longer lists still work. `any` covers the whole list, including components past the limit.
    static constexpr size_t kKept = 24;
    unsigned char of[kKept];
    unsigned char any = 0;
    size_t count = 0;
    explicit Roles(const SceneObject& o) {
        for (const auto& c : o.Components()) {
            const unsigned char r = RolesOf(c.get());
            if (count < kKept) of[count] = r;
            ++count;
            any |= r;
        }
    }
    unsigned char At(size_t i, Component* c) const { return i < kKept ? of[i] : RolesOf(c); }
};

struct Pass {
    UiFrame& out;
    bool portrait;
    float screenHeight;
    float canvasScale;
    long long frame;
    Canvas* canvas;

    // Flips y: the box's top edge becomes the distance down from the window's top. With
    // screenHeight 600, canvasScale 2 and maxY 250, y is 600 - 500 = 100.
    UiRect ToPixels(const RectTransform::Box& b) const {
        return {b.minX * canvasScale, screenHeight - b.maxY * canvasScale, b.Width() * canvasScale,
                b.Height() * canvasScale};
    }

    // `rt` is the object's RectTransform, when the caller has looked it up already.
    int Add(SceneObject& o, int parent, const RectTransform::Box& box, Vector2 scale, RectTransform* rt,
            const Roles& roles) {
        UiNode n;
        n.object = &o;
        n.canvas = canvas;
        n.parent = parent;
        n.box = box;
        n.scale = scale;
        n.rect = ToPixels(box);
        // One number has to serve both axes, so the smaller magnitude is used: canvas scale 2 with
        // object scale (2, -0.5) gives 1.
        n.pixelsPerUnit = canvasScale * std::min(std::abs(scale.x), std::abs(scale.y));
        // All of this object's graphics are pushed before any child is visited, so a start and a
        // count are enough to describe them.
        n.firstGraphic = static_cast<int>(out.graphics.size());
        const auto& components = o.Components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->IsEnabled()) continue;
            // The static_casts below rest on these bits, so `roles` must come from this same
            // object with its component list unchanged. A Graphic is never taken as the
            // selectable, and the first enabled Selectable wins.
            const unsigned char r = roles.At(i, c);
            if (r & kGraphic) out.graphics.push_back(static_cast<Graphic*>(c));
            else if ((r & kSelectable) && !n.selectable) n.selectable = static_cast<Selectable*>(c);
        }
        n.graphicCount = static_cast<int>(out.graphics.size()) - n.firstGraphic;
        if (rt) UiLayout::Record(*rt, n.rect, n.pixelsPerUnit, frame);
        int index = static_cast<int>(out.nodes.size());
        out.nodes.push_back(n);
        return index;
    }

    void Children(SceneObject& o, int node) {
        for (size_t i = 0; i < o.ChildCount(); ++i) {
            SceneObject* child = o.Child(i);
            // Skipping an inactive child skips its whole subtree, since the recursion happens only
            // below.
            if (!child || !child->ActiveSelf()) continue;
            // Box and scale are copied because Add and the recursion grow out.nodes, which can
            // move its elements and leave this reference dangling. The node is looked up again by
            // index for each child.
            const UiNode& parent = out.nodes[static_cast<size_t>(node)];
            RectTransform::Box parentBox = parent.box;
            Vector2 parentScale = parent.scale;
            Vector3 ls = child->GetTransform().LocalScale();
            Vector2 own{ls.x, ls.y};
            const Roles roles(*child);
            // Runs before the slider's box and its children are placed, so what it changes on them
            // counts in this pass.
            if (roles.any & kSlider)
                if (auto* slider = child->GetComponent<Slider>()) slider->UpdateVisuals();
            // An object with neither rect component fills its parent's box, though its own scale
            // is still passed on to its children.
            RectTransform::Box box = parentBox;
            RectTransform* rt = child->GetComponent<RectTransform>();
            const PortraitRect* upright = portrait ? child->GetComponent<PortraitRect>() : nullptr;
            // In portrait an enabled PortraitRect replaces the RectTransform's placement, and its
            // extra scale must be in `own` before Place and before the product handed to Add.
            if (upright && upright->IsEnabled()) {
                own = {own.x * upright->EffectiveScale(), own.y * upright->EffectiveScale()};
                box = upright->Place(parentBox, parentScale, own);
            } else if (rt) {
                box = rt->Place(parentBox, parentScale, own);
            }
            int index = Add(*child, node, box, {parentScale.x * own.x, parentScale.y * own.y}, rt, roles);
            Children(*child, index);
        }
    }
};

// A disabled canvas above does not count, so a canvas nested under it becomes a root itself. One
// under an enabled canvas is laid out as an ordinary node of that tree.
bool HasCanvasAncestor(const SceneObject& o) {
    for (SceneObject* p = o.Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) return true;
    return false;
}

}  // namespace

void UiLayout::Run(const World& world, float screenWidth, float screenHeight, SafeArea safe, long long frame,
                   UiFrame& out) {
    out.nodes.clear();
    out.graphics.clear();
    // The index holds node numbers of the previous pass, so it has to go together with the nodes.
    out.index.clear();
    out.screenWidth = screenWidth;
    out.screenHeight = screenHeight;
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Live())
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled() && !HasCanvasAncestor(c->Owner())) roots.push_back(c);
    // Canvases with equal sortOrder keep their order from Live(), so their drawing order does not
    // depend on the sort.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : roots) {
        float k = canvas->ScaleFor(screenWidth, screenHeight);
        SafeArea s = canvas->useSafeArea ? safe : SafeArea{};
        RectTransform::Box root;
        // Converts the window minus its insets to canvas units; the bottom inset gives minY
        // because y points up. A 1920 pixel wide window with a right inset of 60 and k = 2 gives
        // maxX = 930. The max calls keep the box from turning inside out when insets exceed the
        // window.
        root.minX = s.left / k;
        root.minY = s.bottom / k;
        root.maxX = std::max(root.minX, (screenWidth - s.right) / k);
        root.maxY = std::max(root.minY, (screenHeight - s.top) / k);
        Pass pass{out, PortraitRect::IsPortrait(screenWidth, screenHeight), screenHeight, k, frame, canvas};
        // The root takes its box and a scale of 1 directly, so the canvas object's own transform
        // scale is not applied.
        int index = pass.Add(canvas->Owner(), -1, root, {1, 1}, canvas->Owner().GetComponent<RectTransform>(),
                             Roles(canvas->Owner()));
        pass.Children(canvas->Owner(), index);
    }
}

}  // namespace kora

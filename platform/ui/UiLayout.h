#pragma once
// One layout pass over the live canvases of a world: every active UI object's rectangle in window
// pixels, in drawing order (canvases by sortOrder, each tree depth first, parents before children).
// The pointer is routed against the same list, from its end, so what is drawn on top is hit first.

#include <unordered_map>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRect.h"

namespace kora {

class Canvas;
class Graphic;
class SceneObject;
class Selectable;
class World;

struct UiNode {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;      // the root canvas this node belongs to
    int parent = -1;               // node index; -1 for a canvas root
    UiRect rect;                   // window pixels
    float pixelsPerUnit = 1;       // canvas scale times accumulated object scale
    RectTransform::Box box;        // canvas units, y up
    Vector2 scale{1, 1};           // accumulated object scale
    Selectable* selectable = nullptr;  // enabled Selectable on this object
    int firstGraphic = 0, graphicCount = 0;  // into UiFrame::graphics, enabled ones only
};

struct UiFrame {
    std::vector<UiNode> nodes;
    std::vector<Graphic*> graphics;
    // object -> node; left empty by the pass (most frames nobody asks) and filled on the first
    // UiSystem::ScreenRectOf or UiSystem::Frame after it
    std::unordered_map<const SceneObject*, int> index;
    float screenWidth = 0, screenHeight = 0;
};

struct SafeArea {
    float left = 0, top = 0, right = 0, bottom = 0;  // pixels kept clear (notches, rounded corners)
};

class UiLayout {
public:
    static void Run(const World& world, float screenWidth, float screenHeight, SafeArea safe, long long frame,
                    UiFrame& out);
    // Stores a pass's result on the object's RectTransform (what ScreenRect() reads).
    static void Record(RectTransform& rt, const UiRect& rect, float pixelsPerUnit, long long frame) {
        rt.screenRect_ = rect;
        rt.pixelsPerUnit_ = pixelsPerUnit;
        rt.laidOutFrame_ = frame;
    }
};

}  // namespace kora

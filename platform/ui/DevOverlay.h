#pragma once
// The developer overlay, toggled with F1: a frame-time graph with the world's clock, the scene's
// object tree, and an inspector that shows (and edits, live) every declared field of the selected
// object's components. Drawn by the GuiSystem after the components' OnGui.

#include <array>

#include "platform/core/Handle.h"

namespace kora {

class World;
class SceneObject;

class DevOverlay {
public:
    bool visible = false;

    void RecordFrame(float realDeltaSeconds);  // every frame, shown or not, so the graph has history
    void Draw(World& world);                   // inside an ImGui frame

    void Select(SceneObject* object) { selected_ = object; }
    SceneObject* Selected() const { return selected_.Get(); }

    static constexpr int kFrames = 240;

private:
    void DrawFrameWindow(World& world);
    void DrawSceneWindow(World& world);
    void DrawInspector();
    void DrawNode(SceneObject& o);

    std::array<float, kFrames> frameMs_{};
    int head_ = 0, recorded_ = 0;
    Handle<SceneObject> selected_;
};

}  // namespace kora

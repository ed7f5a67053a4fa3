#pragma once
// The developer overlay, toggled with F1: a frame-time graph with the world's clock, the scene's
// object tree, and an inspector that shows (and edits, live) every declared field of the selected
// object's components. Drawn by the GuiSystem after the components' OnGui.

#include <array>
#include <map>
#include <set>
#include <string>

#include "platform/core/Handle.h"

namespace kora {

class World;
class SceneObject;
class Component;

class DevOverlay {
public:
    bool visible = false;

    void RecordFrame(float realDeltaSeconds);  // every frame, shown or not, so the graph has history
    void Draw(World& world);                   // inside an ImGui frame
    // A content change the watcher refused, shown whether or not the overlay is: whoever edited the
    // file is looking at the game and must see why nothing changed.
    void DrawContentProblem();

    void Select(SceneObject* object) { selected_ = object; }
    SceneObject* Selected() const { return selected_.Get(); }

    static constexpr int kFrames = 240;

private:
    void DrawFrameWindow(World& world);
    void DrawSceneWindow(World& world);
    void DrawInspector(World& world);
    void DrawSaveRow(World& world, Component& c);
    void DrawNode(SceneObject& o);

    std::array<float, kFrames> frameMs_{};
    int head_ = 0, recorded_ = 0;
    Handle<SceneObject> selected_;
    // Fields tuned in the inspector since the object was selected, per component: what "Save to
    // file" writes (values the game itself changes while it runs are left out).
    const SceneObject* editedObject_ = nullptr;
    std::map<const Component*, std::set<std::string>> edited_;
    std::string saveMessage_;
    bool saveOk_ = false;
};

}  // namespace kora

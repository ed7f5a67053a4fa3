/*
 * Draws ImGui tool windows for a running world: frame timings, the object tree and an editor for
 * the selected object. RecordFrame fills a ring of frame times that DrawFrameWindow averages and
 * plots. A click in DrawNode sets selected_, and since Draw runs the inspector after the tree, the
 * new choice shows in the same frame. The names of fields edited there collect in edited_ by
 * component, for DrawSaveRow to save, until another object is selected. DrawContentProblem is not
 * part of Draw and shows its window only while there is a problem to report.
 */
#include "platform/ui/DevOverlay.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/ComponentSaver.h"
#include "platform/core/ContentWatcher.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/ImGuiFieldEditor.h"

namespace kora {

// Stores seconds as milliseconds, so 0.016 becomes 16. head_ is the slot to write next, which is
// also the oldest one once the ring is full; recorded_ stops at kFrames and keeps slots not yet
// written out of the average.
void DevOverlay::RecordFrame(float dt) {
    frameMs_[static_cast<size_t>(head_)] = dt * 1000.0f;
    head_ = (head_ + 1) % kFrames;
    recorded_ = std::min(recorded_ + 1, kFrames);
}

void DevOverlay::Draw(World& world) {
    DrawFrameWindow(world);
    DrawSceneWindow(world);
    DrawInspector(world);
}

void DevOverlay::DrawContentProblem() {
    const std::string& problem = ContentWatcher::Problem();
    if (problem.empty()) return;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The pivot {0, 1} pins the window's bottom left corner, so a longer message makes it grow
    // upwards.
    ImGui::SetNextWindowPos({10, vp->Size.y - 10}, ImGuiCond_Always, {0, 1});
    ImGui::SetNextWindowSizeConstraints({200, 0}, {vp->Size.x * 0.7f, vp->Size.y * 0.4f});
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Content not reloaded", nullptr,
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav)) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 120, 100, 255));
        // An auto-resizing window takes its width from its content, so the text needs a wrap
        // position of its own. It lies just inside the width limit above: on a 1000 pixel
        // viewport, 680 against 700.
        ImGui::PushTextWrapPos(vp->Size.x * 0.68f);
        ImGui::TextUnformatted(problem.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::TextDisabled("The running scene stays as it was; save the file again once it is mended.");
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // if.
    ImGui::End();
}

void DevOverlay::DrawFrameWindow(World& world) {
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({380, 280}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Frame (F1)")) {
        float sum = 0, worst = 0;
        for (int i = 0; i < recorded_; ++i) {
            // Walks back from the newest slot. Adding kFrames keeps the left side of % from going
            // negative: with head_ at 0 and i at 0 the index is kFrames - 1.
            float ms = frameMs_[static_cast<size_t>((head_ - 1 - i + kFrames) % kFrames)];
            sum += ms;
            worst = std::max(worst, ms);
        }
        float avg = recorded_ ? sum / static_cast<float>(recorded_) : 0;
        char overlay[96];
        std::snprintf(overlay, sizeof overlay, "%.2f ms avg (%.0f fps), worst %.1f", static_cast<double>(avg),
                      avg > 0 ? 1000.0 / static_cast<double>(avg) : 0.0, static_cast<double>(worst));
        // Passing head_ as the offset starts the plot at the oldest slot and ends it at the
        // newest. The scale reaches at least 33.4 and stretches for a slower frame: a worst of 50
        // plots from 0 to 50.
        ImGui::PlotLines("##frames", frameMs_.data(), kFrames, head_, overlay, 0, std::max(33.4f, worst),
                         {ImGui::GetContentRegionAvail().x, 70});
        ImGui::TextWrapped("scene %s", world.ActiveSceneName().c_str());
        ImGui::Text("objects %zu   frame %lld", world.ObjectCount(), world.time.frameCount);
        ImGui::Text("game %.1f s   physics steps %lld", world.time.time, world.FixedStepCount());
        ImGui::SliderFloat("time scale", &world.time.timeScale, 0, 4, "%.2f");
        if (const RenderSystem* rs = RenderSystem::Of(world); rs && !rs->IsHeadless()) {
            const RenderStats& st = rs->Stats();
            ImGui::Text("%zu triangles  %zu vertices  %zu draw calls", st.triangles, st.vertices, st.drawCalls);
            ImGui::Text("shadow map %zu triangles  lights %zu", st.shadowTriangles, st.lights);
            ImGui::Text("CPU %.2f ms (plan %.2f)  GPU wait %.2f ms", st.cpuMs, st.planMs, st.gpuWaitMs);
            ImGui::Text("3D view %dx%d of %dx%d", st.sceneWidth, st.sceneHeight, st.width, st.height);
        }
    }
    ImGui::End();
}

void DevOverlay::DrawNode(SceneObject& o) {
    // With OpenOnArrow a single click on the label selects the object without folding or unfolding
    // it.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_ == &o) flags |= ImGuiTreeNodeFlags_Selected;
    bool inactive = !o.ActiveInHierarchy();
    if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The instance id, not the name, identifies the node, so siblings with equal names stay apart
    // and a renamed object keeps its open state.
    bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(o.InstanceId())), flags, "%s",
                                  o.name.c_str());
    if (inactive) ImGui::PopStyleColor();
    // Refers to the item drawn last, so it must come before the children are drawn. It also comes
    // before the early return, so a folded node can be selected.
    if (ImGui::IsItemClicked()) selected_ = &o;
    if (!open) return;
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject* child = o.Child(i)) DrawNode(*child);
    // Needed for each node that reported itself open, which includes leaves; a folded one has
    // already returned.
    ImGui::TreePop();
}

void DevOverlay::DrawSceneWindow(World& world) {
    ImGui::SetNextWindowPos({10, 300}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({380, 340}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene")) {
        for (const auto& root : world.Roots()) DrawNode(*root);
    }
    ImGui::End();
}

void DevOverlay::DrawSaveRow(World& world, Component& c) {
    const std::string why = ComponentSaver::WhyNotSavable(c);
    if (!why.empty()) {
        ImGui::TextDisabled("Cannot be saved to a file");
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", why.c_str());
        return;
    }
    const auto& tuned = edited_[&c];
    ImGui::BeginDisabled(tuned.empty());
    if (ImGui::Button("Save to file")) {
        const auto result = ComponentSaver::Save(c, {tuned.begin(), tuned.end()}, world.settings, world.ContentDir());
        saveMessage_ = result.message;
        saveOk_ = result.saved;
        if (result.saved) edited_.erase(&c);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    const std::string& file = *c.Source().file;
    // Finds the second slash from the end, to show only the last folder and the file name:
    // "content/cars/red.json" becomes "cars/red.json". A path with a single slash inside it, such
    // as "cars/red.json", finds none and is shown whole.
    const size_t slash = file.rfind('/', file.rfind('/') - 1);
    ImGui::TextDisabled("%s%s", slash == std::string::npos ? file.c_str() : file.c_str() + slash + 1,
                        tuned.empty() ? "" : " (changed)");
}

void DevOverlay::DrawInspector(World& world) {
    SceneObject* o = selected_.Get();
    if (!o) return;
    // edited_ is keyed by the components of one object, so a new selection starts it afresh. Only
    // the record of what changed is dropped; the edited values stay in the object.
    if (o != editedObject_) {
        editedObject_ = o;
        edited_.clear();
        saveMessage_.clear();
    }
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({vp->Size.x - 430, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 600}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
        ImGui::InputText("name", &o->name);
        bool active = o->ActiveSelf();
        if (ImGui::Checkbox("active", &active)) o->SetActive(active);
        ImGui::SameLine();
        ImGui::TextDisabled("tag %s, layer %d", o->tag.c_str(), o->layer);
        for (const auto& c : o->Components()) {
            // Components repeat labels such as "enabled" and "Save to file"; the pointer as id
            // scope keeps their widgets from clashing.
            ImGui::PushID(c.get());
            if (ImGui::CollapsingHeader(c->Type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                if (!dynamic_cast<Transform*>(c.get())) {
                    bool enabled = c->IsEnabled();
                    if (ImGui::Checkbox("enabled", &enabled)) c->SetEnabled(enabled);
                }
                // The editor tells only that something changed, so the field texts from before and
                // after the visit are compared to find which fields did. The snapshot must
                // therefore be taken before VisitFields.
                const auto before = ComponentSaver::FieldTexts(*c);
                ImGuiFieldEditor editor;
                c->VisitFields(editor);
                if (editor.Changed())
                    for (const auto& [field, text] : ComponentSaver::FieldTexts(*c))
                        if (auto it = before.find(field); it == before.end() || it->second != text)
                            edited_[c.get()].insert(field);
                DrawSaveRow(world, *c);
                // Written through the setters too, so physics notices a moved transform.
                if (auto* t = dynamic_cast<Transform*>(c.get()); t && editor.Changed()) {
                    t->SetLocalPosition(t->LocalPosition());
                    t->SetLocalRotation(t->LocalRotation());
                    t->SetLocalScale(t->LocalScale());
                }
            }
            ImGui::PopID();
        }
        // The result stays up until another save replaces it or another object is selected.
        if (!saveMessage_.empty()) {
            ImGui::Separator();
            ImGui::PushStyleColor(ImGuiCol_Text, saveOk_ ? IM_COL32(140, 230, 140, 255) : IM_COL32(255, 120, 100, 255));
            ImGui::TextWrapped("%s", saveMessage_.c_str());
            ImGui::PopStyleColor();
        }
    }
    ImGui::End();
}

}  // namespace kora

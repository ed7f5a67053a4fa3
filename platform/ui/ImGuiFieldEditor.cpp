/*
 * Each visit draws one ImGui widget, passing its result to Mark when the widget can edit. Mark
 * only ever raises the changed flag, so one edit leaves Changed() true however many untouched
 * fields follow. Lists and structs hand this same visitor to their slot, so nested fields share
 * that flag.
 */
#include "platform/ui/ImGuiFieldEditor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

void ImGuiFieldEditor::Bool(const char* name, bool& v) { Mark(ImGui::Checkbox(Label(name), &v)); }

void ImGuiFieldEditor::Int(const char* name, int& v) { Mark(ImGui::DragInt(Label(name), &v, 0.2f)); }

// The speed is 1% of the magnitude, but at least 0.001: 4000 drags in steps of 40, 0.02 in steps
// of 0.001.
void ImGuiFieldEditor::Float(const char* name, float& v) {
    // Drag speed grows with the value so both 0.02 and 4000 are comfortable to edit.
    float speed = std::isfinite(v) ? std::max(0.001f, std::abs(v) * 0.01f) : 0.01f;
    Mark(ImGui::DragFloat(Label(name), &v, speed, 0, 0, "%.4g"));
}

void ImGuiFieldEditor::Text(const char* name, std::string& v) { Mark(ImGui::InputText(Label(name), &v)); }

// ImGui edits three consecutive floats from &v.x, so x, y and z must stay adjacent.
void ImGuiFieldEditor::Vec3(const char* name, Vector3& v) { Mark(ImGui::DragFloat3(Label(name), &v.x, 0.01f, 0, 0, "%.3f")); }

void ImGuiFieldEditor::Rotation(const char* name, Quaternion& v) {
    Vector3 e = v.EulerAngles();
    // The angles are a temporary copy. The quaternion is rebuilt only on an edit, so merely
    // showing a rotation cannot alter it through the round trip.
    if (ImGui::DragFloat3(Label(name), &e.x, 0.5f, 0, 0, "%.1f")) {
        v = Quaternion::Euler(e);
        Mark(true);
    }
}

void ImGuiFieldEditor::Col(const char* name, Color& v) { Mark(ImGui::ColorEdit4(Label(name), &v.r)); }

void ImGuiFieldEditor::Enum(const char* name, int& v, const EnumInfo& info) {
    if (!info.names || info.count <= 0) return Int(name, v);
    // With three names, a value of 5 shows "?" and is kept until an entry is picked.
    const char* current = v >= 0 && v < info.count ? info.names[v] : "?";
    if (ImGui::BeginCombo(Label(name), current)) {
        for (int i = 0; i < info.count; ++i)
            if (ImGui::Selectable(info.names[i], i == v)) {
                v = i;
                Mark(true);
            }
        ImGui::EndCombo();
    }
}

// Display only: the slot is never written and Mark is not called.
void ImGuiFieldEditor::Ref(const char* name, RefSlot& slot) {
    std::string shown = "(none)";
    Object* o = slot.handle.GetObject();
    if (auto* so = dynamic_cast<SceneObject*>(o)) shown = so->IsTemplate() ? "prefab " + so->name : so->Path();
    else if (auto* c = dynamic_cast<Component*>(o)) shown = c->Owner().Path() + ":" + c->Type().name;
    ImGui::LabelText(Label(name), "%s", shown.c_str());
}

void ImGuiFieldEditor::List(const char* name, ListSlot& list) {
    std::string title = std::string(Label(name)) + " [" + std::to_string(list.Size()) + "]";
    if (!ImGui::TreeNode(title.c_str())) return;
    for (size_t i = 0; i < list.Size(); ++i) {
        // Struct elements repeat the same field names; the index keeps their widget ids apart.
        ImGui::PushID(static_cast<int>(i));
        std::string saved = element_;
        element_ = "[" + std::to_string(i) + "]";
        list.VisitElement(i, *this);
        // A nested list overwrites element_, so the enclosing element's label is put back.
        element_ = saved;
        ImGui::PopID();
    }
    ImGui::TreePop();
}

void ImGuiFieldEditor::Struct(const char* name, StructSlot& s) {
    if (!ImGui::TreeNode(Label(name))) return;
    std::string saved = element_;
    s.Visit(*this);
    element_ = saved;
    ImGui::TreePop();
}

}  // namespace kora

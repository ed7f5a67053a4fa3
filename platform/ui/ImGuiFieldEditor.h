#pragma once
// Shows a component's declared fields as editable ImGui widgets (the developer overlay's
// inspector). Edits write straight into the fields; Changed() says whether any did this visit.

#include <string>

#include "platform/core/Field.h"

namespace kora {

class ImGuiFieldEditor final : public FieldVisitor {
public:
    bool Changed() const { return changed_; }

    void Bool(const char* name, bool& v) override;
    void Int(const char* name, int& v) override;
    void Float(const char* name, float& v) override;
    void Text(const char* name, std::string& v) override;
    void Vec3(const char* name, Vector3& v) override;
    void Rotation(const char* name, Quaternion& v) override;
    void Col(const char* name, Color& v) override;
    void Enum(const char* name, int& v, const EnumInfo& info) override;
    void Ref(const char* name, RefSlot& slot) override;
    void List(const char* name, ListSlot& list) override;
    void Struct(const char* name, StructSlot& s) override;

private:
    // List elements are visited under the name "": they show as "[i]".
    const char* Label(const char* name) { return name[0] ? name : element_.c_str(); }
    void Mark(bool edited) { changed_ = changed_ || edited; }

    std::string element_;
    bool changed_ = false;
};

}  // namespace kora

#pragma once
// Reading and writing declared fields as JSON: the scene loader and data assets read with FieldReader,
// the copier writes with FieldWriter and reads the result back. Only engine code includes this.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Field.h"

namespace kora {

// A bad value found while reading: the JSON path to it and what was wrong.
struct FieldError {
    std::string path;
    std::string message;
};

// A reference read from a file, resolved once every object of the file exists.
struct PendingRef {
    HandleBase* handle;
    std::string typeName;
    Object* (*resolve)(SceneObject*);
    bool (*accepts)(Object*);
    std::string target;  // "Path/To/Object", "Path:Component", "prefab:Name", or "$id:N" (copies)
    std::string jsonPath;
};

class FieldReader final : public FieldVisitor {
public:
    // Reads the keys of `object` into the visited fields; keys the visit does not declare are errors
    // (named in `errors`), except those listed in `ignoredKeys`.
    FieldReader(const nlohmann::json& object, std::string jsonPath, std::vector<FieldError>& errors,
                std::vector<PendingRef>& refs, std::vector<std::string> ignoredKeys = {});
    ~FieldReader() override;
    // Call after the visit: reports keys nobody declared.
    void Finish(const char* ownerTypeName);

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
    const nlohmann::json* Take(const char* name, std::string& path);
    void Fail(const std::string& path, const std::string& message);

    const nlohmann::json& object_;
    std::string path_;
    std::vector<FieldError>& errors_;
    std::vector<PendingRef>& refs_;
    std::vector<std::string> ignored_;
    std::vector<std::string> declared_;
    const nlohmann::json* element_ = nullptr;  // set while visiting a list element
    std::string elementPath_;
};

// Writes visited fields into a JSON object. References are written as "$id:N", N indexing `refs`,
// so a copier can remap them; the inspector shows them by path instead.
class FieldWriter final : public FieldVisitor {
public:
    FieldWriter(nlohmann::json& out, std::vector<Object*>& refs);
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
    void Put(const char* name, nlohmann::json value);
    nlohmann::json& out_;
    std::vector<Object*>& refs_;
    nlohmann::json* element_ = nullptr;
};

// "a value of type X" for messages.
std::string DescribeJson(const nlohmann::json& v);

}  // namespace kora

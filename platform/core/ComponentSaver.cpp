/*
 * Turns a component's fields into JSON text and puts chosen ones back into the file the component
 * came from. FieldTexts visits the fields with a FileFormWriter and keys the results by their
 * names in the file; Save expects its field names in that same form. Save reads the file again,
 * edits the text in memory one member at a time, has SceneBuilder build the result, and only then
 * calls WriteAtomically. A step that fails on the way returns a message and leaves the file on
 * disk unchanged.
 */
#include "platform/core/ComponentSaver.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/ContentWatcher.h"
#include "platform/core/Field.h"
#include "platform/core/FileRead.h"
#include "platform/core/JsonText.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/Transform.h"

namespace kora::ComponentSaver {
namespace {

using nlohmann::json;

// Marks a reference field: FieldTexts passes it on as it is, and Save compares against it to skip
// the field.
constexpr const char* kReference = "<reference>";

// Field values in the files' own form: Euler degrees for rotations, enum names, lists as arrays,
// records as objects. References cannot be written back (they are paths the file chose).
class FileFormWriter final : public FieldVisitor {
public:
    // Keeps a reference to the JSON value, which has to outlive the writer.
    explicit FileFormWriter(json& out) : out_(out) {}
    void Bool(const char* n, bool& v) override { Put(n, v); }
    void Int(const char* n, int& v) override { Put(n, v); }
    void Float(const char* n, float& v) override { Put(n, v); }
    void Text(const char* n, std::string& v) override { Put(n, v); }
    void Vec3(const char* n, Vector3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Rotation(const char* n, Quaternion& v) override {
        const Vector3 e = v.EulerAngles();
        Put(n, json::array({Tidy(e.x), Tidy(e.y), Tidy(e.z)}));
    }
    void Col(const char* n, Color& v) override { Put(n, json::array({v.r, v.g, v.b, v.a})); }
    void Enum(const char* n, int& v, const EnumInfo& info) override {
        // A value outside the table is kept as its number: with count 3, 2 is written as a name
        // and 3 as 3.
        if (info.names && v >= 0 && v < info.count)
            Put(n, info.names[v]);
        else
            Put(n, v);
    }
    void Ref(const char* n, RefSlot&) override { Put(n, kReference); }
    void List(const char* n, ListSlot& list) override {
        json items = json::array();
        FileFormWriter w(items);
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, w);
        Put(n, std::move(items));
    }
    void Struct(const char* n, StructSlot& s) override {
        json record = json::object();
        FileFormWriter w(record);
        s.Visit(w);
        Put(n, std::move(record));
    }

private:
    // Angles read back from a rotation carry float noise: 89.99999 is written as 90.
    static float Tidy(float degrees) {
        // Rounds to thousandths, then folds a full turn: 359.9999 rounds to 360 and is written as
        // 0.
        const float whole = std::round(degrees * 1000.0f) / 1000.0f;
        return whole >= 360.0f ? whole - 360.0f : whole;
    }
    // An array takes values in visiting order and ignores the name; an object takes them as
    // members, and a repeated name replaces the earlier value.
    void Put(const char* name, json value) {
        if (out_.is_array())
            out_.push_back(std::move(value));
        else
            out_[name] = std::move(value);
    }
    json& out_;
};

bool IsTransform(const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; }

// A transform's fields are its object's header keys in the file.
std::string FileKey(const Component& c, const std::string& field) {
    // Only a transform's fields are renamed: a field called localScale in another component keeps
    // that name.
    if (!IsTransform(c)) return field;
    if (field == "localPosition") return "position";
    if (field == "localRotation") return "rotation";
    if (field == "localScale") return "scale";
    return field;
}

// The temporary file sits beside the target because rename swaps files in one step only within one
// file system.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".saving";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp + " cannot be created (" + std::strerror(errno) + ")";
        return false;
    }
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next turn starts at byte
    // 4096. A call cut short by a signal (EINTR) is tried again.
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = temp + " cannot be written (" + std::strerror(errno) + ")";
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = temp + " cannot be flushed to disk (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + " cannot be replaced (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts once the folder is on disk too.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    // A folder that cannot be opened or flushed does not fail the save: the new file is already in
    // place.
    if (const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

std::map<std::string, std::string> FieldTexts(Component& component) {
    json values = json::object();
    FileFormWriter writer(values);
    component.VisitFields(writer);
    std::map<std::string, std::string> out;
    for (auto it = values.begin(); it != values.end(); ++it)
        out[FileKey(component, it.key())] =
            it.value().is_string() && it.value() == kReference ? kReference : JsonText::Format(it.value());
    return out;
}

std::string WhyNotSavable(const Component& component) {
    if (component.Source()) return "";
    return "made while the game runs (a pooled copy, a spawned car, an object a component created): only "
           "what a scene or prefab file describes can be saved to it";
}

Result Save(Component& component, const std::vector<std::string>& fields, const ProjectSettings& settings,
            const std::string& contentDir) {
    Result r;
    if (std::string why = WhyNotSavable(component); !why.empty()) {
        r.message = "Not saved: " + why;
        return r;
    }
    const std::string& path = *component.Source().file;
    const std::string& pointer = component.Source().pointer;
    std::string text, error;
    if (!ReadWholeFile(path, SceneBuilder::kMaxFileBytes, text, error)) {
        r.message = "Not saved: " + error;
        return r;
    }
    const auto values = FieldTexts(component);
    std::vector<std::string> written, skipped;
    for (const std::string& field : fields) {
        // Looked up by the field's name in the file: a transform's "position" is found, while
        // "localPosition" is not and is passed over without a message.
        auto it = values.find(field);
        if (it == values.end()) continue;
        if (it->second == kReference) {
            skipped.push_back(field);
            continue;
        }
        // Changes only the text in memory, so a failure at the second field drops the first one's
        // edit too.
        if (!JsonText::SetMember(text, pointer, field, it->second, &error)) {
            r.message = "Not saved: " + path + ": " + error + " (the file changed since it was loaded?)";
            return r;
        }
        written.push_back(field);
    }
    // Comes up empty when the list was empty, held only unknown names, or held no savable field
    // besides references; only a skipped reference is named in the message.
    if (written.empty()) {
        r.message = skipped.empty() ? "Nothing to save: no field was changed"
                                    : "Not saved: references (" + skipped.front() + ") are written in the file by hand";
        return r;
    }
    // The loader must accept the result before it replaces the file.
    const bool prefab = path.find("/prefabs/") != std::string::npos;
    // The path decides the kind: one containing "/prefabs/" is built as a prefab, any other as a
    // scene. The edited text is what gets parsed, since the file still has the old values.
    SceneBuilder check(path, prefab ? SceneBuilder::Kind::Prefab : SceneBuilder::Kind::Scene, settings, contentDir);
    if (!check.ParseText(text) || !check.BuildAll()) {
        r.message = "Not saved: the loader refuses the result: " + check.Error();
        return r;
    }
    ContentWatcher::ExpectChange(path);  // our own write: no reload for it
    if (!WriteAtomically(path, text, error)) {
        r.message = "Not saved: " + error;
        return r;
    }
    // The watcher takes this write as seen and will not reload the prefab for it, so that is done
    // here.
    if (prefab) PrefabLibrary::Reload(contentDir, settings, std::filesystem::path(path).stem().string(), &error);
    r.saved = true;
    r.message = "Saved ";
    for (size_t i = 0; i < written.size(); ++i) r.message += (i ? ", " : "") + written[i];
    r.message += " to " + path;
    if (!skipped.empty()) r.message += " (references are not saved: " + skipped.front() + ")";
    return r;
}

}  // namespace kora::ComponentSaver

/*
 * Loads a JSON asset into the caller's fields through a visitor, then resolves its references to
 * prefab templates. It also keeps two lists, of checks and of reload functions, which other code
 * fills by registering under a name. Load returns false on the first problem that stops it, with
 * the reason logged and passed back.
 */
#include "platform/storage/DataAsset.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/core/Content.h"
#include "platform/core/FieldJson.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/World.h"

namespace kora::DataAssets {

bool Load(std::string_view name, std::string_view typeName, const std::function<void(FieldVisitor&)>& visit,
          std::string* error) {
    const std::string file = Content::Dir() + "/assets/" + std::string(name) + ".json";
    // The one exit for failures: it logs the reason, fills error when the caller passed one, and
    // returns false so callers can return it directly.
    auto fail = [&](const std::string& why) {
        Log("Data asset \"" + std::string(name) + "\" not loaded: " + file + ": " + why);
        if (error) *error = file + ": " + why;
        return false;
    };
    std::ifstream in(file);
    if (!in) return fail("missing file");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object()) return fail("expected one JSON object");
    auto type = doc.find("type");
    // Checked before any field is visited, so a file of the wrong type leaves the caller's data
    // untouched.
    if (type == doc.end() || !type->is_string() || type->get<std::string>() != typeName)
        return fail("/type: expected \"" + std::string(typeName) + "\", found " +
                    (type == doc.end() ? std::string("nothing") : DescribeJson(*type)));

    std::vector<FieldError> errors;
    std::vector<PendingRef> refs;
    FieldReader reader(doc, "", errors, refs, {"type", "comment"});
    // References are only collected in refs here and resolved below. Nothing undoes this step if a
    // later one fails, so after a false result the visited fields should not be relied on.
    visit(reader);
    reader.Finish(std::string(typeName).c_str());
    // Templates are the only references an asset can hold: it lives outside every scene.
    ProjectSettings defaults;
    // An asset can be loaded with no world running; default project settings then stand in for the
    // world's.
    World* world = World::CurrentOrNull();
    const ProjectSettings& settings = world ? world->settings : defaults;
    for (const auto& r : refs) {
        // rfind with position 0 tests only the start of the text. The prefix is 7 characters long,
        // so "prefab:Coin" gives the name "Coin".
        if (r.target.rfind("prefab:", 0) != 0) {
            errors.push_back({r.jsonPath, "an asset can only refer to templates (\"prefab:Name\")"});
            continue;
        }
        std::string err;
        const SceneObject* templ = PrefabLibrary::Get(Content::Dir(), settings, r.target.substr(7), &err);
        if (!templ) {
            errors.push_back({r.jsonPath, err});
            continue;
        }
        // A null result means the template exists but has no object of the type this field needs.
        if (Object* o = r.resolve(const_cast<SceneObject*>(templ)))
            r.handle->SetObject(o);
        else
            errors.push_back({r.jsonPath, "prefab \"" + r.target.substr(7) + "\" has no " + r.typeName});
    }
    // Every reference is tried before this point, but only the first error is reported.
    if (!errors.empty()) return fail(errors.front().path + ": " + errors.front().message);
    return true;
}

namespace {
// A static inside a function is built on first use, so registrations made during static
// initialisation work in whatever order the source files are initialised.
std::vector<std::pair<std::string, Check>>& CheckList() {
    static std::vector<std::pair<std::string, Check>> list;
    return list;
}
}  // namespace

// The constant true lets a registration be written as the initialiser of a static variable.
bool RegisterCheck(const char* name, Check check) {
    CheckList().emplace_back(name, check);
    return true;
}

std::vector<std::pair<std::string, Check>> Checks() { return CheckList(); }

namespace {
std::vector<std::pair<std::string, Reload>>& ReloadList() {
    static std::vector<std::pair<std::string, Reload>> list;
    return list;
}
}  // namespace

bool RegisterReload(const char* name, Reload reload) {
    ReloadList().emplace_back(name, reload);
    return true;
}

bool ReloadByName(std::string_view name, std::string* error) {
    // Names must match exactly, and if one was registered twice the earlier registration is used.
    for (const auto& [asset, reload] : ReloadList())
        if (asset == name) return reload(error);
    if (error) *error = "no data asset named \"" + std::string(name) + "\" is registered";
    return false;
}

}  // namespace kora::DataAssets

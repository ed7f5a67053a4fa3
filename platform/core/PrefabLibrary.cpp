/*
 * Keeps prefab templates in one process-wide table keyed by content folder and name. Get builds a
 * template with SceneBuilder on first request and stores the outcome, good or bad; building may
 * call Get again for prefabs nested inside. Reload takes an entry out so that Get reads the file
 * afresh, and puts it back if that fails. Nothing here takes a lock, so calls must not overlap
 * across threads.
 */
#include "platform/core/PrefabLibrary.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"

namespace kora {
namespace {
struct Entry {
    std::unique_ptr<SceneObject> root;  // nullptr when loading failed
    std::string error;
};
struct Library {
    std::map<std::string, Entry, std::less<>> entries;  // key: contentDir + "|" + name
    std::set<std::string> loading;                      // guards against a prefab containing itself
    std::vector<std::unique_ptr<SceneObject>> retired;  // replaced by a reload, still pointed at
};
Library& GetLibrary() {
    static Library lib;
    return lib;
}

}  // namespace

const SceneObject* PrefabLibrary::Get(const std::string& contentDir, const ProjectSettings& settings,
                                      std::string_view name, std::string* error) {
    Library& lib = GetLibrary();
    std::string key = contentDir + "|" + std::string(name);
    // A stored failure answers here too, with its saved message, so the file is not read again.
    if (auto it = lib.entries.find(key); it != lib.entries.end()) {
        if (!it->second.root && error) *error = it->second.error;
        return it->second.root.get();
    }
    if (!Content::IsPlainName(name)) {
        if (error) *error = "\"" + std::string(name) + "\" is not a prefab name (letters, digits, _ - and spaces)";
        return nullptr;
    }
    // If A holds B and B holds A, the inner request for A finds its key still in loading and ends
    // the recursion.
    if (lib.loading.count(key)) {
        if (error) *error = "prefab \"" + std::string(name) + "\" contains itself";
        return nullptr;
    }
    std::string path = contentDir + "/prefabs/" + std::string(name) + ".json";
    Entry entry;
    if (!std::filesystem::exists(path)) {
        entry.error = "no prefab named \"" + std::string(name) + "\" (" + path + " is missing)";
    } else {
        lib.loading.insert(key);
        SceneBuilder builder(path, SceneBuilder::Kind::Prefab, settings, contentDir);
        if (builder.Parse() && builder.BuildAll()) {
            auto roots = builder.TakeRoots();
            entry.root = std::move(roots.front());
        } else {
            entry.error = builder.Error();
        }
        lib.loading.erase(key);
    }
    if (error && !entry.root) *error = entry.error;
    // Stored only after the build, since nested requests add their own entries meanwhile; map
    // nodes do not move, so earlier template pointers stay valid.
    auto& stored = lib.entries[key] = std::move(entry);
    return stored.root.get();
}

std::vector<std::string> PrefabLibrary::List(const std::string& contentDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(contentDir + "/prefabs", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool PrefabLibrary::Reload(const std::string& contentDir, const ProjectSettings& settings, std::string_view name,
                           std::string* error) {
    Library& lib = GetLibrary();
    const std::string key = contentDir + "|" + std::string(name);
    auto it = lib.entries.find(key);
    if (it == lib.entries.end()) return Get(contentDir, settings, name, error) != nullptr;  // never loaded yet
    Entry old = std::move(it->second);
    lib.entries.erase(it);
    if (Get(contentDir, settings, name, error)) {
        if (old.root) lib.retired.push_back(std::move(old.root));
        return true;
    }
    // Overwrites the failed entry that Get may have just stored.
    lib.entries[key] = std::move(old);  // keep what worked
    return false;
}

void PrefabLibrary::Clear() { GetLibrary().entries.clear(); }

}  // namespace kora

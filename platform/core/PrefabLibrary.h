#pragma once
// Prefab templates by name, loaded from content/prefabs/<Name>.json on first use and kept for the
// process. Templates are never called; World::Instantiate copies them.

#include <string>
#include <string_view>

#include "platform/core/SceneObject.h"

namespace kora {

struct ProjectSettings;

class PrefabLibrary {
public:
    // The template root, or nullptr with *error set (missing file, bad content, a prefab that
    // contains itself). A failed name is not retried.
    static const SceneObject* Get(const std::string& contentDir, const ProjectSettings& settings,
                                  std::string_view name, std::string* error = nullptr);
    // Every prefab file name in content/prefabs, for the content check.
    static std::vector<std::string> List(const std::string& contentDir);
    // Reads the prefab's file again (it changed on disk). On success the new template replaces the
    // old one for every later Get; the old one is kept alive, because objects and fields of the
    // running scene may still point into it. On failure nothing changes and *error says why.
    static bool Reload(const std::string& contentDir, const ProjectSettings& settings, std::string_view name,
                       std::string* error = nullptr);
    static void Clear();  // tests
};

}  // namespace kora

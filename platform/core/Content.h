#pragma once
// Where the game's read-only content lives: scenes, prefabs, data assets, project settings.
// What the program (or a test) set wins, then KORA_CONTENT_DIR, then the source tree's content folder.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ProjectSettings.h"

namespace kora::Content {

const std::string& Dir();
void SetDir(std::string dir);
// Whether `name` can name a content file (a prefab, an animation): letters, digits, '_', '-' and
// spaces, at most 128 characters, so a name read from a scene can never reach outside its folder.
bool IsPlainName(std::string_view name);

// content/project.json, read once per directory; on error the message names the file and value.
std::optional<ProjectSettings> LoadProjectSettings(std::string& error);

}  // namespace kora::Content

#pragma once
// Where the game's read-only content lives: scenes, prefabs, data assets, project settings.
// What the program (or a test) set wins, then KORA_CONTENT_DIR, then the source tree's content folder.

#include <optional>
#include <string>

#include "platform/core/ProjectSettings.h"

namespace kora::Content {

const std::string& Dir();
void SetDir(std::string dir);
// content/project.json, read once per directory; on error the message names the file and value.
std::optional<ProjectSettings> LoadProjectSettings(std::string& error);

}  // namespace kora::Content

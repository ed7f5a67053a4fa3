/*
 * Works out the content folder again on every Dir call, so a folder given to SetDir counts from
 * the next call on, and loads the project settings from it.
 */
#include "platform/core/Content.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace kora::Content {
namespace {
std::string& Override() {
    static std::string dir;
    return dir;
}
}  // namespace

const std::string& Dir() {
    // One string shared by all callers: a reference kept from an earlier call shows the new folder
    // after a later one, so copy it to keep the old value.
    static std::string resolved;
    if (!Override().empty()) {
        resolved = Override();
    } else if (const char* env = std::getenv("KORA_CONTENT_DIR"); env && *env) {
        resolved = env;
    } else {
#ifdef KORA_DEFAULT_CONTENT_DIR
        resolved = std::filesystem::exists(KORA_DEFAULT_CONTENT_DIR) ? KORA_DEFAULT_CONTENT_DIR : "content";
#else
        resolved = "content";
#endif
    }
    return resolved;
}

void SetDir(std::string dir) { Override() = std::move(dir); }

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ')) return false;
    return true;
}

std::optional<ProjectSettings> LoadProjectSettings(std::string& error) {
    return ProjectSettings::Load(Dir() + "/project.json", error);
}

}  // namespace kora::Content

#include "platform/core/Content.h"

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

std::optional<ProjectSettings> LoadProjectSettings(std::string& error) {
    return ProjectSettings::Load(Dir() + "/project.json", error);
}

}  // namespace kora::Content

#pragma once
// Clips by name from content/animations/NAME.json, read on first use and kept for the process. The
// file holds one clip record ({ "curves": [...] }); its file name is the clip's name. A file that
// cannot be read is reported once (file, JSON path and bad value) and not retried.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace kora {

class AnimationLibrary {
public:
    // The prepared clip, or nullptr with *error set.
    static std::shared_ptr<const AnimationClip> Get(const std::string& contentDir, std::string_view name,
                                                    std::string* error = nullptr);
    // Reads a clip file without caching (the content check, tests).
    static std::shared_ptr<const AnimationClip> Load(const std::string& path, std::string* error);
    // Every clip file name in content/animations.
    static std::vector<std::string> List(const std::string& contentDir);
    static void Clear();  // tests

    static constexpr size_t kMaxFileBytes = 8u << 20;
};

}  // namespace kora

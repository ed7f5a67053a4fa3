#include "platform/storage/MoveAsideDamaged.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace kora {
namespace {

constexpr int kMaxCounter = 1000;  // names tried per second before giving up
// The -shm index goes too: it is rebuilt from the log, but whoever looks into the damage may want
// the file exactly as it was found.
constexpr const char* kMovedSidecars[] = {"-wal", "-journal", "-shm"};

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

bool Taken(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status: a dangling link still occupies the name.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// rename() that fails instead of replacing an existing `to`. Returns 0 or an errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __EMSCRIPTEN__
    // The page's file system has neither a no-replace rename nor hard links, and one page owns the
    // folder: check, then rename.
    if (Taken(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The filesystem lacks RENAME_NOREPLACE: a hard link also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    // No hard links either (FAT-like filesystems): check, then rename. Only a racing writer of the
    // very same new name could be overwritten.
    if (Taken(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

std::string Stamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool NameFree(const std::filesystem::path& candidate) {
    if (Taken(candidate)) return false;
    for (const char* sidecar : kMovedSidecars)
        if (Taken(WithSuffix(candidate, sidecar))) return false;
    return true;
}

}  // namespace

std::optional<std::filesystem::path> MoveAsideDamaged(const std::filesystem::path& file,
                                                      std::chrono::system_clock::time_point now,
                                                      std::string& error) {
    const std::filesystem::path base = WithSuffix(file, ".damaged-" + Stamp(now));
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        const std::filesystem::path target =
            counter == 1 ? base : WithSuffix(base, "-" + std::to_string(counter));
        if (!NameFree(target)) continue;
        const int err = RenameNoReplace(file, target);
        if (err == EEXIST) continue;  // taken between the check and the rename
        if (err != 0) {
            error = std::strerror(err);
            return std::nullopt;
        }
        for (const char* sidecar : kMovedSidecars) {
            const std::filesystem::path from = WithSuffix(file, sidecar);
            if (!Taken(from)) continue;
            if (const int sidecarErr = RenameNoReplace(from, WithSuffix(target, sidecar)); sidecarErr != 0) {
                // Leaving the log beside the fresh store would replay old pages into it.
                error = "moved it to " + target.string() + " but not " + from.string() + ": " +
                        std::strerror(sidecarErr);
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free name next to it";
    return std::nullopt;
}

}  // namespace kora

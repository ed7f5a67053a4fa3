#pragma once
// Looking into a settings file (the store itself or one of its backups) without changing it, and
// the file helpers its backups share. Private to platform/storage.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/StoredSettings.h"

namespace kora::settings_detail {

struct Problem {
    // Unreadable: the file is there but this user may not read it; it is not ours to judge or move.
    enum class Kind { None, Damaged, Unusable, Unreadable } kind = Kind::None;
    std::string reason;
};

// What a settings file holds, as far as the checks could tell.
struct Inspection {
    Problem problem;
    bool fresh = false;  // empty or missing: a new store goes there
    std::vector<StoredSettings::Entry> rows;
    uint64_t checksum = 0;   // of `rows`, as stored with them (0 in a store from before checksums)
    int64_t generation = 0;  // counts the writes the file has seen; newer copies count higher
    // Damaged only in its write-ahead log: `rows` are what SQLite still reads, and they pass the
    // checksum, so they are an older but sound state that may still be newer than any backup.
    bool salvageable = false;

    static Inspection Failed(Problem problem) {
        Inspection seen;
        seen.problem = std::move(problem);
        return seen;
    }
    static Inspection Fresh() {
        Inspection seen;
        seen.fresh = true;
        return seen;
    }
};

// Checks and loads `file` from a private copy (the file itself is never touched). A missing file
// is fresh.
Inspection InspectFile(const std::filesystem::path& file);

// Frames of a write-ahead log that belong to its current run, up to and including its last
// commit; 0 when there is no log or its header does not hold up.
int64_t CommittedFrames(const std::filesystem::path& wal);

// The rotating backups beside the store: "<file>.backup-1" is the newest, up to kBackupCount.
constexpr int kBackupCount = 3;
std::filesystem::path BackupPath(const std::filesystem::path& file, int number);

struct GoodBackup {
    std::filesystem::path path;
    Inspection seen;  // passed every check; holds its values
};
// The newest backup of `file` that passes every check; a damaged one is passed over and left.
std::optional<GoodBackup> NewestGoodBackup(const std::filesystem::path& file);

// Copies `from` to a new file `to` byte for byte. A missing `from` is fine when `optional`.
// `toFailed` tells a problem of the copy's side (a full temporary folder) from one of the file's.
Problem CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool optional,
                 bool& toFailed);

// A new or renamed file's directory entry must be on disk too, or a power cut could lose it.
void SyncDirectory(const std::filesystem::path& dir);
bool SyncFile(const std::filesystem::path& file);

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix);

}  // namespace kora::settings_detail

#pragma once
// The SQLite file behind StoredSettings: opening with damage checks, loading, and durable writes.
// Private to platform/storage; only StoredSettings.cpp includes it.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/StoredSettings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kora {

class SettingsDatabase {
public:
    // Opens "<dataDir>/settings.db", creating the directory and a fresh store as needed. A damaged
    // file is moved aside (one log line with both paths) and replaced by a fresh store. Returns null
    // when no file can be used, after logging one line; `loaded` then holds whatever could still be
    // read (for instance from a file in a read-only directory), else it is empty.
    static std::unique_ptr<SettingsDatabase> Open(const std::filesystem::path& dataDir,
                                                  std::vector<StoredSettings::Entry>& loaded);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Saves all `entries` in one transaction, synced to disk before returning. On failure nothing of
    // them is saved, the first failure of a run of failures is logged, and it returns false.
    bool Write(std::span<const StoredSettings::Entry> entries);

    const std::filesystem::path& File() const { return file_; }

private:
    SettingsDatabase(std::filesystem::path file, sqlite3* db, sqlite3_stmt* upsert);
    bool WriteEntries(std::span<const StoredSettings::Entry> entries, std::string& error);

    std::filesystem::path file_;
    sqlite3* db_;
    sqlite3_stmt* upsert_;
    bool failing_ = false;  // the last write failed; log again only once saving works
};

}  // namespace kora

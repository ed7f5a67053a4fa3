#pragma once
// The SQLite file behind StoredSettings: opening with damage checks, loading, and durable writes.
// Private to platform/storage; only StoredSettings.cpp includes it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/StoredSettings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kora {

class SettingsDatabase {
public:
    // Opens "<dataDir>/settings.db", creating the directory and a fresh store as needed, and loads
    // it into `loaded`. The file is checked on a private copy, so SQLite never writes to a file
    // before it passed: SQLite's checks, the schema, and the checksum kept with the values. A
    // damaged one is moved aside with its -wal and -shm exactly as found and replaced by the
    // newest good backup (or what the damaged file still soundly held, when that is newer), else
    // by a fresh store; one log line says which. `loadedUnsaved` is true when restored values
    // could not be written yet. A store that opened sound is backed up (see BackUp).
    //
    // Returns null, with the reason in `why` and one log line, when this run must not write to any
    // file: the file cannot be read (its values would be overwritten unseen), or it is damaged and
    // could not be moved aside. A non-null database may still be unable to write (read-only folder,
    // a lock held elsewhere, a full disk): Writable() is then false, `why` says why, and every
    // Write tries to open it for writing again.
    static std::unique_ptr<SettingsDatabase> Open(const std::filesystem::path& dataDir,
                                                  std::vector<StoredSettings::Entry>& loaded,
                                                  bool& loadedUnsaved, std::string& why);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Saves all `entries` in one transaction, synced to disk before returning. On failure nothing of
    // them is saved, `error` says why and it returns false. An impatient write does not wait for a
    // lock held by another program (a timer's retry must not stall the frame).
    bool Write(std::span<const StoredSettings::Entry> entries, std::string& error, bool patient = true);

    // Copies the store with SQLite's online backup into "settings.db.backup-1", after the copy
    // passed the same checks as the store at open; the older copies move down to -2 and -3 and the
    // oldest goes. Nothing happens when the newest backup already holds what the file holds. False
    // with `error` when no copy was made (the older backups are then untouched).
    bool BackUp(std::string& error);

    bool Writable() const { return db_ != nullptr; }
    int64_t Generation() const { return generation_; }  // writes the file has seen
    const std::filesystem::path& File() const { return file_; }

private:
    explicit SettingsDatabase(std::filesystem::path file) : file_(std::move(file)) {}
    // Opens the file for writing; false with `error` set when it cannot.
    bool Connect(std::string& error, bool patient);
    void Disconnect();
    // One transaction with the integrity row; `generation` replaces the count (a restored store
    // goes on from its backup's), else it counts up by one.
    bool WriteEntries(std::span<const StoredSettings::Entry> entries, std::string& error,
                      std::optional<int64_t> generation);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, uint64_t, std::less<>> hashes_;  // EntryHash of each row on disk
    uint64_t checksum_ = 0;                                // as in the integrity row
    int64_t generation_ = 0;
    struct Copied {
        int64_t generation;
        uint64_t checksum;
    };
    std::optional<Copied> backedUp_;  // what the newest backup holds, once known
    bool backupsChecked_ = false;     // every backup file present passed its check
};

}  // namespace kora

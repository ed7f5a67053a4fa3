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
    // Opens "<dataDir>/settings.db", creating the directory and a fresh store as needed, and loads
    // it into `loaded`. The file is checked on a private copy, so SQLite never writes to a file
    // before it passed: a damaged one is moved aside with its -wal and -shm exactly as found (one
    // log line with both paths) and replaced by a fresh store.
    //
    // Returns null, with the reason in `why` and one log line, when this run must not write to any
    // file: the file cannot be read (its values would be overwritten unseen), or it is damaged and
    // could not be moved aside. A non-null database may still be unable to write (read-only folder,
    // a lock held elsewhere, a full disk): Writable() is then false, `why` says why, and every
    // Write tries to open it for writing again.
    static std::unique_ptr<SettingsDatabase> Open(const std::filesystem::path& dataDir,
                                                  std::vector<StoredSettings::Entry>& loaded,
                                                  std::string& why);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Saves all `entries` in one transaction, synced to disk before returning. On failure nothing of
    // them is saved, `error` says why and it returns false. An impatient write does not wait for a
    // lock held by another program (a timer's retry must not stall the frame).
    bool Write(std::span<const StoredSettings::Entry> entries, std::string& error, bool patient = true);

    bool Writable() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

private:
    explicit SettingsDatabase(std::filesystem::path file) : file_(std::move(file)) {}
    // Opens the file for writing; false with `error` set when it cannot.
    bool Connect(std::string& error, bool patient);
    void Disconnect();
    bool WriteEntries(std::span<const StoredSettings::Entry> entries, std::string& error);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace kora

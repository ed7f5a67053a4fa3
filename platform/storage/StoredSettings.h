#pragma once
// The stored settings: every value the game keeps between runs (coins, unlocked cars, options), as
// 32-bit ints and texts by case-sensitive key. Values live in memory; each write also goes to
// "<dataDir>/settings.db" before the call returns, so a killed process loses nothing it was told
// was saved. A write that could not reach the disk stays in memory, Saved() turns false and it is
// tried again with every later write, by RetrySave and when the store closes.
// Not thread-safe: game components use it from the main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

namespace kora {

class SettingsDatabase;

class StoredSettings {
public:
    struct Entry {
        std::string key;
        enum class Kind { Int, Text } kind;
        int intValue;           // meaningful when kind is Int
        std::string textValue;  // meaningful when kind is Text
    };

    // Opens or creates "<dataDir>/settings.db". Never throws for a bad or missing file: a damaged file
    // (SQLite's checks, or the checksum kept with the values) is moved aside to
    // "settings.db.damaged-<YYYYMMDD-HHMMSS>" and the store starts from its newest good backup, or
    // from defaults when there is none; a
    // file that can be read but not written (read-only folder, locked by another program) is read
    // and writes are retried; a file that cannot be read is left alone and the store keeps values
    // in memory only. Each case logs one line.
    explicit StoredSettings(const std::filesystem::path& dataDir);
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // A missing key, or one that holds text, reads as `defaultValue`.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    // A missing key, or one that holds an int, reads as "".
    std::string GetText(std::string_view key) const;
    void SetText(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;

    // Runs `writes` as one all-or-nothing change: its writes are visible at once but reach the disk
    // together when the outermost group ends. Nested calls join the outer group. If `writes` throws,
    // the values it changed are restored, nothing of it is saved, and the exception propagates (an
    // outer group that catches it carries on without the inner writes).
    void Atomically(const std::function<void()>& writes);

    std::vector<Entry> List() const;            // sorted by key (bytewise)
    const std::filesystem::path& File() const;  // the database path; empty when in memory only

    // True when every value written is on disk; false from a write that could not be saved until a
    // later save of it works.
    // In the browser a committed write counts once the page has copied it to IndexedDB.
    bool Saved() const;
    // Why the last save failed (or why there is no file at all); empty while saving works.
    const std::string& SaveError() const { return saveError_; }
    // Tries again to save what is unsaved, without waiting for a lock held elsewhere; returns Saved().
    bool RetrySave();
    // The last three good copies of the file ("settings.db.backup-1" newest, -2, -3) are made when
    // a sound store opens and then by BackUpIfDue, which the game calls every frame: at most once
    // per backupInterval, only when something changed and everything is saved. A copy takes a few
    // milliseconds on the main thread. BackUp makes one now; false when none could be made.
    static constexpr std::chrono::seconds backupInterval{60};
    void BackUpIfDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    bool BackUp();

    // Raised with the reason when saving starts failing: once per run of failures, again only after
    // a save worked in between.
    static Event<const std::string&>& SaveFailed();

    // The process-wide store. Open() replaces it (references from an earlier Current() then dangle,
    // so never call it inside Atomically); Current() opens DefaultDataDir() if nobody opened one.
    static StoredSettings& Current();
    static void Open(const std::filesystem::path& dataDir);
    static void Close();  // tests

private:
    struct Value {
        Entry::Kind kind;
        int intValue;
        std::string textValue;
    };
    struct Undo {  // one write inside an open group, for rolling it back
        std::string key;
        std::optional<Value> before;  // empty when the key did not exist
    };

    void Store(std::string_view key, Value value);
    void RollBackTo(size_t undoMark);
    void CommitGroup();
    void Save(std::vector<std::string> keys, bool patient = true);
    static Entry MakeEntry(const std::string& key, const Value& value);

    std::unique_ptr<SettingsDatabase> database_;  // null when in memory only
    std::string saveError_;
    bool failing_ = false;  // the last save failed
    bool backupFailing_ = false;
    std::chrono::steady_clock::time_point lastBackup_ = std::chrono::steady_clock::now();
    std::map<std::string, Value, std::less<>> values_;
    int groupDepth_ = 0;                          // nesting depth of Atomically
    std::vector<Undo> undo_;                      // writes of the open group, oldest first
    std::set<std::string, std::less<>> unsaved_;  // not on disk; retried with every later save
};

// The data directory: $KORA_DATA_DIR if set, else $XDG_DATA_HOME/kora-rc, else
// ~/.local/share/kora-rc. The program's `--data-dir DIR` option is applied through
// StoredSettings::Open.
std::filesystem::path DefaultDataDir();

}  // namespace kora

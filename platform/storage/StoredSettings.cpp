/*
 * Keeps the settings in a map in memory and mirrors changed keys to a database. Both setters go
 * through Store, which saves at once or, inside a group, only notes the old value in undo_. When a
 * group ends, CommitGroup turns those notes into one save, while a throw makes RollBackTo play
 * them back. Save merges the keys it is given with those still unsaved, so one successful write
 * clears the whole backlog and a failed one adds to it. Current, Open and Close share a single
 * instance held in a function-local static.
 */
#include "platform/storage/StoredSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/storage/DurableSync.h"
#include "platform/storage/SettingsDatabase.h"

namespace kora {
namespace {

std::unique_ptr<StoredSettings>& CurrentStore() {
    static std::unique_ptr<StoredSettings> store;
    return store;
}

// An unset variable reads the same as an empty one, so callers need only one test.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

StoredSettings::StoredSettings(const std::filesystem::path& dataDir) {
    std::vector<Entry> loaded;
    bool loadedUnsaved = false;
    database_ = SettingsDatabase::Open(dataDir, loaded, loadedUnsaved, saveError_);
    for (Entry& entry : loaded) {
        // The key is copied here first, because the next statement moves it out of the entry.
        if (loadedUnsaved) unsaved_.insert(entry.key);  // restored from a backup, not yet written back
        values_.insert_or_assign(std::move(entry.key),
                                 Value{entry.kind, entry.intValue, std::move(entry.textValue)});
    }
    if (loadedUnsaved) {
        // Starting as failing keeps the first failed Save from raising the event again, and lets
        // the first one that works log the recovery.
        failing_ = true;
        SaveFailed().Raise(saveError_);
    }
}

StoredSettings::~StoredSettings() {
    if (unsaved_.empty() || !database_) return;  // a store without a file said so when it opened
    // An empty key list still writes the backlog, since Save adds unsaved_ itself.
    Save({});  // one last try for writes that failed to save
    if (!unsaved_.empty())
        Log("Stored settings: closing " + database_->File().string() + " with " +
            std::to_string(unsaved_.size()) + " unsaved values; their latest changes are lost");
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    // The map's transparent comparator looks the view up without building a string.
    const auto found = values_.find(key);
    return found != values_.end() && found->second.kind == Entry::Kind::Int ? found->second.intValue
                                                                            : defaultValue;
}

void StoredSettings::SetInt(std::string_view key, int value) {
    Store(key, Value{Entry::Kind::Int, value, {}});
}

std::string StoredSettings::GetText(std::string_view key) const {
    const auto found = values_.find(key);
    return found != values_.end() && found->second.kind == Entry::Kind::Text ? found->second.textValue
                                                                             : std::string();
}

void StoredSettings::SetText(std::string_view key, std::string_view value) {
    Store(key, Value{Entry::Kind::Text, 0, std::string(value)});
}

bool StoredSettings::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void StoredSettings::Store(std::string_view key, Value value) {
    auto found = values_.find(key);
    if (groupDepth_ > 0) {
        // Taken before the assignment below overwrites the value. A key written twice gets two
        // entries, the second holding what the first write left.
        undo_.push_back(
            Undo{std::string(key), found != values_.end() ? std::optional(found->second) : std::nullopt});
    }
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        found = values_.emplace(std::string(key), std::move(value)).first;
    }
    // Inside a group the disk sees the writes only when the outermost group ends.
    if (groupDepth_ == 0) Save({found->first});
}

void StoredSettings::Atomically(const std::function<void()>& writes) {
    // Marks where this group's undo entries begin. If the outer group has made two writes, an
    // inner one starts at mark 2; when it throws after three more, undo_ shrinks from 5 back to 2
    // and the outer writes stand.
    const size_t undoMark = undo_.size();
    ++groupDepth_;
    try {
        writes();
    } catch (...) {
        RollBackTo(undoMark);
        --groupDepth_;
        throw;
    }
    // An inner group leaves its undo entries in place, so a later throw in the outer group can
    // still take its writes back.
    if (--groupDepth_ == 0) CommitGroup();
}

void StoredSettings::RollBackTo(size_t undoMark) {
    // Newest first, so a key ends at its value from before the mark: for 5 set to 7 and then 9 the
    // entries hold 5 and 7, and undoing them gives 7, then 5.
    while (undo_.size() > undoMark) {
        Undo& undo = undo_.back();
        if (undo.before) {
            values_.insert_or_assign(std::move(undo.key), std::move(*undo.before));
        } else {
            values_.erase(undo.key);
        }
        undo_.pop_back();
    }
}

void StoredSettings::CommitGroup() {
    std::vector<std::string> keys;
    keys.reserve(undo_.size());
    // Only the keys go on; Save reads their current values from values_ and drops duplicates.
    for (Undo& undo : undo_) keys.push_back(std::move(undo.key));
    undo_.clear();
    Save(std::move(keys));
}

// Saves the current values of `keys` and of every earlier unsaved key in one transaction, so a
// failed group still reaches the disk whole or not at all.
bool StoredSettings::Saved() const { return unsaved_.empty() && !detail::DurableSyncPending(); }

void StoredSettings::Save(std::vector<std::string> keys, bool patient) {
    keys.insert(keys.end(), unsaved_.begin(), unsaved_.end());
    // std::unique removes only equal neighbours, hence the sort: {b} plus unsaved {a, b} becomes
    // {a, b, b} and then {a, b}.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    for (const std::string& key : keys) {
        // Looked up now, so a key whose save failed earlier goes out with its latest value.
        const auto found = values_.find(key);
        if (found != values_.end()) entries.push_back(MakeEntry(found->first, found->second));
    }
    std::string error;
    if (database_ && database_->Write(entries, error, patient)) {
        // Saved() stays false while a sync is pending, even though unsaved_ is already empty.
        if (!entries.empty()) detail::StartDurableSync();
        unsaved_.clear();
        saveError_.clear();
        if (failing_) Log("Stored settings: saving to " + database_->File().string() + " works again");
        failing_ = false;
        return;
    }
    if (database_) saveError_ = error;  // without a file the reason from opening stands
    // The entries hold their own copies, so the keys can be moved out and the message below still
    // has a name to show.
    unsaved_.insert(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
    // Only the first failure of a run is reported, and none while no value is waiting.
    if (failing_ || unsaved_.empty()) return;
    failing_ = true;
    if (database_) {
        const std::string what =
            entries.size() == 1 ? "'" + entries[0].key + "'" : std::to_string(entries.size()) + " values";
        Log("Stored settings: could not save " + what + " to " + database_->File().string() + " (" +
            saveError_ + "); changes stay in memory only until saving works again");
    }
    SaveFailed().Raise(saveError_);
}

bool StoredSettings::RetrySave() {
    if (!unsaved_.empty() && database_) Save({}, false);
    return Saved();
}

void StoredSettings::BackUpIfDue(std::chrono::steady_clock::time_point now) {
    if (!database_ || !unsaved_.empty() || now - lastBackup_ < backupInterval) return;
    // Set before the attempt, so a failing backup is tried again after the interval and not on the
    // next call.
    lastBackup_ = now;
    BackUp();
}

bool StoredSettings::BackUp() {
    if (!database_ || !database_->Writable()) return false;
    std::string error;
    const bool made = database_->BackUp(error);
    if (!made && !backupFailing_)
        Log("Stored settings: could not back up " + database_->File().string() + " (" + error +
            "); the earlier backups are kept");
    backupFailing_ = !made;
    return made;
}

Event<const std::string&>& StoredSettings::SaveFailed() {
    static Event<const std::string&> event;
    return event;
}

StoredSettings::Entry StoredSettings::MakeEntry(const std::string& key, const Value& value) {
    return Entry{key, value.kind, value.intValue, value.textValue};
}

std::vector<StoredSettings::Entry> StoredSettings::List() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) entries.push_back(MakeEntry(key, value));
    return entries;
}

const std::filesystem::path& StoredSettings::File() const {
    // Gives the returned reference something to refer to when there is no database.
    static const std::filesystem::path none;
    return database_ ? database_->File() : none;
}

StoredSettings& StoredSettings::Current() {
    auto& store = CurrentStore();
    if (!store) store = std::make_unique<StoredSettings>(DefaultDataDir());
    return *store;
}

void StoredSettings::Open(const std::filesystem::path& dataDir) {
    auto& store = CurrentStore();
    store.reset();  // close the old file first: it may be the very same one
    store = std::make_unique<StoredSettings>(dataDir);
}

void StoredSettings::Close() {
    CurrentStore().reset();
}

std::filesystem::path DefaultDataDir() {
    if (const std::string dir = Environment("KORA_DATA_DIR"); !dir.empty()) return dir;
    // Relative XDG paths are invalid and ignored, as the base directory convention asks.
    if (const std::filesystem::path xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "kora-rc";
    std::filesystem::path home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
    }
    return home / ".local/share/kora-rc";
}

}  // namespace kora

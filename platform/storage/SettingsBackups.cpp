// The rotating backups of the settings file: made with SQLite's online backup from the open
// store, checked like the store itself before they join the rotation, so a damaged copy never
// pushes out a good one.
#include <sqlite3.h>

#include <system_error>
#include <vector>

#include "platform/storage/SettingsDatabase.h"
#include "platform/storage/SettingsFileCheck.h"

namespace kora {
namespace settings_detail {

namespace fs = std::filesystem;

fs::path BackupPath(const fs::path& file, int number) {
    fs::path path = file;
    path += ".backup-" + std::to_string(number);
    return path;
}

std::optional<GoodBackup> NewestGoodBackup(const fs::path& file) {
    for (int number = 1; number <= kBackupCount; ++number) {
        const fs::path path = BackupPath(file, number);
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        Inspection seen = InspectFile(path);
        if (seen.problem.kind == Problem::Kind::None && !seen.fresh) return GoodBackup{path, std::move(seen)};
    }
    return std::nullopt;
}

}  // namespace settings_detail

namespace {

namespace fs = std::filesystem;
using namespace settings_detail;

void RemoveCopy(const fs::path& copy) {
    std::error_code ignored;
    fs::remove(copy, ignored);
    fs::remove(WithSuffix(copy, "-journal"), ignored);
}

// A one-file copy of the open store: online backup, then the rollback journal mode so it needs
// no -wal beside it, then synced.
bool CopyStore(sqlite3* source, const fs::path& copy, std::string& error) {
    sqlite3* target = nullptr;
    int result = sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            result = sqlite3_errcode(target);
        } else {
            sqlite3_backup_step(backup, -1);  // the store is small: all pages at once
            result = sqlite3_backup_finish(backup);
        }
    }
    if (result == SQLITE_OK)
        result = sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) error = target ? sqlite3_errmsg(target) : sqlite3_errstr(result);
    sqlite3_close_v2(target);
    if (result == SQLITE_OK && !SyncFile(copy)) {
        error = "cannot sync " + copy.string();
        result = SQLITE_IOERR;
    }
    return result == SQLITE_OK;
}

}  // namespace

bool SettingsDatabase::BackUp(std::string& error) {
    if (!db_) {
        error = "the store is not open for writing";
        return false;
    }
    if (!backedUp_) {  // first time this run: what does the newest backup hold?
        const fs::path newest = BackupPath(file_, 1);
        std::error_code ec;
        if (fs::exists(newest, ec)) {
            const Inspection seen = InspectFile(newest);
            if (seen.problem.kind == Problem::Kind::None && !seen.fresh)
                backedUp_ = Copied{seen.generation, seen.checksum};
        }
    }
    if (backedUp_ && backedUp_->generation == generation_ && backedUp_->checksum == checksum_) return true;

    const fs::path copy = WithSuffix(file_, ".backup-new");
    RemoveCopy(copy);  // a leftover of a run that stopped half-way
    if (!CopyStore(db_, copy, error)) {
        RemoveCopy(copy);
        return false;
    }
    const Inspection seen = InspectFile(copy);
    if (seen.problem.kind != Problem::Kind::None || seen.checksum != checksum_) {
        error = "the copy did not pass its check" +
                (seen.problem.reason.empty() ? std::string() : ": " + seen.problem.reason);
        RemoveCopy(copy);
        return false;
    }
    // The good copies move down one place each, oldest first so every step leaves complete files
    // under every name; a damaged copy (found before this run) is passed over, so it never pushes a
    // good one out.
    std::vector<int> good;
    for (int number = 1; number <= kBackupCount; ++number) {
        const fs::path path = BackupPath(file_, number);
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        if (backupsChecked_ || InspectFile(path).problem.kind == Problem::Kind::None) good.push_back(number);
    }
    if (good.size() > kBackupCount - 1) good.resize(kBackupCount - 1);
    std::error_code ec;
    for (int place = static_cast<int>(good.size()) - 1; place >= 0 && !ec; --place)
        if (good[place] != place + 2)
            fs::rename(BackupPath(file_, good[place]), BackupPath(file_, place + 2), ec);
    if (!ec) fs::rename(copy, BackupPath(file_, 1), ec);
    if (ec) {
        error = "cannot rotate the backups: " + ec.message();
        RemoveCopy(copy);
        return false;
    }
    // What is left under a higher number than the good ones reached is damaged: it goes.
    for (int number = static_cast<int>(good.size()) + 2; number <= kBackupCount; ++number) {
        std::error_code ignored;
        fs::remove(BackupPath(file_, number), ignored);
    }
    backupsChecked_ = true;  // from now on every copy under these names was checked when made
    SyncDirectory(file_.parent_path());
    backedUp_ = Copied{generation_, checksum_};
    return true;
}

}  // namespace kora

#include "platform/storage/SettingsDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/storage/MoveAsideDamaged.h"
#include "platform/storage/SettingsChecksum.h"
#include "platform/storage/SettingsFileCheck.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using Kind = StoredSettings::Entry::Kind;
using settings_detail::CopyFile;
using settings_detail::GoodBackup;
using settings_detail::Inspection;
using settings_detail::Problem;
using settings_detail::SyncDirectory;
using settings_detail::WithSuffix;

constexpr const char* kFileName = "settings.db";
constexpr int kBusyTimeoutMs = 1000;  // another process holding the file (a second game instance)
constexpr int kSchemaVersion = 2;     // PRAGMA user_version of the layout below
constexpr int kUncheckedVersion = 1;  // the same values without the integrity row: read, then upgraded
constexpr int kKindInt = 0;           // values of the `kind` column
constexpr int kKindText = 1;
constexpr int kFindingsLogged = 3;  // integrity complaints quoted in the log line

// STRICT and the CHECKs make PRAGMA quick_check reject rows this code could not have written, so a
// hand-edited or half-garbled file is treated as damaged instead of loading nonsense.
constexpr std::string_view kCreateTable =
    "CREATE TABLE settings ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind IN (0, 1)), "
    "int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647), "
    "text_value TEXT, "
    "CHECK ((kind = 0) = (int_value IS NOT NULL)), "
    "CHECK ((kind = 1) = (text_value IS NOT NULL))"
    ") STRICT, WITHOUT ROWID";

// One row: the checksum of every row of `settings` and a count of the writes that made it.
constexpr std::string_view kCreateIntegrity =
    "CREATE TABLE integrity ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "checksum INTEGER NOT NULL, "
    "generation INTEGER NOT NULL"
    ") STRICT";

constexpr std::string_view kUpdateIntegrity =
    "UPDATE integrity SET checksum = ?1, generation = ?2 WHERE id = 1";

constexpr std::string_view kUpsert =
    "INSERT OR REPLACE INTO settings (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)";

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        prepareResult_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepared() const { return prepareResult_ == SQLITE_OK; }
    int PrepareResult() const { return prepareResult_; }
    int Step() { return sqlite3_step(stmt_); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    int Type(int column) const { return sqlite3_column_type(stmt_, column); }
    sqlite3_int64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    sqlite3_stmt* Get() const { return stmt_; }
    sqlite3_stmt* Release() {
        sqlite3_stmt* stmt = stmt_;
        stmt_ = nullptr;
        return stmt;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

// Only answers that say the bytes themselves are bad count as damage. Locks, I/O errors and full
// disks are conditions of the moment, so the file is left alone for a later run.
Problem FromSqlite(sqlite3* db, int result, std::string_view doing) {
    const int primary = result & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    std::string reason = std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    // "disk I/O error" alone does not tell a full disk from a broken one.
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
        reason += std::string(" (") + std::strerror(err) + ")";
    return {damaged ? Problem::Kind::Damaged : Problem::Kind::Unusable, std::move(reason)};
}

Problem Damaged(std::string reason) {
    return {Problem::Kind::Damaged, std::move(reason)};
}
Problem Unusable(std::string reason) {
    return {Problem::Kind::Unusable, std::move(reason)};
}

// The file's own bytes pass SQLite's structural checks and our CHECK constraints.
Problem QuickCheck(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.Prepared()) return FromSqlite(db, check.PrepareResult(), "reading it");
    std::string findings;  // the first few complaints, for the one log line
    int rows = 0;
    int result;
    while ((result = check.Step()) == SQLITE_ROW) {
        const std::string row = check.Text(0);
        if (rows == 0 && row == "ok") continue;
        if (rows++ < kFindingsLogged) findings += (findings.empty() ? "" : "; ") + row;
    }
    if (result != SQLITE_DONE) {
        if (rows == 0) return FromSqlite(db, result, "integrity check");
        findings += std::string("; ") + sqlite3_errmsg(db);  // it complained, then could not go on
    }
    if (rows == 0) return {};
    for (char& c : findings)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return Damaged("integrity check: " + findings);
}

// Finds whether the file holds exactly our tables (`fresh` false) or nothing at all (`fresh` true),
// and which layout: `version` is kSchemaVersion, or kUncheckedVersion for a store without checksum.
Problem CheckSchema(sqlite3* db, bool& fresh, int& version) {
    Statement userVersion(db, "PRAGMA user_version");
    int result = userVersion.Prepared() ? userVersion.Step() : userVersion.PrepareResult();
    if (result != SQLITE_ROW) return FromSqlite(db, result, "reading its version");
    const sqlite3_int64 found = userVersion.Int(0);

    Statement objects(db, "SELECT type, name, sql FROM sqlite_schema");
    if (!objects.Prepared()) return FromSqlite(db, objects.PrepareResult(), "reading its schema");
    int objectCount = 0;
    bool ourTable = false;
    bool integrityTable = false;
    while ((result = objects.Step()) == SQLITE_ROW) {
        ++objectCount;
        const bool table = objects.Text(0) == "table";
        ourTable = ourTable || (table && objects.Text(1) == "settings" && objects.Text(2) == kCreateTable);
        integrityTable = integrityTable ||
                         (table && objects.Text(1) == "integrity" && objects.Text(2) == kCreateIntegrity);
    }
    if (result != SQLITE_DONE) return FromSqlite(db, result, "reading its schema");

    fresh = objectCount == 0 && found == 0;
    version = static_cast<int>(found);
    if (fresh) return {};
    if (ourTable && objectCount == 1 && found == kUncheckedVersion) return {};
    if (ourTable && integrityTable && objectCount == 2 && found == kSchemaVersion) return {};
    return Damaged("unexpected schema: version " + std::to_string(found) + ", " +
                   std::to_string(objectCount) + " objects" + (ourTable ? "" : ", no settings table"));
}

// The integrity row of a checked store.
Problem LoadIntegrity(sqlite3* db, uint64_t& checksum, int64_t& generation) {
    Statement row(db, "SELECT checksum, generation FROM integrity WHERE id = 1");
    if (!row.Prepared()) return FromSqlite(db, row.PrepareResult(), "reading its checksum");
    const int result = row.Step();
    if (result == SQLITE_DONE) return Damaged("its checksum is missing");
    if (result != SQLITE_ROW) return FromSqlite(db, result, "reading its checksum");
    checksum = static_cast<uint64_t>(row.Int(0));
    generation = row.Int(1);
    return {};
}

Problem LoadRows(sqlite3* db, std::vector<StoredSettings::Entry>& loaded) {
    Statement rows(db, "SELECT key, kind, int_value, text_value FROM settings ORDER BY key");
    if (!rows.Prepared()) return FromSqlite(db, rows.PrepareResult(), "loading it");
    int result;
    while ((result = rows.Step()) == SQLITE_ROW) {
        StoredSettings::Entry entry{rows.Text(0), Kind::Int, 0, {}};
        const sqlite3_int64 kind = rows.Int(1);
        if (kind == kKindInt && rows.Type(2) == SQLITE_INTEGER && rows.Int(2) >= INT_MIN &&
            rows.Int(2) <= INT_MAX) {
            entry.intValue = static_cast<int>(rows.Int(2));
        } else if (kind == kKindText && rows.Type(3) == SQLITE_TEXT) {
            entry.kind = Kind::Text;
            entry.textValue = rows.Text(3);
        } else {
            return Damaged("bad value for key '" + entry.key + "'");
        }
        loaded.push_back(std::move(entry));
    }
    return result == SQLITE_DONE ? Problem{} : FromSqlite(db, result, "loading it");
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SetIntegrity(sqlite3* db, uint64_t checksum, int64_t generation) {
    Statement update(db, kUpdateIntegrity);
    if (!update.Prepared()) return false;
    sqlite3_bind_int64(update.Get(), 1, static_cast<sqlite3_int64>(checksum));
    sqlite3_bind_int64(update.Get(), 2, generation);
    return update.Step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

Problem MakeWritable(sqlite3* db, bool fresh, int version, const fs::path& file) {
    {  // scoped: a statement still in progress would block the COMMIT below
        Statement journal(db, "PRAGMA journal_mode = WAL");
        const int result = journal.Prepared() ? journal.Step() : journal.PrepareResult();
        if (result != SQLITE_ROW) return FromSqlite(db, result, "switching to WAL");
        if (journal.Text(0) != "wal") return Unusable("journal mode stays '" + journal.Text(0) + "'");
    }
    // FULL syncs the log on every commit: a write that returned survives a crash of the machine.
    if (!Exec(db, "PRAGMA synchronous = FULL")) return FromSqlite(db, sqlite3_errcode(db), "setting sync");
    if (!fresh && version == kSchemaVersion) return {};
    // A new store, or one from before checksums: it gains its integrity row with the values it has.
    if (!Exec(db, "BEGIN IMMEDIATE"))
        return Unusable(FromSqlite(db, sqlite3_errcode(db), "upgrading it").reason);
    std::vector<StoredSettings::Entry> rows;
    Problem problem;
    if (!fresh) problem = LoadRows(db, rows);
    const std::string create = (fresh ? std::string(kCreateTable) + "; " : std::string()) +
                               std::string(kCreateIntegrity) +
                               "; INSERT INTO integrity (id, checksum, generation) VALUES (1, 0, 0)"
                               "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (problem.kind == Problem::Kind::None && !Exec(db, create.c_str()))
        problem = FromSqlite(db, sqlite3_errcode(db), fresh ? "creating it" : "adding its checksum");
    if (problem.kind == Problem::Kind::None && !SetIntegrity(db, ChecksumOf(rows), 0))
        problem = FromSqlite(db, sqlite3_errcode(db), "adding its checksum");
    if (problem.kind == Problem::Kind::None && !Exec(db, "COMMIT"))
        problem = FromSqlite(db, sqlite3_errcode(db), "committing it");
    if (problem.kind != Problem::Kind::None) {
        Exec(db, "ROLLBACK");
        return Unusable(problem.reason);
    }
    if (fresh) SyncDirectory(file.parent_path());
    return {};
}

Inspection Inspect(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Inspection seen;
    int version = 0;
    if ((seen.problem = QuickCheck(db)).kind != Problem::Kind::None) return seen;
    if ((seen.problem = CheckSchema(db, seen.fresh, version)).kind != Problem::Kind::None) return seen;
    if (seen.fresh) return seen;
    if ((seen.problem = LoadRows(db, seen.rows)).kind != Problem::Kind::None) return seen;
    if (version == kUncheckedVersion) {
        seen.checksum = ChecksumOf(seen.rows);  // trusted as found; it gains a checksum when written
        return seen;
    }
    if ((seen.problem = LoadIntegrity(db, seen.checksum, seen.generation)).kind != Problem::Kind::None)
        return seen;
    if (ChecksumOf(seen.rows) != seen.checksum)
        seen.problem = Damaged("its values do not match their checksum");
    return seen;
}

}  // namespace

namespace settings_detail {

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

Problem CopyFile(const fs::path& from, const fs::path& to, bool optional, bool& toFailed) {
    toFailed = false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int err = errno;
        if (err == ENOENT && optional) return {};
        if (err == EACCES || err == EPERM)
            return {Problem::Kind::Unreadable, "cannot read " + from.string() + ": " + std::strerror(err)};
        return Unusable("cannot read " + from.string() + ": " + std::strerror(err));
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    Problem problem;
    if (out < 0) problem = Unusable("cannot copy it to " + to.string() + ": " + std::strerror(errno));
    toFailed = out < 0;
    char buffer[64 * 1024];
    while (problem.kind == Problem::Kind::None) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = Unusable("cannot read " + from.string() + ": " + std::strerror(errno));
            break;
        }
        for (ssize_t put = 0; put < got && problem.kind == Problem::Kind::None;) {
            const ssize_t n = ::write(out, buffer + put, static_cast<size_t>(got - put));
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                put += n;
            } else {
                problem = Unusable("cannot copy it to " + to.string() + ": " + std::strerror(errno));
                toFailed = true;
            }
        }
    }
    if (out >= 0) ::close(out);
    ::close(in);
    return problem;
}

}  // namespace settings_detail

namespace {

// A private folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "kora-settings-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Without a private copy: checks the file in place, read-only and without the checkpoint on close,
// which is as close to untouched as SQLite goes (it may still write the -shm index).
Inspection InspectInPlace(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) return Inspection::Failed(FromSqlite(db.get(), opened, "opening it"));
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Inspect(db.get());
}

// SQLite stops replaying a write-ahead log at its first bad frame and says nothing: commits after
// it are dropped. A log whose own run holds more committed frames than SQLite replayed lost saved
// changes; what SQLite did read is an older state, still sound by its checksum.
void CheckReplayedLog(sqlite3* db, const fs::path& wal, int64_t committedFrames, Inspection& seen) {
    if (seen.problem.kind != Problem::Kind::None || seen.fresh || committedFrames == 0) return;
    int replayed = 0;
    int checkpointed = 0;
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &replayed, &checkpointed) !=
        SQLITE_OK)
        return;
    if (replayed < 0 || committedFrames <= replayed) return;
    seen.problem = Damaged("its write-ahead log is damaged: " + std::to_string(committedFrames - replayed) +
                           " frames of saved changes in " + wal.filename().string() + " could not be read");
    seen.salvageable = true;
}

// Checks and loads `file` from a private copy of it and its logs. SQLite then never touches the
// file itself: it may replay the log and rebuild the -shm index of the copy, checkpoint into it,
// ignore locks held on the original (they guard a file it does not write), and the original stays
// exactly as found, evidence for whoever looks at a damaged one.
Inspection InspectCopy(const fs::path& file) {
    ScratchDir scratch;
    if (scratch.Path().empty()) return InspectInPlace(file);
    const fs::path copy = scratch.Path() / kFileName;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        bool copyFailed = false;
        const Problem p =
            CopyFile(WithSuffix(file, suffix), WithSuffix(copy, suffix), *suffix != '\0', copyFailed);
        if (copyFailed) return InspectInPlace(file);
        if (p.kind != Problem::Kind::None) return Inspection::Failed(p);
    }
    const int64_t committedFrames = settings_detail::CommittedFrames(WithSuffix(copy, "-wal"));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) return Inspection::Failed(FromSqlite(db.get(), opened, "opening it"));
    Inspection seen = Inspect(db.get());
    CheckReplayedLog(db.get(), WithSuffix(file, "-wal"), committedFrames, seen);
    return seen;
}

// Whether the file can be opened for reading at all: a permission problem is no verdict on it.
Problem Readable(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec && status.type() != fs::file_type::not_found) {
        const bool denied = ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
        return {denied ? Problem::Kind::Unreadable : Problem::Kind::Unusable, ec.message()};
    }
    if (!fs::exists(status)) return {};
    if (!fs::is_regular_file(status)) return Damaged("not a regular file");
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const bool denied = err == EACCES || err == EPERM;
        return {denied ? Problem::Kind::Unreadable : Problem::Kind::Unusable, std::strerror(err)};
    }
    ::close(fd);
    return {};
}

void LogMemoryOnly(const fs::path& file, const std::string& reason) {
    Log("Stored settings: cannot use " + file.string() + " (" + reason +
        "); settings are kept in memory only and will not be saved");
}

}  // namespace

// Looks at the file: a missing one is fresh; else a copy is checked and loaded (an empty file
// is fresh too, unless a log beside it says otherwise).
Inspection settings_detail::InspectFile(const fs::path& file) {
    if (Problem p = Readable(file); p.kind != Problem::Kind::None) return Inspection::Failed(p);
    std::error_code ec;
    if (!fs::exists(file, ec)) return Inspection::Fresh();
    Inspection seen = InspectCopy(file);
    // A copy taken while another instance was checkpointing could look torn: damage must show
    // twice before the file is moved aside.
    if (seen.problem.kind == Problem::Kind::Damaged) seen = InspectCopy(file);
    return seen;
}

std::unique_ptr<SettingsDatabase> SettingsDatabase::Open(const fs::path& dataDir,
                                                         std::vector<StoredSettings::Entry>& loaded,
                                                         bool& loadedUnsaved, std::string& why) {
    const fs::path file = dataDir / kFileName;
    loaded.clear();
    loadedUnsaved = false;
    why.clear();
    std::error_code ec;
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (ec) {
        why = "cannot create " + dataDir.string() + ": " + ec.message();
        LogMemoryOnly(file, why);
        return nullptr;
    }

    Inspection seen = settings_detail::InspectFile(file);
    if (seen.problem.kind == Problem::Kind::Unreadable) {
        why = "cannot read it: " + seen.problem.reason;
        Log("Stored settings: cannot read " + file.string() + " (" + seen.problem.reason +
            "); left it as it is; settings are kept in memory only and will not be saved");
        return nullptr;
    }
    // An empty file beside good backups lost its bytes; it is no fresh start.
    if (seen.fresh && seen.problem.kind == Problem::Kind::None && fs::exists(file, ec) &&
        settings_detail::NewestGoodBackup(file))
        seen = Inspection::Failed(Damaged("the file is empty"));
    bool restoring = false;
    if (seen.problem.kind == Problem::Kind::Damaged) {
        std::string moveError;
        const auto moved = MoveAsideDamaged(file, std::chrono::system_clock::now(), moveError);
        if (!moved) {
            why = "damaged and could not be moved aside: " + moveError;
            Log("Stored settings: " + file.string() + " is damaged (" + seen.problem.reason +
                ") and could not be moved aside (" + moveError +
                "); settings are kept in memory only and will not be saved");
            return nullptr;
        }
        std::optional<GoodBackup> backup = settings_detail::NewestGoodBackup(file);
        Inspection start = Inspection::Fresh();
        std::string how = "started from defaults (no good backup)";
        if (seen.salvageable && (!backup || seen.generation > backup->seen.generation)) {
            how = "kept the " + std::to_string(seen.rows.size()) +
                  " values it still held, newer than any backup";
            start.rows = std::move(seen.rows);
            start.generation = seen.generation;
        } else if (backup) {
            how = "restored " + std::to_string(backup->seen.rows.size()) + " values from " +
                  backup->path.string();
            start.rows = std::move(backup->seen.rows);
            start.generation = backup->seen.generation;
        }
        Log("Stored settings: " + file.string() + " is damaged (" + seen.problem.reason + "); moved it to " +
            moved->string() + " and " + how);
        restoring = !start.rows.empty();
        seen = std::move(start);
    }
    if (seen.problem.kind != Problem::Kind::None) {
        // Nothing could be read, so a write could replace values this run never saw.
        why = seen.problem.reason;
        LogMemoryOnly(file, why);
        return nullptr;
    }

    loaded = std::move(seen.rows);
    std::unique_ptr<SettingsDatabase> database(new SettingsDatabase(file));
    if (!database->Connect(why, true)) {
        Log("Stored settings: read " + file.string() + " but cannot write to it (" + why +
            "); changes stay in memory until saving works again");
        loadedUnsaved = restoring;
        return database;
    }
    if (restoring && !database->WriteEntries(loaded, why, seen.generation)) {
        Log("Stored settings: could not write the restored values to " + file.string() + " (" + why +
            "); they stay in memory until saving works again");
        loadedUnsaved = true;
        return database;
    }
    // Only a store that passed its checks (or was just rebuilt from sound values) is copied.
    if (!loaded.empty()) {
        std::string backupError;
        if (!database->BackUp(backupError))
            Log("Stored settings: could not back up " + file.string() + " (" + backupError + ")");
    }
    return database;
}

SettingsDatabase::~SettingsDatabase() {
    Disconnect();
}

namespace {

// Opens `file` for writing, with the checks a file read moments ago still needs.
Problem ConnectTo(const fs::path& file, bool patient, Connection& db, sqlite3_stmt*& upsert) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (opened != SQLITE_OK) return FromSqlite(db.get(), opened, "opening it");
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), patient ? kBusyTimeoutMs : 0);
    // Until the file proves to be ours, closing must not checkpoint anything into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db.get(), "main") == 1) return Unusable("the file is read-only");
    bool fresh = false;
    int version = 0;
    if (Problem p = CheckSchema(db.get(), fresh, version); p.kind != Problem::Kind::None) {
        if (p.kind == Problem::Kind::Damaged) p = Unusable("it changed since it was read: " + p.reason);
        return p;
    }
    if (Problem p = MakeWritable(db.get(), fresh, version, file); p.kind != Problem::Kind::None) return p;
    Statement statement(db.get(), kUpsert);
    if (!statement.Prepared()) return FromSqlite(db.get(), statement.PrepareResult(), "preparing writes");
    // Ours and sound: the last connection to close folds the log back into the file.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    upsert = statement.Release();
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return {};
}

}  // namespace

bool SettingsDatabase::Connect(std::string& error, bool patient) {
    std::error_code ignored;  // the folder may have appeared since the start; opening says the rest
    if (!file_.parent_path().empty()) fs::create_directories(file_.parent_path(), ignored);
    Connection db;
    sqlite3_stmt* upsert = nullptr;
    if (Problem p = ConnectTo(file_, patient, db, upsert); p.kind != Problem::Kind::None) {
        sqlite3_finalize(upsert);
        error = p.reason;
        return false;
    }
    // Each write updates the checksum from the rows it replaces, so it starts from the file's own.
    std::vector<StoredSettings::Entry> rows;
    uint64_t checksum = 0;
    int64_t generation = 0;
    Problem p = LoadRows(db.get(), rows);
    if (p.kind == Problem::Kind::None) p = LoadIntegrity(db.get(), checksum, generation);
    if (p.kind == Problem::Kind::None && ChecksumOf(rows) != checksum)
        p = Unusable("it changed since it was read: its values do not match their checksum");
    if (p.kind != Problem::Kind::None) {
        sqlite3_finalize(upsert);
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        error = p.reason;
        return false;
    }
    hashes_.clear();
    for (const StoredSettings::Entry& row : rows) hashes_.emplace(row.key, EntryHash(row));
    checksum_ = checksum;
    generation_ = generation;
    upsert_ = upsert;
    db_ = db.release();
    return true;
}

void SettingsDatabase::Disconnect() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
    upsert_ = nullptr;
    db_ = nullptr;
}

bool SettingsDatabase::Write(std::span<const StoredSettings::Entry> entries, std::string& error,
                             bool patient) {
    if (entries.empty()) return true;
    if (!db_ && !Connect(error, patient)) return false;
    if (!patient) sqlite3_busy_timeout(db_, 0);
    const bool saved = WriteEntries(entries, error, std::nullopt);
    if (!patient) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return saved;
}

bool SettingsDatabase::WriteEntries(std::span<const StoredSettings::Entry> entries, std::string& error,
                                    std::optional<int64_t> generation) {
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    auto fail = [&] {
        error = sqlite3_errmsg(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        Exec(db_, "ROLLBACK");
        return false;
    };
    // Another program may have written since our last write (a second game window on the same
    // folder, `kora prefs set` while the game runs): then the checksum goes on from the file's own
    // rows, read now under the write lock, not from what this connection last wrote.
    uint64_t fileChecksum = 0;
    int64_t fileGeneration = 0;
    if (LoadIntegrity(db_, fileChecksum, fileGeneration).kind != Problem::Kind::None) return fail();
    if (fileChecksum != checksum_ || fileGeneration != generation_) {
        std::vector<StoredSettings::Entry> rows;
        if (LoadRows(db_, rows).kind != Problem::Kind::None) return fail();
        if (ChecksumOf(rows) != fileChecksum) {
            Exec(db_, "ROLLBACK");
            error = "its values no longer match their checksum";
            return false;
        }
        hashes_.clear();
        for (const StoredSettings::Entry& row : rows) hashes_.emplace(row.key, EntryHash(row));
        checksum_ = fileChecksum;
        generation_ = fileGeneration;
    }
    std::map<std::string_view, uint64_t> changed;  // new hashes, applied once the commit holds
    uint64_t checksum = checksum_;
    for (const StoredSettings::Entry& entry : entries) {
        if (const auto seen = changed.find(entry.key); seen != changed.end()) {
            checksum -= seen->second;
        } else if (const auto stored = hashes_.find(entry.key); stored != hashes_.end()) {
            checksum -= stored->second;
        }
        const uint64_t hash = EntryHash(entry);
        checksum += hash;
        changed.insert_or_assign(entry.key, hash);

        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        // data() of an empty string is still non-null, so "" binds as text, not NULL.
        sqlite3_bind_text64(upsert_, 1, entry.key.data(), entry.key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (entry.kind == StoredSettings::Entry::Kind::Int) {
            sqlite3_bind_int(upsert_, 2, kKindInt);
            sqlite3_bind_int(upsert_, 3, entry.intValue);
        } else {
            sqlite3_bind_int(upsert_, 2, kKindText);
            sqlite3_bind_text64(upsert_, 4, entry.textValue.data(), entry.textValue.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE) return fail();
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);  // the bound texts belong to the caller
    const int64_t nextGeneration = generation ? *generation : generation_ + 1;
    if (!SetIntegrity(db_, checksum, nextGeneration)) return fail();
    if (!Exec(db_, "COMMIT")) return fail();
    for (const auto& [key, hash] : changed) hashes_.insert_or_assign(std::string(key), hash);
    checksum_ = checksum;
    generation_ = nextGeneration;
    return true;
}

}  // namespace kora

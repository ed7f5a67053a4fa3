// Backups and the checksum: a store damaged in any way comes back from its newest good copy, a
// damaged copy never pushes out a good one, and damage SQLite does not report is still caught.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Number 1 is the newest copy; higher numbers are older.
fs::path Backup(const TempDir& dir, int number) {
    return dir.Path() / ("settings.db.backup-" + std::to_string(number));
}

// What a backup file holds, read with a plain connection.
int CoinsIn(const fs::path& file) {
    sqlite3* db = nullptr;
    // Stays -1 if the file does not open, is no settings database or has no coins row, so a
    // missing or broken copy fails the comparison instead of passing as 0 coins.
    int coins = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT int_value FROM settings WHERE key = 'coins'", -1, &row, nullptr);
        if (row && sqlite3_step(row) == SQLITE_ROW) coins = sqlite3_column_int(row, 0);
        sqlite3_finalize(row);
    }
    // SQLite can hand out a connection even when opening fails, so the close is outside the
    // success branch; closing null does nothing.
    sqlite3_close(db);
    return coins;
}

bool HasDamagedCopy(const TempDir& dir) {
    for (const auto& item : fs::directory_iterator(dir.Path()))
        if (item.path().filename().string().starts_with("settings.db.damaged-")) return true;
    return false;
}

// Flips one bit in every copy of `text` in the file (a stale copy in a free page alone would hide
// nothing).
void FlipEvery(const fs::path& file, const std::string& text) {
    std::string bytes = ReadBytes(file);
    size_t found = 0;
    // Flips the lowest bit of the fourth character: "Sunny Buggy" becomes "Sunoy Buggy". The
    // length stays the same, so the structure of the page is untouched, and the changed copy no
    // longer matches when the search goes on one byte further.
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1), ++found)
        bytes[at + 3] ^= 0x01;
    // An ASSERT leaves this helper alone, not the test that called it. If nothing was found, the
    // file is not written and the failure is recorded.
    ASSERT_GT(found, 0u) << text;
    WriteBytes(file, bytes);
}

void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Creates the file if it is missing, which is how the store without a checksum is built from
    // nothing.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(StoredSettingsBackup, KeepsTheLastThreeDistinctCopiesNewestFirst) {
    TempDir dir;
    StoredSettings store(dir.Path());
    for (int coins = 1; coins <= 4; ++coins) {
        store.SetInt("coins", coins);
        ASSERT_TRUE(store.BackUp());
    }
    // The fifth call has nothing new to save but must still report success. The copies stay 4, 3,
    // 2 instead of becoming 4, 4, 3.
    ASSERT_TRUE(store.BackUp()) << "nothing changed: no copy needed";
    EXPECT_EQ(CoinsIn(Backup(dir, 1)), 4);
    EXPECT_EQ(CoinsIn(Backup(dir, 2)), 3) << "an unchanged store must not push a copy out";
    EXPECT_EQ(CoinsIn(Backup(dir, 3)), 2);
    EXPECT_FALSE(fs::exists(Backup(dir, 4)));
    // No file of this name may be left over once a backup is done.
    EXPECT_FALSE(fs::exists(dir.Path() / "settings.db.backup-new"));
}

TEST(StoredSettingsBackup, DamagedCopyNeverPushesAGoodOneOut) {
    TempDir dir;
    {
        StoredSettings store(dir.Path());
        for (int coins = 1; coins <= 3; ++coins) {
            store.SetInt("coins", coins);
            ASSERT_TRUE(store.BackUp());
        }
    }
    // The copies now hold 3, garbage and 1. The next backup moves 3 into the damaged place and
    // leaves the 1 where it is, giving 4, 3, 1; a plain shift would have kept the garbage and
    // dropped the 1.
    WriteBytes(Backup(dir, 2), "garbage where the second copy was");
    StoredSettings store(dir.Path());
    store.SetInt("coins", 4);
    ASSERT_TRUE(store.BackUp());
    EXPECT_EQ(CoinsIn(Backup(dir, 1)), 4);
    EXPECT_EQ(CoinsIn(Backup(dir, 2)), 3);
    EXPECT_EQ(CoinsIn(Backup(dir, 3)), 1) << "the oldest good copy stays while a damaged one was there";
}

TEST(StoredSettingsBackup, OpeningASoundStoreBacksItUpAndRunningBacksUpAtMostOncePerInterval) {
    TempDir dir;
    { StoredSettings(dir.Path()).SetInt("coins", 10); }
    EXPECT_FALSE(fs::exists(Backup(dir, 1))) << "a fresh store has nothing to keep";

    // Taken before the store opens and used as the base for the times passed in below, so the test
    // need not wait for a real interval.
    const auto opened = std::chrono::steady_clock::now();
    StoredSettings store(dir.Path());
    EXPECT_EQ(CoinsIn(Backup(dir, 1)), 10);
    store.SetInt("coins", 20);
    // Half an interval after opening no backup is due, although coins has changed.
    store.BackUpIfDue(opened + StoredSettings::backupInterval / 2);
    EXPECT_EQ(CoinsIn(Backup(dir, 1)), 10);
    // The extra second leaves room for the opening itself, which happens a little after `opened`.
    store.BackUpIfDue(opened + StoredSettings::backupInterval + std::chrono::seconds(1));
    EXPECT_EQ(CoinsIn(Backup(dir, 1)), 20);
    EXPECT_EQ(CoinsIn(Backup(dir, 2)), 10);
}

// One way to damage a closed store, with the word its log line must contain so that the right
// check is known to have caught it.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;  // of a closed store holding coins = 2
    const char* reason;                           // in the log line
};
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// The damage is to the main file alone; the backups beside it stay as the test arranged them.
const DamageCase kDamageCases[] = {
    // One byte inside a text value: every page stays well-formed, so only the checksum sees it.
    {"ValueByteFlipped", [](const fs::path& file) { FlipEvery(file, "Sunny Buggy"); }, "checksum"},
    {"Truncated",
     [](const fs::path& file) {
         const std::string bytes = ReadBytes(file);
         // The extra 100 bytes make the file end inside a page, not on a page boundary: 40960
         // bytes, for example, would become 20580.
         WriteBytes(file, bytes.substr(0, bytes.size() / 2 + 100));
     },
     "damaged"},
    {"ZeroLength", [](const fs::path& file) { WriteBytes(file, ""); }, "empty"},
};

class StoredSettingsRestore : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoredSettingsRestore, DamagedStoreComesBackFromTheNewestGoodBackupWithOneLogLine) {
    TempDir dir;
    {
        StoredSettings store(dir.Path());
        // Fills several pages so that cutting the file in half loses real data. With name and
        // coins the store holds 200 + 2 = 202 values.
        for (int i = 0; i < 200; ++i) store.SetText("car-" + std::to_string(i), std::string(30, 'c'));
        store.SetText("name", "Sunny Buggy");
        store.SetInt("coins", 1);
        ASSERT_TRUE(store.BackUp());
        // Gives the two copies different contents: copy 1 has coins 2 and copy 2 has coins 1, so
        // the value read later tells which one was used.
        store.SetInt("coins", 2);
        ASSERT_TRUE(store.BackUp());
    }
    // The newest copy is damaged too: the next one down is used and the bad one left alone.
    WriteBytes(Backup(dir, 1), "not a database at all");
    GetParam().damage(dir.File());
    // The ASSERT inside FlipEvery ends that helper only, so the test has to ask here whether it
    // failed; otherwise it would go on with an undamaged store.
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // The record is shared, so lines from the setup must go before the lines of one opening are
    // counted.
    LogRecord::Clear();
    {
        StoredSettings store(dir.Path());
        // 1 proves that copy 2 was used: the damaged store and the garbled copy 1 both held 2.
        EXPECT_EQ(store.GetInt("coins"), 1);
        EXPECT_EQ(store.GetText("name"), "Sunny Buggy");
        EXPECT_EQ(store.List().size(), 202u);
        EXPECT_TRUE(store.Saved());
    }
    const std::vector<std::string> lines = LogRecord::Lines();
    // Skipping the bad copy must not add a line of its own.
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("restored 202 values from " + Backup(dir, 2).string()), std::string::npos)
        << lines[0];
    EXPECT_TRUE(HasDamagedCopy(dir));

    LogRecord::Clear();
    StoredSettings reopened(dir.Path());  // the restored store is sound on disk
    EXPECT_EQ(reopened.GetInt("coins"), 1);
    EXPECT_TRUE(LogRecord::Lines().empty()) << testing::PrintToString(LogRecord::Lines());
}

INSTANTIATE_TEST_SUITE_P(Damage, StoredSettingsRestore, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(StoredSettingsChecksum, FlippedValueByteWithoutBackupStartsFromDefaultsAndKeepsTheFile) {
    TempDir dir;
    { StoredSettings(dir.Path()).SetText("name", "Sunny Buggy"); }
    // The store has closed, and closing the last connection makes SQLite fold its log into the
    // main file, so the text is found there. The store was fresh when opened, so it left no backup
    // to restore from.
    FlipEvery(dir.File(), "Sunny Buggy");

    StoredSettings store(dir.Path());
    EXPECT_EQ(store.GetText("name"), "");
    EXPECT_TRUE(store.List().empty());
    EXPECT_TRUE(LogRecord::Contains("do not match their checksum"));
    EXPECT_TRUE(LogRecord::Contains("started from defaults"));
    EXPECT_TRUE(HasDamagedCopy(dir));
}

// A store written before the checksum existed is read as it is and gains one.
TEST(StoredSettingsChecksum, StoreWithoutChecksumIsReadAndGainsOne) {
    TempDir dir;
    // Built with plain SQL because a store opened through StoredSettings would add the checksum
    // itself. One row of each kind shows that both are read.
    RunSql(dir.File(),
           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
           "kind INTEGER NOT NULL CHECK (kind IN (0, 1)), "
           "int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647), "
           "text_value TEXT, "
           "CHECK ((kind = 0) = (int_value IS NOT NULL)), "
           "CHECK ((kind = 1) = (text_value IS NOT NULL))) STRICT, WITHOUT ROWID; "
           "INSERT INTO settings VALUES ('coins', 0, 77, NULL), ('name', 1, NULL, 'Sunny Buggy'); "
           "PRAGMA user_version = 1;");
    {
        StoredSettings store(dir.Path());
        EXPECT_EQ(store.GetInt("coins"), 77);
        EXPECT_EQ(store.GetText("name"), "Sunny Buggy");
        EXPECT_FALSE(HasDamagedCopy(dir));
    }
    // Now it is checked: a flipped byte is caught.
    FlipEvery(dir.File(), "Sunny Buggy");
    // Drops earlier lines, so the word "checksum" must come from the opening below.
    LogRecord::Clear();
    StoredSettings store(dir.Path());
    EXPECT_TRUE(LogRecord::Contains("checksum")) << testing::PrintToString(LogRecord::Lines());
    EXPECT_EQ(store.GetText("name"), "Sunny Buggy") << "restored from the copy made when it opened";
}

// SQLite replays a write-ahead log up to its first bad frame and drops the rest without a word.
TEST(StoredSettingsChecksum, LogThatLostASavedChangeIsCaught) {
    TempDir live;
    TempDir dir;
    // Stays open for the whole test: closing it would fold the log into the main file and remove
    // it, leaving no log to copy.
    StoredSettings store(live.Path());
    store.SetInt("coins", 1);
    store.SetInt("coins", 2);
    // What a crash now leaves: the file and its log, the last commit's last frame garbled.
    for (const char* name : {"settings.db", "settings.db-wal"})
        fs::copy_file(live.Path() / name, dir.Path() / name);
    const fs::path wal = dir.Path() / "settings.db-wal";
    std::string bytes = ReadBytes(wal);
    // A log has a 32-byte header, then frames of a 24-byte header and a 4096-byte page, 4120 bytes
    // in all. Being larger than one frame, it has a last frame to spoil with others before it.
    ASSERT_GT(bytes.size(), 32u + 4120u);
    // 100 bytes before the end lies in the page data of the last frame, so the frame's own
    // checksum no longer matches and SQLite drops the commit that set coins to 2.
    bytes[bytes.size() - 100] ^= 0x55;
    WriteBytes(wal, bytes);

    LogRecord::Clear();
    StoredSettings reopened(dir.Path());
    EXPECT_TRUE(LogRecord::Contains("write-ahead log is damaged"))
        << testing::PrintToString(LogRecord::Lines());
    EXPECT_TRUE(LogRecord::Contains("kept the 1 values it still held")) << "no backup: the sound older state";
    // The replay stops at the commit before, so the value is 1 and not the 2 that had been saved.
    EXPECT_EQ(reopened.GetInt("coins"), 1);
    EXPECT_TRUE(HasDamagedCopy(dir));
}

TEST(StoredSettingsChecksum, SoundLogIsNoDamage) {
    TempDir live;
    TempDir dir;
    StoredSettings store(live.Path());
    // Five separate commits, with the store left open so that they can still be in the log when it
    // is copied.
    for (int coins = 1; coins <= 5; ++coins) store.SetInt("coins", coins);
    for (const char* name : {"settings.db", "settings.db-wal"})
        fs::copy_file(live.Path() / name, dir.Path() / name);
    LogRecord::Clear();
    // The counterpart of the garbled log: replaying an intact log after a crash is normal and must
    // neither warn nor lose the last value.
    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), 5);
    EXPECT_TRUE(LogRecord::Lines().empty()) << testing::PrintToString(LogRecord::Lines());
}

}  // namespace
}  // namespace kora

// Damaged, foreign, locked and unusable settings files: the game keeps running and never destroys
// the bytes it could not use.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/ScopedEnv.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs `sql` on the file with a plain connection, outside StoredSettings.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Creates the file if it is missing; the foreign layouts below start that way.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A real store with enough values to fill several database pages.
void MakeRealStore(const TempDir& dir) {
    StoredSettings store(dir.Path());
    // 300 values of 40 characters make at least 12000 bytes before keys and overhead, enough for
    // the cases that need more than three pages of 4096. The store closes on return, so the main
    // file holds everything when a case starts to spoil it.
    for (int i = 0; i < 300; ++i) store.SetText("car-" + std::to_string(i), std::string(40, 'c'));
    store.SetInt("coins", 1234);
}

std::vector<fs::path> DamagedCopies(const TempDir& dir) {
    std::vector<fs::path> copies;
    for (const auto& item : fs::directory_iterator(dir.Path())) {
        const std::string name = item.path().filename().string();
        // Files that belong to a moved database carry the same prefix. Leaving them out makes the
        // count one per moved store, however many side files went with it.
        if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-journal") && !name.ends_with("-shm"))
            copies.push_back(item.path());
    }
    return copies;
}

size_t Occurrences(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

// One kind of unusable file. `make` gets an empty folder and must leave a non-empty settings file
// in it with no connection open.
struct DamageCase {
    const char* name;
    std::function<void(const TempDir&)> make;  // leaves a damaged dir.File()
};
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// The cases go from files that are no database, through broken pages, to well-formed databases
// whose tables, version or rows the store cannot accept.
const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const TempDir& dir) {
         std::string bytes(5000, '\0');
         unsigned seed = 12345;
         // A fixed seed gives the same bytes in each run, so a failure can be repeated. The
         // unsigned arithmetic wraps by definition, and the shift takes bits from the upper part
         // of the number.
         for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
         WriteBytes(dir.File(), bytes);
     }},
    {"ShortTextFile", [](const TempDir& dir) { WriteBytes(dir.File(), "coins=100\n"); }},
    {"GarbledHeader",
     [](const TempDir& dir) {
         MakeRealStore(dir);
         std::string bytes = ReadBytes(dir.File());
         // Overwrites SQLite's 16-byte signature with exactly 16 other bytes, so all that follows
         // keeps its offset.
         bytes.replace(0, 16, "not a database!!");
         WriteBytes(dir.File(), bytes);
     }},
    {"GarbledTablePage",
     [](const TempDir& dir) {
         MakeRealStore(dir);
         std::string bytes = ReadBytes(dir.File());
         // Makes sure page 2 exists in full. An ASSERT here leaves just the lambda; the test
         // checks for that after calling it.
         ASSERT_GT(bytes.size(), 3 * 4096u);
         bytes.replace(4096, 4096, std::string(4096, '\x5a'));  // page 2, the table's root
         WriteBytes(dir.File(), bytes);
     }},
    {"ForeignDatabase",
     [](const TempDir& dir) {
         // A sound SQLite file without a settings table: being readable is not enough to be taken
         // over.
         RunSql(dir.File(),
                "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
     }},
    {"OtherSettingsLayout",
     [](const TempDir& dir) {
         // Has the right table name and a version number, but the columns differ, so neither of
         // those may be trusted on its own.
         RunSql(dir.File(),
                "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); "
                "INSERT INTO settings VALUES ('coins', '100'); PRAGMA user_version = 1;");
     }},
    {"NewerLayoutVersion",
     [](const TempDir& dir) {
         MakeRealStore(dir);
         // The rows stay readable; the version alone must make the store refuse the file, since it
         // cannot know what a newer layout means.
         RunSql(dir.File(), "PRAGMA user_version = 3;");
     }},
    {"RowOfUnknownKind",
     [](const TempDir& dir) {
         MakeRealStore(dir);
         RunSql(
             dir.File(),
             "PRAGMA ignore_check_constraints = ON; INSERT INTO settings VALUES ('ghost', 7, NULL, NULL);");
     }},
    {"IntBeyond32Bits",
     [](const TempDir& dir) {
         MakeRealStore(dir);
         // 9999999999 is above 2147483647, the largest 32-bit int, and must not be cut down to
         // some other number of coins.
         RunSql(dir.File(),
                "PRAGMA ignore_check_constraints = ON; INSERT INTO settings VALUES ('coins2', 0, 9999999999, "
                "NULL);");
     }},
};

class StoredSettingsDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoredSettingsDamaged, IsMovedAsideIntactWithOneLogLineAndTheStoreStartsFromDefaults) {
    TempDir dir;
    GetParam().make(dir);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // Taken before the store sees the file, as the reference for the byte comparison with the
    // moved copy.
    const std::string before = ReadBytes(dir.File());
    ASSERT_FALSE(before.empty());

    LogRecord::Clear();
    {
        StoredSettings store(dir.Path());
        EXPECT_EQ(store.File(), dir.File());
        EXPECT_TRUE(store.List().empty());
        EXPECT_EQ(store.GetInt("coins", -1), -1);
        // Written to the fresh store, which must be usable at once. Closing it afterwards lets the
        // second opening below read from disk.
        store.SetInt("coins", 5);
    }

    const std::vector<fs::path> copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    // The name ends in eight and six digits, with nothing after them.
    EXPECT_TRUE(
        std::regex_match(copies[0].filename().string(), std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
        << copies[0];
    EXPECT_EQ(ReadBytes(copies[0]), before);

    const std::vector<std::string> lines = LogRecord::Lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_TRUE(LogRecord::Contains(copies[0].string()));
    // The copy's path begins with the original path, so naming the copy alone already gives one
    // match; the second proves that the original is named separately.
    EXPECT_GE(Occurrences(lines[0], dir.File().string()), 2u)
        << "the original path must be named on its own too";

    // The fresh store is sound: it reopens silently with what was written after the move.
    LogRecord::Clear();
    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), 5);
    EXPECT_EQ(reopened.List().size(), 1u);
    EXPECT_TRUE(LogRecord::Lines().empty()) << testing::PrintToString(LogRecord::Lines());
    // Still one: the second opening must not move the fresh store aside as well.
    EXPECT_EQ(DamagedCopies(dir).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, StoredSettingsDamaged, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(StoredSettingsDamagedOther, DirectoryInTheWayIsMovedAsideWithItsContents) {
    TempDir dir;
    fs::create_directory(dir.File());
    // A file inside lets the test prove that the directory was moved whole, not emptied or
    // replaced.
    WriteBytes(dir.File() / "keep.txt", "mine");

    StoredSettings store(dir.Path());
    store.SetInt("coins", 5);
    EXPECT_EQ(store.File(), dir.File());
    EXPECT_TRUE(fs::is_regular_file(dir.File()));
    const std::vector<fs::path> copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0] / "keep.txt"), "mine");
}

// The damage sits in the log of a store another program still has open: the file, its log and the
// log's index must all be moved aside exactly as found, and the old log never replayed.
TEST(StoredSettingsDamagedOther, DamagedStoreWithALiveLogIsMovedAsideByteForByte) {
    TempDir source;
    MakeRealStore(source);
    TempDir dir;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(source.File().c_str(), &db), SQLITE_OK);
        // Switching off the automatic checkpoint keeps version 3 and the new coins value in the
        // log instead of the main file.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 3; "
                               "UPDATE settings SET int_value = 5 WHERE key = 'coins';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The copies are made while the connection is open. Closing it first would fold the log
        // into the main file and delete the log and its index.
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"})
            fs::copy_file(source.Path() / name, dir.Path() / name);
        sqlite3_close(db);
    }
    std::map<std::string, std::string> before;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // Read before the store opens, because merely opening a database with SQLite can change
        // its log and index.
        before[suffix] = ReadBytes(dir.File().string() + suffix);
        ASSERT_FALSE(before[suffix].empty()) << suffix;
    }

    {
        StoredSettings store(dir.Path());
        EXPECT_TRUE(LogRecord::Contains("version 3"));
        EXPECT_EQ(store.GetInt("coins", -1), -1) << "the old log was replayed into the fresh store";
        EXPECT_TRUE(store.List().empty());
        // Gives the fresh store a value of its own, so the last check can tell new contents from
        // replayed old ones.
        store.SetInt("stars", 1);
    }
    const std::vector<fs::path> copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    for (const auto& [suffix, bytes] : before)
        EXPECT_TRUE(ReadBytes(copies[0].string() + suffix) == bytes) << "'" << suffix << "' changed";
    StoredSettings reopened(dir.Path());
    // One value, not 301 or more: nothing of the old log has come back on the second opening
    // either.
    EXPECT_EQ(reopened.List().size(), 1u);
    EXPECT_EQ(reopened.GetInt("stars"), 1);
}

TEST(StoredSettingsDamagedOther, WithoutATemporaryFolderTheFileIsCheckedWhereItIs) {
    TempDir dir;
    MakeRealStore(dir);
    // Points the temporary folder at a path that does not exist, for the rest of the test. The old
    // setting returns when this object goes out of scope.
    test::ScopedEnv noTemp("TMPDIR", (dir.Path() / "missing").string());
    {
        StoredSettings store(dir.Path());
        EXPECT_EQ(store.GetInt("coins"), 1234);
        store.SetInt("coins", 1);
        EXPECT_TRUE(store.Saved()) << store.SaveError();
    }
    std::string bytes = ReadBytes(dir.File());
    bytes.replace(0, 16, "not a database!!");
    WriteBytes(dir.File(), bytes);
    {
        StoredSettings store(dir.Path());  // back from the copy made when it last opened sound
        // The copy dates from the first opening, before coins was set to 1, so the restored value
        // is 1234.
        EXPECT_EQ(store.GetInt("coins"), 1234);
    }
    const std::vector<fs::path> copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ReadBytes(copies[0]) == bytes);
}

TEST(StoredSettingsDamagedOther, EmptyFileIsAFreshStoreNotDamage) {
    TempDir dir;
    // No backup lies beside this file. A zero-length file that does have backups is a different
    // case and is restored from them.
    WriteBytes(dir.File(), "");
    LogRecord::Clear();
    {
        StoredSettings store(dir.Path());
        EXPECT_EQ(store.File(), dir.File());
        store.SetText("name", "Kora");
    }
    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetText("name"), "Kora");
    EXPECT_TRUE(DamagedCopies(dir).empty());
    EXPECT_TRUE(LogRecord::Lines().empty()) << testing::PrintToString(LogRecord::Lines());
}

TEST(StoredSettingsMemoryOnly, UnusableDirectoryKeepsValuesInMemoryAndSaysSo) {
    TempDir dir;
    WriteBytes(dir.Path() / "blocker", "a plain file where a directory should be");
    LogRecord::Clear();

    // The path leads through a plain file, so the directory cannot be created by any user; missing
    // permissions would not stop root.
    StoredSettings store(dir.Path() / "blocker" / "data");
    // An empty path is how the store reports that it has no file behind it.
    EXPECT_TRUE(store.File().empty());
    const std::vector<std::string> lines = LogRecord::Lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("memory only"), std::string::npos) << lines[0];

    store.SetInt("coins", 3);
    store.SetText("name", "Kora");
    // The rollback has to work from memory, as there is no database transaction to undo.
    EXPECT_THROW(store.Atomically([&] {
        store.SetInt("coins", 1);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(store.GetInt("coins"), 3);
    EXPECT_EQ(store.GetText("name"), "Kora");
    EXPECT_EQ(ReadBytes(dir.Path() / "blocker"), "a plain file where a directory should be");
    EXPECT_EQ(LogRecord::Lines().size(), 1u);  // no complaint per write
}

// A plain second connection on the store's file, for holding its locks.
class Holder {
public:
    // The result is not checked here; a connection that failed to open shows up at the first Run.
    explicit Holder(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Holder() { sqlite3_close(db_); }
    // A copy would close the same connection twice.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    void Run(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(StoredSettingsLocked, FileLockedByAnotherProgramIsReadLeftAloneAndSavedToOnceFree) {
    TempDir dir;
    {
        StoredSettings store(dir.Path());
        store.SetInt("coins", 70);
    }
    {
        // Nobody else may even read while this lock is held; its change is not committed.
        std::optional<Holder> holder(std::in_place, dir.File());
        holder->Run("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE settings SET int_value = 99;");
        const std::string before = ReadBytes(dir.File());
        LogRecord::Clear();
        StoredSettings store(dir.Path());
        // 99 was written but not committed, so 70 is the stored value.
        EXPECT_EQ(store.GetInt("coins"), 70) << "starts from what is stored, not from nothing";
        EXPECT_EQ(store.File(), dir.File());
        EXPECT_TRUE(LogRecord::Contains("cannot write"));
        EXPECT_TRUE(DamagedCopies(dir).empty());
        store.SetInt("stars", 3);
        EXPECT_FALSE(store.Saved());
        // The failed save must leave no partial write behind in a file that another program holds.
        EXPECT_EQ(ReadBytes(dir.File()), before);
        holder->Run("ROLLBACK");
        EXPECT_FALSE(store.RetrySave()) << "the exclusive mode holds the file until it closes";
        // In exclusive locking mode SQLite keeps its lock after the transaction ends. Closing the
        // connection releases it, so the same RetrySave that just failed can now succeed.
        holder.reset();
        EXPECT_TRUE(store.RetrySave()) << store.SaveError();
    }
    // Holds both the old value and the one that had waited in memory: the late save adds stars
    // without losing coins.
    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), 70);
    EXPECT_EQ(reopened.GetInt("stars"), 3);
}

TEST(StoredSettingsLocked, FailedSavesAreLoggedOnceAndRetriedWhenSavingWorksAgain) {
    TempDir dir;
    StoredSettings store(dir.Path());
    store.SetInt("coins", 10);
    {
        Holder writer(dir.File());
        // Others can still read but not write, so the store opened above keeps working and its
        // saves fail.
        writer.Run("BEGIN IMMEDIATE");  // takes the one write lock
        LogRecord::Clear();
        store.SetInt("coins", 20);
        store.Atomically([&] {
            store.SetInt("coins", 30);
            store.SetText("garage", "racer");
        });
        EXPECT_EQ(store.GetInt("coins"), 30);  // the game keeps what it did
        const std::vector<std::string> lines = LogRecord::Lines();
        // Two saves failed, the single write and the group, but just the first is reported, so a
        // long lock does not flood the log.
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(dir.File().string()), std::string::npos) << lines[0];
        writer.Run("ROLLBACK");
    }
    // One ordinary write after the lock is gone also brings the waiting values to disk: coins 30
    // and garage "racer" are saved along with stars.
    store.SetInt("stars", 2);
    EXPECT_TRUE(LogRecord::Contains("works again"));

    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetInt("coins"), 30);
    EXPECT_EQ(disk.GetText("garage"), "racer");
    EXPECT_EQ(disk.GetInt("stars"), 2);
}

TEST(StoredSettingsLocked, ClosingWithUnsavedValuesSaysTheyAreLost) {
    TempDir dir;
    Holder writer(dir.File());
    {
        StoredSettings store(dir.Path());
        // Locked after the store has opened, so the opening itself succeeds and the save below is
        // what fails.
        writer.Run("BEGIN IMMEDIATE");
        store.SetInt("coins", 20);
        // Removes the line about the failed save, so the one line counted below comes from closing
        // the store.
        LogRecord::Clear();
    }
    const std::vector<std::string> lines = LogRecord::Lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("lost"), std::string::npos) << lines[0];
    writer.Run("ROLLBACK");
}

}  // namespace
}  // namespace kora

namespace kora {
namespace {

// Two programs on one folder (two game windows, or `kora prefs set` while the game runs): each
// write carries the checksum on from the file's own rows, so neither makes the other's look damaged.
TEST(StoredSettingsShared, TwoWritersTakingTurnsLeaveASoundStore) {
    TempDir dir;
    {
        // Both stores are open before any write, so each has to cope with rows that changed after
        // it loaded them.
        StoredSettings first(dir.Path());
        StoredSettings second(dir.Path());
        // Four writes a round, alternating between the stores. The last round, i = 4, leaves coins
        // 204, level "L4" and stars 4.
        for (int i = 0; i < 5; ++i) {
            first.SetInt("coins", 100 + i);
            second.SetText("level", "L" + std::to_string(i));
            second.SetInt("coins", 200 + i);  // the same key from both: the last write wins
            // Follows directly on two writes by the other store: a checksum worked out from this
            // store's own older values would not fit the rows now in the file.
            first.SetInt("stars", i);
        }
        EXPECT_TRUE(first.Saved()) << first.SaveError();
        EXPECT_TRUE(second.Saved()) << second.SaveError();
    }
    LogRecord::Clear();
    StoredSettings reopened(dir.Path());
    EXPECT_TRUE(DamagedCopies(dir).empty());
    EXPECT_FALSE(LogRecord::Contains("checksum"));
    EXPECT_EQ(reopened.GetInt("coins"), 204);
    EXPECT_EQ(reopened.GetInt("stars"), 4);
    EXPECT_EQ(reopened.GetText("level"), "L4");
}

}  // namespace
}  // namespace kora

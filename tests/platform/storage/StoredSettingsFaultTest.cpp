// Faults of the moment around a sound store: a full disk, a read-only folder, a file this user may
// not read. Whatever can be read is read, a write that did not reach the disk is never reported as
// saved, and nothing already stored is lost or moved.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/Privileges.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using test::AsNobody;
using test::ReadBytes;
using test::TempDir;

// Counts StoredSettings::SaveFailed while in scope.
class SaveFailures {
public:
    // The handler holds a raw pointer to this object, so the destructor has to unsubscribe it and
    // copying is deleted. Otherwise a later failure would write into an object that is gone.
    SaveFailures() {
        token_ = StoredSettings::SaveFailed().Subscribe([this](const std::string& why) {
            ++count;
            reason = why;
        });
    }
    ~SaveFailures() { StoredSettings::SaveFailed().Unsubscribe(token_); }
    SaveFailures(const SaveFailures&) = delete;
    SaveFailures& operator=(const SaveFailures&) = delete;

    int count = 0;
    std::string reason;

private:
    Event<const std::string&>::Token token_ = 0;
};

// Writes the values the tests later look for and closes the store on return, so the caller opens
// an existing file, not a fresh one. The ASSERT leaves only this helper; the calling test still
// runs on.
void MakeStore(const TempDir& dir) {
    StoredSettings store(dir.Path());
    store.SetInt("coins", 70);
    store.SetText("car", "buggy");
    ASSERT_TRUE(store.Saved());
}

// Counts the direct entries of the folder, subfolders included but not entered, so an unexpected
// backup or temporary file shows up as a higher number.
size_t FilesIn(const TempDir& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}

TEST(StoredSettingsFullDisk, WriteThatDoesNotFitIsNotSavedIsRetriedAndLosesNothingStored) {
    TempDir dir;
    test::SmallDisk disk(dir.Path(), 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root and tmpfs to stage a full disk";
    // The store has to be written before the filler takes the remaining space, or there would be
    // no stored 70 and "buggy" to protect.
    MakeStore(dir);
    test::FillUp(dir.Path() / "filler");

    // Subscribed before the store opens, so a failure raised while opening would be counted too.
    SaveFailures failures;
    StoredSettings store(dir.Path());
    EXPECT_EQ(store.GetInt("coins"), 70);
    store.SetInt("coins", 80);
    EXPECT_FALSE(store.Saved());
    EXPECT_FALSE(store.SaveError().empty());
    store.SetText("car", "van");
    // This is the third call in a row without a successful save, after SetInt and SetText, yet the
    // count below must still be 1.
    EXPECT_FALSE(store.RetrySave());
    EXPECT_EQ(failures.count, 1) << "one notice per run of failures";
    EXPECT_EQ(failures.reason, store.SaveError());
    EXPECT_EQ(store.GetInt("coins"), 80);  // the game goes on with what it did

    {
        // Reads through a second store while the first is still open. It must see 70 and "buggy"
        // from the file, since 80 and "van" exist only in the first store's memory.
        StoredSettings disk(dir.Path());  // what a crash now would leave
        EXPECT_EQ(disk.GetInt("coins"), 70);
        EXPECT_EQ(disk.GetText("car"), "buggy");
    }

    fs::remove(dir.Path() / "filler");
    // No value is set again here, so this one call must write both pending changes, the coins and
    // the car.
    EXPECT_TRUE(store.RetrySave()) << store.SaveError();
    EXPECT_TRUE(store.SaveError().empty());
    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), 80);
    EXPECT_EQ(reopened.GetText("car"), "van");
}

TEST(StoredSettingsFullDisk, BackupThatDoesNotFitLeavesTheEarlierOnesAsTheyWere) {
    TempDir dir;
    test::SmallDisk disk(dir.Path(), 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root and tmpfs to stage a full disk";
    MakeStore(dir);
    StoredSettings store(dir.Path());  // opening a sound store backs it up
    const fs::path newest = dir.Path() / "settings.db.backup-1";
    const std::string before = ReadBytes(newest);
    ASSERT_FALSE(before.empty());
    // Saved while there is still room, so only the backup meets the full disk. The live file now
    // holds over 20000 bytes more than the first backup had to.
    store.SetText("car", std::string(20000, 'v'));  // a copy of this needs pages the disk lacks
    ASSERT_TRUE(store.Saved()) << store.SaveError();
    test::FillUp(dir.Path() / "filler");

    EXPECT_FALSE(store.BackUp());
    EXPECT_EQ(ReadBytes(newest), before);
    // A second backup here would mean the old one was shifted before the new copy was complete.
    EXPECT_FALSE(fs::exists(dir.Path() / "settings.db.backup-2"));
    EXPECT_FALSE(fs::exists(dir.Path() / "settings.db.backup-new")) << "a half copy is not left behind";
    fs::remove(dir.Path() / "filler");
    EXPECT_TRUE(store.BackUp());
    // Once a copy succeeds, the earlier backup moves from number 1 to number 2 with its bytes
    // unchanged.
    EXPECT_EQ(ReadBytes(dir.Path() / "settings.db.backup-2"), before);
}

TEST(StoredSettingsReadOnlyFolder, StoredValuesAreReadAndWritesAreNotReportedSaved) {
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to run a part as another user";
    TempDir dir;
    MakeStore(dir);
    // mkdtemp creates the folder with mode 0700, so without this the other user could not even
    // enter it.
    fs::permissions(dir.Path(), fs::perms(0755));  // readable, not writable, for user 65534
    const std::string before = ReadBytes(dir.File());

    // The part run as the other user returns the first broken expectation as text. An empty string
    // means that all of them held.
    const std::string verdict = AsNobody([&]() -> std::string {
        SaveFailures failures;
        StoredSettings store(dir.Path());
        if (store.GetInt("coins") != 70 || store.GetText("car") != "buggy") return "stored values not read";
        if (store.File() != dir.File()) return "the file was given up";
        store.SetInt("coins", 71);
        if (store.Saved() || store.SaveError().empty())
            return "a write to a read-only folder counted as saved";
        if (store.GetInt("coins") != 71) return "the write is not kept in memory";
        if (failures.count != 1) return "save failure raised " + std::to_string(failures.count) + " times";
        return "";
    });
    EXPECT_EQ(verdict, "");
    EXPECT_EQ(ReadBytes(dir.File()), before);
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(StoredSettingsUnreadable, FileThatCannotBeReadIsLeftWhereItIsAndTheStoreSaysSo) {
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to run a part as another user";
    TempDir dir;
    MakeStore(dir);
    const std::string before = ReadBytes(dir.File());
    // Root passes over file modes, so the refusal shows only for the other user, while ReadBytes
    // below can still compare the content.
    fs::permissions(dir.File(), fs::perms::none);
    // Renaming and creating files depend on the folder's mode, not the file's, so full access here
    // makes the final file count meaningful.
    fs::permissions(dir.Path(), fs::perms::all);  // user 65534 could move it, and must not

    const std::string verdict = AsNobody([&]() -> std::string {
        // Emptied first, so the message found below must come from this opening.
        LogRecord::Clear();
        StoredSettings store(dir.Path());
        // An empty File() means the store has no file behind it and keeps values in memory only.
        if (!store.File().empty()) return "claims to use " + store.File().string();
        if (!LogRecord::Contains("cannot read")) return "did not say it cannot read the file";
        store.SetInt("coins", 5);
        if (store.Saved()) return "a write to memory only counted as saved";
        return "";
    });
    EXPECT_EQ(verdict, "");
    EXPECT_EQ(fs::status(dir.File()).permissions(), fs::perms::none);
    EXPECT_EQ(ReadBytes(dir.File()), before);
    EXPECT_EQ(FilesIn(dir), 1u) << "nothing moved aside, nothing created";
}

}  // namespace
}  // namespace kora

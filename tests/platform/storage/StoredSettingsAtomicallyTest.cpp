/*
 * Checks that a group of writes to a settings store is all or nothing, in memory and on disk. The
 * fixture first commits two values and closes its store; each test then opens its own store on
 * that folder and changes values inside Atomically. Writes show in that store at once, but a
 * second store on the same folder sees them after the outermost group has ended. A group left by
 * an exception puts back the values from its own start, and the exception goes on to the caller.
 * Nested groups therefore undo their own part alone, while an outer failure also undoes inner
 * groups that had finished.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

using test::TempDir;

// Each test checks the disk through a second store `disk` on the same file: it reads only what was
// committed.
class StoredSettingsAtomically : public ::testing::Test {
protected:
    // The store closes at the end of this function, so the test bodies start from committed values
    // and no open connection.
    void SetUp() override {
        StoredSettings store(dir.Path());
        store.SetInt("coins", 100);
        store.SetText("garage", "buggy");
    }
    TempDir dir;
};

TEST_F(StoredSettingsAtomically, WritesAreVisibleAtOnceButReachTheDiskTogetherAtTheEnd) {
    StoredSettings store(dir.Path());
    store.Atomically([&] {
        store.SetInt("coins", 40);
        EXPECT_EQ(store.GetInt("coins"), 40);
        store.SetText("garage", "buggy,racer");
        // Opened in the middle of the group: it must load the old pair, not a mix such as coins 40
        // with the old garage.
        StoredSettings disk(dir.Path());
        EXPECT_EQ(disk.GetInt("coins"), 100);
        EXPECT_EQ(disk.GetText("garage"), "buggy");
    });
    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetInt("coins"), 40);
    EXPECT_EQ(disk.GetText("garage"), "buggy,racer");
}

TEST_F(StoredSettingsAtomically, ThrowRollsBackMemoryAndDiskAndPropagates) {
    StoredSettings store(dir.Path());
    try {
        store.Atomically([&] {
            store.SetInt("coins", 40);
            store.SetText("garage", "buggy,racer");
            store.SetText("garage", "buggy,racer,truck");  // the same key twice restores the oldest value
            store.SetInt("newKey", 1);
            throw std::runtime_error("purchase refused");
        });
        // Reached if Atomically returns normally, which would hide the failure from the caller.
        FAIL() << "the exception was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "purchase refused");
    }
    EXPECT_EQ(store.GetInt("coins"), 100);
    EXPECT_EQ(store.GetText("garage"), "buggy");
    EXPECT_FALSE(store.HasKey("newKey"));
    // Back to the two values of SetUp: a key first written inside the group must vanish, not stay
    // behind as 0.
    EXPECT_EQ(store.List().size(), 2u);

    // The failed group leaves no state behind: the next plain write is saved at once.
    store.SetInt("coins", 90);
    // Opened while `store` is still alive, so the 90 cannot have been saved by its closing.
    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetInt("coins"), 90);
    EXPECT_EQ(disk.GetText("garage"), "buggy");
    EXPECT_FALSE(disk.HasKey("newKey"));
}

TEST_F(StoredSettingsAtomically, NestedGroupJoinsTheOuterOne) {
    StoredSettings store(dir.Path());
    store.Atomically([&] {
        store.SetInt("coins", 40);
        store.Atomically([&] { store.SetText("garage", "buggy,racer"); });
        StoredSettings disk(dir.Path());  // the inner group's end is not the outer group's end
        EXPECT_EQ(disk.GetText("garage"), "buggy");
    });
    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetInt("coins"), 40);
    EXPECT_EQ(disk.GetText("garage"), "buggy,racer");
}

TEST_F(StoredSettingsAtomically, OuterThrowUndoesACompletedInnerGroup) {
    StoredSettings store(dir.Path());
    // Throws an int, so the rollback must not depend on the exception deriving from
    // std::exception.
    EXPECT_THROW(store.Atomically([&] {
        // This group ends normally, yet its write is still pending and has to be undone together
        // with the outer one.
        store.Atomically([&] { store.SetText("garage", "buggy,racer"); });
        store.SetInt("coins", 40);
        throw 7;
    }),
                 int);
    EXPECT_EQ(store.GetText("garage"), "buggy");
    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetText("garage"), "buggy");
    EXPECT_EQ(disk.GetInt("coins"), 100);
}

TEST_F(StoredSettingsAtomically, CaughtInnerThrowUndoesOnlyTheInnerWrites) {
    StoredSettings store(dir.Path());
    store.Atomically([&] {
        store.SetInt("coins", 40);
        try {
            store.Atomically([&] {
                store.SetInt("coins", 10);
                store.SetText("garage", "buggy,racer");
                throw std::logic_error("inner");
            });
        } catch (const std::logic_error&) {
        }
        // The inner group falls back to 40, the value when it began, neither to its own 10 nor to
        // the committed 100.
        EXPECT_EQ(store.GetInt("coins"), 40);
        EXPECT_EQ(store.GetText("garage"), "buggy");
        // The outer group must still take writes after the inner one failed, and commit them with
        // its own.
        store.SetInt("stars", 3);
    });
    StoredSettings disk(dir.Path());
    EXPECT_EQ(disk.GetInt("coins"), 40);
    EXPECT_EQ(disk.GetText("garage"), "buggy");
    EXPECT_EQ(disk.GetInt("stars"), 3);
}

}  // namespace
}  // namespace kora

/*
 * Checks how MoveAsideDamaged renames a damaged settings file so that a new one can take its
 * place. Each test fills a temporary folder, calls the function with a fixed time so the new name
 * is known in advance, then looks at what was moved and what was left. The companion files must
 * move along, and earlier copies must stay untouched.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/storage/MoveAsideDamaged.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// 2024-03-05 07:08:09 local time, whose stamp is "20240305-070809".
std::chrono::system_clock::time_point FixedNow() {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    // Months count from 0, so 2 is March, just as the year counts from 1900.
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // Lets mktime find out whether daylight saving applies, so the local hour stays 7 in any time
    // zone.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

fs::path Named(const TempDir& dir, const std::string& name) {
    return dir.Path() / name;
}

TEST(StoredSettingsMoveAside, TakesTheFirstFreeCounterAndNeverOverwrites) {
    TempDir dir;
    WriteBytes(dir.File(), "damaged bytes");
    // Earlier damaged copies from the same second, and a lone log of a third one.
    WriteBytes(Named(dir, "settings.db.damaged-20240305-070809"), "first");
    WriteBytes(Named(dir, "settings.db.damaged-20240305-070809-2"), "second");
    // The log alone makes counter 3 taken: using it would pair the new copy with a foreign log.
    // The plain name and -2 are taken as well, so the file must become -4.
    WriteBytes(Named(dir, "settings.db.damaged-20240305-070809-3-wal"), "third's log");

    std::string error;
    const auto moved = MoveAsideDamaged(dir.File(), FixedNow(), error);
    ASSERT_TRUE(moved) << error;
    EXPECT_EQ(*moved, Named(dir, "settings.db.damaged-20240305-070809-4"));
    EXPECT_EQ(ReadBytes(*moved), "damaged bytes");
    EXPECT_FALSE(fs::exists(dir.File()));
    EXPECT_EQ(ReadBytes(Named(dir, "settings.db.damaged-20240305-070809")), "first");
    EXPECT_EQ(ReadBytes(Named(dir, "settings.db.damaged-20240305-070809-2")), "second");
    EXPECT_EQ(ReadBytes(Named(dir, "settings.db.damaged-20240305-070809-3-wal")), "third's log");
}

TEST(StoredSettingsMoveAside, LogsAndTheirIndexTravelWithTheFile) {
    TempDir dir;
    WriteBytes(dir.File(), "damaged bytes");
    WriteBytes(Named(dir, "settings.db-wal"), "log");
    WriteBytes(Named(dir, "settings.db-journal"), "journal");
    WriteBytes(Named(dir, "settings.db-shm"), "index");

    std::string error;
    const auto moved = MoveAsideDamaged(dir.File(), FixedNow(), error);
    ASSERT_TRUE(moved) << error;
    // The endings are added to the complete new name, so each companion still matches its file.
    EXPECT_EQ(ReadBytes(moved->string() + "-wal"), "log");
    EXPECT_EQ(ReadBytes(moved->string() + "-journal"), "journal");
    EXPECT_EQ(ReadBytes(moved->string() + "-shm"), "index");
    for (const char* left : {"settings.db", "settings.db-wal", "settings.db-journal", "settings.db-shm"})
        EXPECT_FALSE(fs::exists(Named(dir, left))) << left;
}

TEST(StoredSettingsMoveAside, MissingFileIsAnError) {
    TempDir dir;
    std::string error;
    // Nothing was written to the folder, so there is no file to move; the result is empty and the
    // reason is in error.
    EXPECT_FALSE(MoveAsideDamaged(dir.File(), FixedNow(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kora

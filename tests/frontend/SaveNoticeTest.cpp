// The notice a player sees when progress stops reaching the disk, and its retry timer.
#include <gtest/gtest.h>

#include "frontend/Kora_SaveNotice.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/platform/storage/Privileges.h"

namespace kora {
namespace {

// Checks the notice that reacts when StoredSettings cannot write to disk. A test opens the store
// on a folder that cannot take data, makes a world, installs the notice and then stores a value.
// Hiding the notice and retrying the write depend on frames being run. Shown reads the notice
// pointer, so a test sets it first.
class SaveNoticeTest : public test::GameplayFixture {
protected:
    // A panel that has not been built counts as hidden.
    bool Shown() const { return notice->panel && notice->panel->ActiveSelf(); }
    Kora_SaveNotice* notice = nullptr;
};

TEST_F(SaveNoticeTest, ShowsOnceWhenAWriteStaysInMemoryAndHidesAfterItsTime) {
    Write("blocker", "a file where the data folder should be");
    // A folder cannot be created below a regular file, so this fails for root as well, which a
    // permission bit would not ensure.
    StoredSettings::Open(dir / "blocker" / "data");  // nowhere to save
    MakeWorld();
    notice = &Kora_SaveNotice::Install(*world);
    Frame();
    EXPECT_FALSE(Shown());

    Store().SetInt("PlayerCoins", 120);
    // No frame has run since SetInt, so the notice has to appear during the failing write itself.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(notice->label->text, "Progress could not be saved");
    Frames(3 * 60);
    EXPECT_TRUE(Shown());
    // The notice is still up after 180 frames and gone after 300, so its time lies between the
    // two.
    Frames(2 * 60);
    EXPECT_FALSE(Shown());

    Store().SetInt("PlayerCoins", 150);  // the same run of failures: said once is enough
    Frame();
    EXPECT_FALSE(Shown());
    // The value is still readable from memory although it never reached the disk.
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 150);
}

TEST_F(SaveNoticeTest, SurvivesSceneLoads) {
    MakeWorld();
    notice = &Kora_SaveNotice::Install(*world);
    ASSERT_TRUE(world->LoadSceneNow("Play"));
    Frame();
    EXPECT_EQ(world->FindComponent<Kora_SaveNotice>(), notice);
}

TEST_F(SaveNoticeTest, RetriesOnATimerUntilTheDiskHasRoomAgain) {
    const std::filesystem::path data = dir / "small";
    std::filesystem::create_directories(data);
    test::SmallDisk disk(data, 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root and tmpfs to stage a full disk";
    StoredSettings::Open(data);
    Store().SetInt("PlayerCoins", 100);
    test::FillUp(data / "filler");
    // The 100 was written while there was room. The store is opened again over the full disk, so
    // the write of 130 is the one that fails.
    StoredSettings::Open(data);
    MakeWorld();
    notice = &Kora_SaveNotice::Install(*world);

    Store().SetInt("PlayerCoins", 130);
    EXPECT_TRUE(Shown());
    std::filesystem::remove(data / "filler");
    // There is room again from here on, yet 300 frames bring no retry. By 960 frames in total the
    // retry must have gone through.
    Frames(5 * 60);
    EXPECT_FALSE(Store().Saved()) << "no retry before the timer";
    Frames(11 * 60);
    EXPECT_TRUE(Store().Saved()) << Store().SaveError();
    StoredSettings::Close();
    // A second store reads the folder afresh, which proves that 130 is on the disk and not just in
    // memory.
    StoredSettings reopened(data);
    EXPECT_EQ(reopened.GetInt("PlayerCoins"), 130);
}

}  // namespace
}  // namespace kora

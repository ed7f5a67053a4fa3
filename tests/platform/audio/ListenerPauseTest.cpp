// The global listener state: the pause holds every source but those that ignore it, resumes them
// where they were, and with the volume outlives scene loads.

#include <fstream>

#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

// Drives the static Listener pause and volume and watches their effect on sources, voices and
// scene loads. A pause freezes a source's clock and takes its voice, while the source itself keeps
// its place for the unpause. Because that state belongs to no world or source, a newly loaded
// scene meets it as it was left.
class ListenerPauseTest : public AudioFixture {};

TEST_F(ListenerPauseTest, PauseHoldsSourcesExceptThoseThatIgnoreItAndUnpauseResumes) {
    AudioSource* game = LoopingSource("Engine", TestClip("PauseLoopA", 2.0));
    AudioSource* menu = LoopingSource("MenuMusic", TestClip("PauseLoopB", 2.0));
    menu->ignoreListenerPause = true;
    Frames(6);
    ASSERT_TRUE(audio->HasVoice(*game));

    Listener::SetPaused(true);
    // Read before another frame runs, so the exact comparison below also shows that the clock
    // stops at once.
    double held = game->PlaybackSeconds();
    double menuBefore = menu->PlaybackSeconds();
    // Half a second, long enough for the pause's fade to end and the voice to be given back.
    Frames(30);
    EXPECT_FALSE(game->IsPlaying());
    EXPECT_TRUE(game->IsHeldByListener());
    EXPECT_DOUBLE_EQ(game->PlaybackSeconds(), held);
    EXPECT_FALSE(audio->HasVoice(*game)) << "a held source gives up its voice";
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_NEAR(menu->PlaybackSeconds(), menuBefore + 30 * kFrame, 1e-3);
    EXPECT_TRUE(audio->HasVoice(*menu));

    Listener::SetPaused(false);
    Frames(3);
    EXPECT_TRUE(game->IsPlaying());
    EXPECT_TRUE(audio->HasVoice(*game));
    EXPECT_NEAR(game->PlaybackSeconds(), held + 3 * kFrame, 1e-4) << "resumes where it was held";
}

TEST_F(ListenerPauseTest, APausedOneShotIsNotRemovedUntilItHasPlayedOut) {
    SceneObject* car = world->CreateObject("Car");
    ASSERT_NE(AudioSource::PlayOneShotOn(*car, TestClip("PauseShot", 0.5)->name), nullptr);
    Frames(10);
    Listener::SetPaused(true);
    // Two seconds, four times the clip's length: a clock that still ran would have removed the
    // object. Ten of the clip's 30 frames were played, which leaves 20.
    Frames(120);
    EXPECT_EQ(car->ChildCount(), 1u) << "held, not finished";
    Listener::SetPaused(false);
    int frames = FramesUntil([&] { return car->ChildCount() == 0; }, 100);
    EXPECT_NEAR(frames, 20, 1) << "the remaining third of a second";
}

TEST_F(ListenerPauseTest, PauseAndVolumeOutliveASceneLoad) {
    std::ofstream(dir / "scenes" / "Next.json") << R"({ "objects": [ { "name": "Stereo", "components": [
        { "type": "AudioSource", "clip": "MusicMenu", "loop": true, "volume": 0.8 } ] } ] })";
    Listener::SetPaused(true);
    Listener::SetVolume(0.5f);
    std::string error;
    ASSERT_TRUE(world->LoadSceneFile((dir / "scenes" / "Next.json").string(), &error)) << error;
    Frames(2);
    EXPECT_TRUE(Listener::IsPaused());
    EXPECT_FLOAT_EQ(Listener::Volume(), 0.5f);
    auto* s = world->FindComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsPlaying()) << "the new scene's music waits for the unpause";
    EXPECT_FLOAT_EQ(s->Audibility({}), 0.4f) << "source volume times listener volume";
    Listener::SetPaused(false);
    Frames(1);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(ListenerPauseTest, VolumeIsClampedAndIgnoresNaN) {
    // The order matters: 7 is clamped to 1 just before the NaN, so 1 is what an ignored NaN leaves
    // behind.
    for (auto [in, out] : {std::pair{0.3f, 0.3f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {std::nanf(""), 1.0f}}) {
        Listener::SetVolume(in);
        EXPECT_FLOAT_EQ(Listener::Volume(), out) << "SetVolume(" << in << ")";
    }
}

}  // namespace
}  // namespace kora::test

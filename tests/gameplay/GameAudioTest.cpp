// The game's sound: the stored setting is applied as each scene starts, the mix puts the player's
// feedback on top, and feedback sounds play on the car on the feedback bus.

#include "platform/audio/AudioMix.h"
#include "platform/audio/AudioSource.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora::test {
namespace {

class GameAudioTest : public GameplayFixture {
protected:
    void TearDown() override {
        AudioMix::Reset();
        GameplayFixture::TearDown();
    }
};

TEST_F(GameAudioTest, EverySceneStartsWithTheStoredSoundSetting) {
    World& w = MakeWorld();
    GameAudio::InstallSceneSound(w);
    StoredSettings& store = StoredSettings::Current();
    struct Case {
        const char* scene;
        int stored;  // -1: no key
        float volume;
    };
    for (Case c : {Case{"Menu", -1, 1}, {"Play", 1, 0}, {"Menu", 1, 0}, {"Play", 0, 1}, {"Menu", 7, 0}}) {
        if (c.stored >= 0) store.SetInt("PlayerVolume", c.stored);
        GameAudio::SetVolume(c.volume ? 0.0f : 1.0f);  // the other way, as a previous scene left it
        ASSERT_TRUE(w.LoadSceneNow(c.scene));
        EXPECT_FLOAT_EQ(GameAudio::Volume(), c.volume) << c.scene << " with PlayerVolume " << c.stored;
        if (c.stored < 0) {
            EXPECT_FALSE(store.HasKey("PlayerVolume")) << "reading writes nothing";
        }
    }
}

TEST_F(GameAudioTest, FeedbackPlaysOnTheCarOnTopOfTheMix) {
    MakeWorld();
    GameAudio::ApplyMix();
    for (AudioBus bus : {AudioBus::Music, AudioBus::Engine, AudioBus::Traffic, AudioBus::Effects, AudioBus::Interface})
        EXPECT_LT(AudioMix::Level(bus), AudioMix::Level(AudioBus::Feedback)) << static_cast<int>(bus);
    EXPECT_GT(AudioMix::MasterGain(), 1) << "the quiet bed is brought back up at the output";

    SceneObject* car = world->CreateObject("Car");
    GameAudio::PlayOneShot(*car, "Coin", 0.3f);
    ASSERT_EQ(car->ChildCount(), 1u);
    auto* shot = car->GetComponentInChildren<AudioSource>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->bus, AudioBus::Feedback);
    EXPECT_LT(shot->priority, AudioSource{}.priority) << "keeps its voice when voices run short";
    EXPECT_FLOAT_EQ(shot->volume, 0.3f);
}

}  // namespace
}  // namespace kora::test

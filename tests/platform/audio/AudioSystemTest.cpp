// Installing the system: headless, on a machine without a sound card, and on OpenAL's own
// output-less driver (which runs every OpenAL call for real). The OpenAL cases run in a fresh
// process each, because OpenAL reads its driver list once per process.

#include <cstdio>
#include <cstdlib>

#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

TEST(AudioSystemTest, HeadlessUsesTheSilentDeviceAndSaysSoOnce) {
    LogRecord::Clear();
    ProjectSettings settings;
    World world(settings, "/nonexistent");
    auto audio = AudioSystem::Install(world, true);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->IsSilent());
    EXPECT_EQ(AudioSystem::Of(world), audio.get());
    int lines = 0;
    for (const std::string& line : LogRecord::Lines()) lines += line.find("Audio:") != std::string::npos;
    EXPECT_EQ(lines, 1);
    audio.reset();
    EXPECT_EQ(AudioSystem::Of(world), nullptr);
}

// Plays a busy scene for a while and checks the system stayed sane; exits 0 when it did.
[[noreturn]] void RunBusyScene(bool expectSilent) {
    LogRecord::SetEcho(false);
    ProjectSettings settings;
    World world(settings, "/nonexistent");
    auto audio = AudioSystem::Install(world, false);
    if (audio->IsSilent() != expectSilent) {
        std::fprintf(stderr, "silent device: %d, expected %d\n", audio->IsSilent(), expectSilent);
        std::exit(2);
    }
    if (expectSilent && !LogRecord::Contains("running silent")) std::exit(3);
    world.CreateObject("Camera")->AddComponent<AudioListener>();
    SceneObject* car = world.CreateObject("Car");
    for (int i = 0; i < 40; ++i) {
        auto* s = world.CreateObject("Traffic")->AddComponent<AudioSource>();
        s->clip = i % 2 ? "TrafficEngine" : "Siren";
        s->loop = true;
        s->spatialBlend = 1;
        s->GetTransform().SetPosition({static_cast<float>(i), 0, 5});
    }
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) AudioSource::PlayOneShotOn(*car, "Coin");
        if (frame == 60) Listener::SetPaused(true);
        if (frame == 70) Listener::SetPaused(false);
        world.Tick(1.0 / 60);
        if (audio->VoicesInUse() > AudioDevice::kMaxVoices) std::exit(4);
    }
    if (audio->VoicesInUse() == 0) std::exit(5);
    audio.reset();
    std::exit(0);
}

TEST(AudioSystemDeathTest, WithoutASoundCardItFallsBackToSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            RunBusyScene(true);
        },
        ::testing::ExitedWithCode(0), "");
}

// The system's sound layer told to use an empty configuration has no device to offer, and says so
// loudly on stderr, as it does on a machine without a sound card: a player sees only our one line.
TEST(AudioSystemDeathTest, WithoutASoundCardNothingButOurLineIsPrinted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string emptyConfig = ::testing::TempDir() + "kora-empty-alsa.conf";
    std::fclose(std::fopen(emptyConfig.c_str(), "w"));
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CONFIG_PATH", emptyConfig.c_str(), 1);
            unsetenv("ALSOFT_LOGLEVEL");
            ProjectSettings settings;
            World world(settings, "/nonexistent");
            auto audio = AudioSystem::Install(world, false);
            std::exit(audio->IsSilent() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^Audio: no sound device, running silent\n$");
}

TEST(AudioSystemDeathTest, DrivesRealOpenALVoices) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            RunBusyScene(false);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kora::test

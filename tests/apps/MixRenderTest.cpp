// The night highway's sound, recorded through the real program (--audio-file: OpenAL mixing to a
// WAV file, no sound card) and measured as a player would hear it: the autopilot drives to the end
// of a play, with a pause on the way. Every feedback sound stands over the mix, the battery warns
// before the out-of-battery game over, nothing clips, nothing drops out, a pause goes quiet at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "RunKora.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "tests/apps/MixMeasure.h"

namespace kora::test {
namespace {

// How far each feedback clip must stand over everything else sounding while it plays.
constexpr double kFeedbackOverBedDb = -3;  // every single one: still plainly heard
constexpr double kFeedbackMeanDb = 2;      // on average: on top of the mix
constexpr double kQuietDb = -60;           // RMS of a stretch that counts as a gap (or as silence)

class MixRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::filesystem::temp_directory_path() / ("kora-mix-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        wav = (dir / "highway.wav").string();
        run = RunKora("--headless --scene HighwayNight --autopilot --no-crash --seed 1 --seconds 200 --quiet "
                      "--audio-file " + wav + " --data-dir " + (dir / "data").string() +
                      " --script " + std::string(KORA_SOURCE_DIR) + "/content/scripts/highway_sound.txt");
        loaded = mix.Load(wav, loadError);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    void SetUp() override {
        ASSERT_EQ(run.code, 0) << run.out;
        ASSERT_TRUE(loaded) << loadError;
    }
    static double FirstMark(const std::string& what, double after = 0) {
        for (const Mark& m : mix.Marks())
            if (m.what == what && m.seconds >= after) return m.seconds;
        return -1;
    }

    static inline std::filesystem::path dir;
    static inline std::string wav, loadError;
    static inline Result run;
    static inline MixRecording mix;
    static inline bool loaded = false;
};

TEST_F(MixRender, EveryFeedbackSoundStandsOverTheMix) {
    for (const char* name : {"Coin", "NearMiss", "BatteryBuzz"}) {
        const AudioClip* clip = AudioClips::Get(name);
        ASSERT_NE(clip, nullptr) << name;
        std::vector<double> plays = mix.PlaysOf(name);
        ASSERT_FALSE(plays.empty()) << name << " never played in the whole run";
        double sum = 0;
        for (double at : plays) {
            double over = mix.ClipOverBed(at, *clip);
            EXPECT_GE(over, kFeedbackOverBedDb) << name << " at " << at << " s";
            sum += over;
        }
        double mean = sum / static_cast<double>(plays.size());
        EXPECT_GE(mean, kFeedbackMeanDb) << name;
        std::printf("%-12s %2zu plays, %+.1f dB over the bed on average\n", name, plays.size(), mean);
    }
}

TEST_F(MixRender, TheBatteryWarnsBeforeTheOutOfBatteryGameOver) {
    const AudioClip* warning = AudioClips::Get("LowBattery");
    ASSERT_NE(warning, nullptr);
    std::vector<double> plays = mix.PlaysOf("LowBattery");
    ASSERT_EQ(plays.size(), 1u);
    const double gameOver = FirstMark("pause", plays[0]);
    ASSERT_GT(gameOver, plays[0]) << "the game over's pause comes after the warning";
    EXPECT_GE(gameOver - plays[0], warning->LengthSeconds()) << "and lets it play out";
    EXPECT_GE(mix.ClipOverBed(plays[0], *warning), kFeedbackMeanDb);
}

TEST_F(MixRender, TheMixIsLoudWithoutClipping) {
    // The drive: from after the pause to the battery running out.
    std::vector<double> warning = mix.PlaysOf("LowBattery");
    ASSERT_FALSE(warning.empty());
    const double end = warning.front();
    EXPECT_FALSE(mix.TouchesFullScale());
    EXPECT_LT(mix.PeakDb(), -1.0) << "peaks under -1 dBFS";
    std::vector<double> shortTerm = mix.ShortTerm(8, end);
    ASSERT_GT(shortTerm.size(), 10u);
    std::sort(shortTerm.begin(), shortTerm.end());
    const double median = shortTerm[shortTerm.size() / 2];
    EXPECT_GT(median, -19.0) << "short-term loudness, median of the drive: about -16 LUFS";
    EXPECT_LT(median, -14.0) << "short-term loudness, median of the drive: about -16 LUFS";
    EXPECT_LT(shortTerm.back(), -10.0) << "short-term loudness, loudest";
    std::printf("peak %.2f dBFS; loudness %.1f LUFS; short-term %.1f (median) %.1f..%.1f LUFS\n", mix.PeakDb(),
                mix.Loudness(8, end), median, shortTerm.front(), shortTerm.back());
}

TEST_F(MixRender, NoGapOnTheRoadAndSilenceSoonAfterAPause) {
    const double pause = FirstMark("pause");
    const double resume = FirstMark("resume");
    const double gameOver = FirstMark("pause", resume);
    ASSERT_GT(pause, 0);
    ASSERT_GT(resume, pause);
    ASSERT_GT(gameOver, resume);
    // The music never stops on the road: any quiet stretch is a drop-out.
    EXPECT_LT(mix.LongestQuiet(0.2, pause, kQuietDb), 0.05);
    EXPECT_LT(mix.LongestQuiet(resume + 0.1, gameOver, kQuietDb), 0.05);
    for (double at : {pause, gameOver}) {
        double after = mix.SilentAfter(at, std::min(at + 0.6, mix.Seconds()), kQuietDb - 10);
        EXPECT_GE(after, 0) << "never silent after the pause at " << at << " s";
        EXPECT_LE(after, 0.15) << "the pause at " << at << " s";
        EXPECT_GE(after, 0.05) << "a fade, not a cut, at " << at << " s";
    }
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// The stored sound setting holds from a scene's first frame: a muted player's menu makes no sound.
TEST(StoredSound, TheMenuStartsAsTheStoredSettingSays) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kora-muted-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string data = " --data-dir " + (dir / "data").string();
    for (auto [stored, heard] : {std::pair{"1", false}, {"0", true}}) {
        ASSERT_EQ(RunKora(std::string("prefs set PlayerVolume ") + stored + data).code, 0);
        const std::string wav = (dir / "menu.wav").string();
        auto run = RunKora("--headless --scene MainMenu --seconds 1.5 --quiet --audio-file " + wav + data);
        ASSERT_EQ(run.code, 0) << run.out;
        MixRecording mix;
        std::string error;
        ASSERT_TRUE(mix.Load(wav, error)) << error;
        if (heard) EXPECT_GT(mix.RmsDb(0, mix.Seconds()), -40) << "PlayerVolume 0: the menu music plays";
        else EXPECT_LT(mix.PeakDb(), -80) << "PlayerVolume 1: muted from the first frame";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kora::test

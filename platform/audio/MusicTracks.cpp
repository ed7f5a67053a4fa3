// The three music loops. Each is eight bars: the chords and bass run throughout, the tune enters in
// the second half, and the loop restarts on the home chord.

#include <vector>

#include "platform/audio/BuiltinClips.h"
#include "platform/audio/synth/MusicBuilder.h"

namespace kora::builtin {
using namespace synth;
namespace {

constexpr int kBars = 8;
constexpr float kMenuBpm = 100;
constexpr float kFreeRoamBpm = 112;
constexpr float kHighwayBpm = 128;

struct Tune {
    float beat, beats;
    int note;
};

struct Bar {
    int bass;                // MIDI root for the bass
    std::vector<int> chord;  // MIDI notes, low to high
};

void PlayTune(MusicBuilder& m, const std::vector<Tune>& tune, float gain) {
    for (const Tune& n : tune) m.Lead(n.beat, n.beats, n.note, gain);
}

}  // namespace

SampleBuffer MusicMenu() {
    // Laid back, 100 BPM in F major: electric piano on a lazy off-beat, round bass, shaker and a soft
    // rim on two and four.
    MusicBuilder m(kMusicRate, kMenuBpm, kBars);
    m.reverbSend = 0.3f;
    const std::vector<Bar> bars = {
        {41, {53, 57, 60, 64}},  // Fmaj7
        {45, {55, 57, 60, 64}},  // Am7
        {46, {53, 57, 58, 62}},  // Bbmaj7
        {48, {55, 58, 60, 65}},  // C7sus4
        {41, {53, 57, 60, 64}},  // Fmaj7
        {38, {53, 57, 60, 62}},  // Dm7
        {43, {53, 55, 58, 62}},  // Gm7
        {48, {55, 58, 60, 64}},  // C7
    };
    for (int b = 0; b < 8; ++b) {
        const Bar& bar = bars[b];
        float at = 4.0f * static_cast<float>(b);
        auto keys = [&](float beat, float beats, float gain) {
            const auto& c = bar.chord;
            m.Keys(at + beat, beats, {c[0], c[1], c[2], c[3]}, gain);
        };
        keys(0, 1.5f, 1.0f);
        keys(2.5f, 1.5f, 0.8f);
        m.Bass(at, 1.5f, bar.bass, 1.0f);
        m.Bass(at + 1.5f, 0.5f, bar.bass, 0.7f);
        m.Bass(at + 2.5f, 1.0f, bar.bass + 7, 0.8f);
        m.Bass(at + 3.5f, 0.5f, bar.bass + 12, 0.6f);
        m.Kick(at, 0.8f);
        m.Kick(at + 2.5f, 0.55f);
        m.Snare(at + 1, 0.35f);
        m.Snare(at + 3, 0.4f);
        for (int e = 0; e < 8; ++e) m.Shaker(at + 0.5f * static_cast<float>(e), e % 2 ? 0.9f : 0.45f);
        if (b < 4)  // a gentle broken chord while the tune rests
            for (int e = 1; e < 8; e += 2) m.Pluck(at + 0.5f * static_cast<float>(e), bar.chord[(e / 2) % 4] + 12, 0.35f, 0.4f);
    }
    PlayTune(m,
             {{16, 1, 72}, {17, 0.5f, 69}, {17.5f, 0.5f, 72}, {18, 1.5f, 76}, {19.5f, 0.5f, 74},
              {20, 1, 72}, {21, 1, 69}, {22, 1.5f, 69}, {23.5f, 0.5f, 67},
              {24, 1, 65}, {25, 1, 67}, {26, 1, 70}, {27, 1, 74},
              {28, 2, 72}, {30, 1, 70}, {31, 1, 67}},
             0.9f);
    return m.Finish();
}

SampleBuffer MusicFreeRoam() {
    // Bright and bouncy, 112 BPM in G major: plucked arpeggios over a pad, a pumping bass and a
    // simple back beat.
    MusicBuilder m(kMusicRate, kFreeRoamBpm, kBars);
    m.reverbSend = 0.22f;
    const std::vector<Bar> bars = {
        {43, {55, 59, 62, 67}},  // G
        {50, {54, 57, 62, 66}},  // D
        {40, {55, 59, 64, 67}},  // Em
        {48, {55, 60, 64, 67}},  // C
        {43, {55, 59, 62, 67}},  // G
        {50, {54, 57, 62, 66}},  // D
        {48, {55, 60, 64, 67}},  // C
        {50, {54, 57, 62, 66}},  // D
    };
    const int arp[] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int b = 0; b < 8; ++b) {
        const Bar& bar = bars[b];
        float at = 4.0f * static_cast<float>(b);
        const auto& c = bar.chord;
        m.Pad(at, 4.0f, {c[0], c[1], c[2]}, 0.8f);
        for (int e = 0; e < 8; ++e)
            m.Pluck(at + 0.5f * static_cast<float>(e), c[arp[e]] + 12, e % 2 ? 0.5f : 0.7f, e % 2 ? 0.35f : -0.35f);
        m.Bass(at, 0.75f, bar.bass, 1.0f);
        m.Bass(at + 1, 0.5f, bar.bass, 0.7f);
        m.Bass(at + 1.5f, 0.5f, bar.bass + 12, 0.6f);
        m.Bass(at + 2, 0.75f, bar.bass, 0.9f);
        m.Bass(at + 3, 0.5f, bar.bass + 7, 0.7f);
        m.Bass(at + 3.5f, 0.5f, bar.bass + 12, 0.6f);
        m.Kick(at, 1.0f);
        m.Kick(at + 2, 0.9f);
        m.Kick(at + 2.5f, 0.5f);
        m.Snare(at + 1, 0.8f);
        m.Snare(at + 3, 0.85f);
        for (int e = 0; e < 8; ++e) m.Hat(at + 0.5f * static_cast<float>(e), e % 2 ? 0.8f : 0.45f, b % 2 == 1 && e == 7);
    }
    PlayTune(m,
             {{16, 1, 74}, {17, 0.5f, 71}, {17.5f, 0.5f, 74}, {18, 1, 79}, {19, 1, 78},
              {20, 1.5f, 76}, {21.5f, 0.5f, 74}, {22, 2, 69},
              {24, 1, 72}, {25, 0.5f, 71}, {25.5f, 0.5f, 72}, {26, 1, 76}, {27, 1, 74},
              {28, 1, 72}, {29, 1, 71}, {30, 2, 69}},
             0.8f);
    return m.Finish();
}

SampleBuffer MusicHighway() {
    // Driving, 128 BPM in A minor: four-on-the-floor kick, eighth-note bass, off-beat hats and a
    // pentatonic hook over Am - F - C - G.
    MusicBuilder m(kMusicRate, kHighwayBpm, kBars);
    m.reverbSend = 0.18f;
    const std::vector<Bar> bars = {
        {45, {57, 60, 64}},  // Am
        {41, {57, 60, 65}},  // F
        {48, {55, 60, 64}},  // C
        {43, {55, 59, 62}},  // G
        {45, {57, 60, 64}},  // Am
        {41, {57, 60, 65}},  // F
        {48, {55, 60, 64}},  // C
        {43, {55, 59, 62}},  // G
    };
    for (int b = 0; b < 8; ++b) {
        const Bar& bar = bars[b];
        float at = 4.0f * static_cast<float>(b);
        const auto& c = bar.chord;
        m.Pad(at, 4.0f, {c[0], c[1], c[2], c[0] + 12}, 0.7f);
        for (int e = 0; e < 8; ++e) {
            float beat = at + 0.5f * static_cast<float>(e);
            m.Bass(beat, 0.45f, bar.bass - 12 + (e == 7 ? 12 : 0), e % 2 ? 0.7f : 1.0f);
            m.Hat(beat, e % 2 ? 0.9f : 0.35f, e % 2 == 1 && e != 7);
            if (e % 2) m.Keys(beat, 0.3f, {c[0] + 12, c[1] + 12, c[2] + 12}, 0.45f);
        }
        for (int q = 0; q < 4; ++q) m.Kick(at + static_cast<float>(q), 1.0f);
        m.Snare(at + 1, 0.9f);
        m.Snare(at + 3, 0.9f);
        if (b == 7)  // a fill into the top of the loop
            for (int s = 0; s < 4; ++s) m.Snare(at + 3 + 0.25f * static_cast<float>(s), 0.4f + 0.15f * static_cast<float>(s));
    }
    PlayTune(m,
             {{16, 0.5f, 76}, {16.5f, 0.5f, 79}, {17, 1, 81}, {18, 0.5f, 79}, {18.5f, 0.5f, 76}, {19, 1, 74},
              {20, 1.5f, 72}, {21.5f, 0.5f, 74}, {22, 2, 76},
              {24, 0.5f, 76}, {24.5f, 0.5f, 79}, {25, 1, 84}, {26, 0.5f, 81}, {26.5f, 0.5f, 79}, {27, 1, 76},
              {28, 1.5f, 74}, {29.5f, 0.5f, 76}, {30, 1, 79}, {31, 1, 74}},
             0.85f);
    return m.Finish();
}

ClipShape MusicMenuShape() { return {kMusicRate, 2, MusicBuilder::LoopFrames(kMusicRate, kMenuBpm, kBars)}; }
ClipShape MusicFreeRoamShape() { return {kMusicRate, 2, MusicBuilder::LoopFrames(kMusicRate, kFreeRoamBpm, kBars)}; }
ClipShape MusicHighwayShape() { return {kMusicRate, 2, MusicBuilder::LoopFrames(kMusicRate, kHighwayBpm, kBars)}; }

}  // namespace kora::builtin

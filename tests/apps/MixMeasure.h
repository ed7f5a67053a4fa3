#pragma once
// Measures a recording of the game's sound (a WAV written with --audio-file and its .marks list):
// loudness, peak, the level each marked clip reaches over the bed it lands on, quiet stretches and
// how fast a pause goes silent. Loudness is K-weighted (the broadcast loudness weighting: a high
// shelf and a low cut) mean square over both channels, in LUFS; close enough to a meter's
// short-term reading for a game's mix, which is what is checked.

#include <string>
#include <vector>

namespace kora {
class AudioClip;
}

namespace kora::test {

struct Mark {
    double seconds;
    std::string what;   // "play", "pause", "resume"
    std::string clip;   // for "play": the clip name
    std::string bus;    // for "play": its bus
};

class MixRecording {
public:
    // False with `error` when the WAV (48 kHz 16-bit stereo) or its .marks cannot be read.
    bool Load(const std::string& wavPath, std::string& error);

    double Seconds() const;
    const std::vector<Mark>& Marks() const { return marks_; }
    // The marks for one clip, in order.
    std::vector<double> PlaysOf(const std::string& clip) const;

    // dBFS of the largest sample (0 = full scale); and whether any sample sits at full scale.
    double PeakDb() const;
    bool TouchesFullScale() const;
    // dBFS of the largest sample in [from, to).
    double PeakDb(double from, double to) const;
    // K-weighted loudness (LUFS) of [from, to).
    double Loudness(double from, double to) const;
    // Short-term loudness: 3-second windows every second across [from, to); their values.
    std::vector<double> ShortTerm(double from, double to) const;
    // Plain RMS in dBFS of [from, to), both channels.
    double RmsDb(double from, double to) const;
    // How far a clip played at `at` stands over everything else sounding with it, in dB: the clip's
    // own waveform is found in the mix (the best-fitting gain within a few milliseconds of `at`),
    // and its power over its length is set against the power of the rest. -inf when not found.
    double ClipOverBed(double at, const AudioClip& clip) const;
    // The longest run within [from, to) where 50 ms windows are all quieter than `floorDb` RMS.
    double LongestQuiet(double from, double to, double floorDb) const;
    // Seconds after `at` until every later 10 ms window up to `until` is quieter than `floorDb`;
    // -1 if it never gets there.
    double SilentAfter(double at, double until, double floorDb) const;

private:
    double Power(const std::vector<double>& signal, double from, double to) const;  // mean square, L+R
    size_t Frame(double seconds) const;

    int rate_ = 48000;
    std::vector<double> raw_;        // interleaved L R, -1..1
    std::vector<double> weighted_;   // the same K-weighted
    int maxAbs_ = 0;
    std::vector<Mark> marks_;
};

}  // namespace kora::test

/*
 * Turns a stereo recording into two sample arrays, plain and K-weighted, and answers level
 * questions from them. Load fills both along with the marks and has to succeed before the queries
 * mean anything. The range queries turn seconds into frames with Frame, average the energy with
 * Power and convert it with Db, so silence and empty ranges come out as minus infinity. The quiet
 * and fade searches step RmsDb over short windows, while ClipOverBed matches a clip's waveform
 * against the plain samples.
 */
#include "tests/apps/MixMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"

namespace kora::test {
namespace {
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

double Db(double power) { return power > 0 ? 10 * std::log10(power) : kMinusInf; }

// Direct form I biquad run over one channel of an interleaved signal.
void Biquad(std::vector<double>& x, int channel, const double b[3], const double a[3]) {
    // The history starts at zero, as if after silence; a[0] is taken as 1 and not read.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = static_cast<size_t>(channel); i < x.size(); i += 2) {
        double in = x[i];
        double out = b[0] * in + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        // x2 and y2 must take the old values before x1 and y1 are overwritten.
        x2 = x1, x1 = in, y2 = y1, y1 = out;
        x[i] = out;
    }
}
}  // namespace

bool MixRecording::Load(const std::string& wavPath, std::string& error) {
    AudioClip clip;
    if (!WavFile::Read(wavPath, clip, error)) return false;
    // The stride of two and the filter coefficients below hold only for this format.
    if (clip.channels != 2 || clip.sampleRate != 48000) {
        error = wavPath + ": expected 48 kHz stereo";
        return false;
    }
    rate_ = clip.sampleRate;
    raw_.resize(clip.samples.size());
    maxAbs_ = 0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        raw_[i] = clip.samples[i] / 32768.0;
        maxAbs_ = std::max(maxAbs_, std::abs(static_cast<int>(clip.samples[i])));
    }
    // The 48 kHz K-weighting: a +4 dB shelf above about 1.5 kHz, then a high pass at 38 Hz.
    static const double shelfB[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    static const double shelfA[3] = {1, -1.69065929318241, 0.73248077421585};
    static const double lowCutB[3] = {1, -2, 1};
    static const double lowCutA[3] = {1, -1.99004745483398, 0.99007225036621};
    weighted_ = raw_;
    for (int c = 0; c < 2; ++c) {
        Biquad(weighted_, c, shelfB, shelfA);
        Biquad(weighted_, c, lowCutB, lowCutA);
    }

    std::ifstream marks(wavPath + ".marks");
    if (!marks) {
        error = wavPath + ".marks: cannot be read";
        return false;
    }
    marks_.clear();
    for (std::string line; std::getline(marks, line);) {
        std::istringstream in(line);
        Mark m;
        // A line lacking a time or a word is skipped; clip and bus may be absent, as on a pause.
        if (!(in >> m.seconds >> m.what)) continue;
        in >> m.clip >> m.bus;
        marks_.push_back(m);
    }
    return true;
}

double MixRecording::Seconds() const { return static_cast<double>(raw_.size() / 2) / rate_; }

std::vector<double> MixRecording::PlaysOf(const std::string& clip) const {
    std::vector<double> out;
    for (const Mark& m : marks_)
        if (m.what == "play" && m.clip == clip) out.push_back(m.seconds);
    return out;
}

// Clamping keeps indexes inside the recording; the result can equal the frame count, which works
// as an exclusive end.
size_t MixRecording::Frame(double seconds) const {
    double f = std::clamp(seconds, 0.0, Seconds()) * rate_;
    return static_cast<size_t>(f);
}

double MixRecording::Power(const std::vector<double>& signal, double from, double to) const {
    size_t a = Frame(from), b = Frame(to);
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = 2 * a; i < 2 * b; ++i) sum += signal[i] * signal[i];
    return sum / static_cast<double>(b - a);  // L and R powers summed, as loudness does
}

double MixRecording::PeakDb() const { return maxAbs_ > 0 ? 20 * std::log10(maxAbs_ / 32768.0) : kMinusInf; }

double MixRecording::PeakDb(double from, double to) const {
    double peak = 0;
    for (size_t i = 2 * Frame(from); i < 2 * Frame(to); ++i) peak = std::max(peak, std::abs(raw_[i]));
    return peak > 0 ? 20 * std::log10(peak) : kMinusInf;
}

bool MixRecording::TouchesFullScale() const { return maxAbs_ >= 32767; }

double MixRecording::Loudness(double from, double to) const { return -0.691 + Db(Power(weighted_, from, to)); }

std::vector<double> MixRecording::ShortTerm(double from, double to) const {
    std::vector<double> out;
    // Windows overlap by 2 s: 0 to 5 gives starts 0, 1 and 2. The 1e-9 absorbs rounding in the
    // last comparison; under 3 s the result is empty.
    for (double t = from; t + 3 <= to + 1e-9; t += 1) out.push_back(Loudness(t, t + 3));
    return out;
}

// Power adds the two channels, so halving gives their mean.
double MixRecording::RmsDb(double from, double to) const { return Db(Power(raw_, from, to) / 2); }

double MixRecording::ClipOverBed(double at, const AudioClip& clip) const {
    // The clip as the mixer plays it: mono (a centred source), resampled to the recording's rate.
    const size_t length = static_cast<size_t>(clip.LengthSeconds() * rate_);
    std::vector<double> c(length);
    const double step = static_cast<double>(clip.sampleRate) / rate_;
    const size_t frames = clip.Frames();
    for (size_t i = 0; i < length; ++i) {
        // Linear interpolation: a 24 kHz clip has step 0.5, so output frame 3 lies halfway between
        // clip frames 1 and 2.
        double p = i * step;
        size_t k = static_cast<size_t>(p);
        double f = p - k;
        auto at = [&](size_t n) { return n < frames ? clip.samples[n * clip.channels] / 32768.0 : 0.0; };
        c[i] = at(k) * (1 - f) + at(k + 1) * f;
    }
    double cc = 0;
    for (double v : c) cc += v * v;
    if (cc <= 0) return kMinusInf;

    const long start = static_cast<long>(at * rate_);
    const long total = static_cast<long>(raw_.size() / 2);
    auto mono = [&](long n) { return n >= 0 && n < total ? (raw_[2 * n] + raw_[2 * n + 1]) / 2 : 0.0; };
    double bestFit = 0, bestDot = 0;
    long bestLag = 0;
    const long reach = rate_ / 250;  // 4 ms either way
    for (long lag = -reach; lag <= reach; ++lag) {
        double dot = 0;
        for (size_t i = 0; i < length; ++i) dot += mono(start + lag + static_cast<long>(i)) * c[i];
        // dot * dot / cc is the energy the clip explains at its best gain, dot / cc. Squaring
        // hides the sign, so bestDot keeps it.
        if (dot * dot / cc > bestFit) bestFit = dot * dot / cc, bestDot = dot, bestLag = lag;
    }
    if (bestDot <= 0) return kMinusInf;  // only an upside-down match: not this clip
    double all = 0;
    for (size_t i = 0; i < length; ++i) {
        double v = mono(start + bestLag + static_cast<long>(i));
        all += v * v;
    }
    // What the fitted clip leaves over is the bed: with all = 5 and bestFit = 4 the ratio is 4 to
    // 1, about 6 dB.
    double rest = all - bestFit;
    if (rest <= 0) return std::numeric_limits<double>::infinity();
    return Db(bestFit / rest);
}

double MixRecording::LongestQuiet(double from, double to, double floorDb) const {
    double longest = 0, run = 0;
    for (double t = from; t + 0.05 <= to + 1e-9; t += 0.05) {
        // One loud window resets the run, so only unbroken quiet adds up, in steps of 50 ms.
        run = RmsDb(t, t + 0.05) < floorDb ? run + 0.05 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

double MixRecording::SilentAfter(double at, double until, double floorDb) const {
    double lastLoud = -1;
    for (double t = at; t + 0.01 <= until + 1e-9; t += 0.01)
        if (RmsDb(t, t + 0.01) >= floorDb) lastLoud = t + 0.01;
    // No loud window at all means silent at once. Otherwise the end of the last loud one decides:
    // from 2.0 until 2.5, a last loud window ending at 2.11 gives 0.11, and one ending at 2.5
    // gives -1.
    if (lastLoud < 0) return 0;
    return lastLoud + 0.01 > until ? -1 : lastLoud - at;
}

}  // namespace kora::test

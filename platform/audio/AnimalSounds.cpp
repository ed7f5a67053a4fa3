// Night-time wildlife for the forest levels: a wolf's howl and an owl's call.

#include <cmath>

#include "platform/audio/BuiltinClips.h"
#include "platform/audio/synth/Biquad.h"
#include "platform/audio/synth/Envelope.h"
#include "platform/audio/synth/Noise.h"

namespace kora::builtin {
using namespace synth;
namespace {
constexpr float kTwoPi = 6.28318530718f;

// A voiced tone with a few harmonics and breath, following a pitch curve. `pitch(t)` is in Hz.
template <class PitchCurve, class Loudness>
SampleBuffer Voice(float seconds, float breathiness, uint32_t seed, PitchCurve pitch, Loudness loudness) {
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, seconds);
    Noise noise(seed);
    Biquad breath(Biquad::Kind::BandPass, rate, 1200, 1.0f);
    float phase = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = pitch(t);
        phase += hz / rate;
        phase -= std::floor(phase);
        float p = kTwoPi * phase;
        if ((i & 15) == 0) breath.Set(hz * 2.0f, 1.0f);
        float v = std::sin(p) + 0.3f * std::sin(2 * p) + 0.12f * std::sin(3 * p) +
                  breath.Process(noise.White()) * breathiness;
        out.samples[i] = v * loudness(t);
    }
    out.NormalizePeak(0.8f);
    return out;
}
}  // namespace

SampleBuffer Wolf() {
    // Rises from a low moan to a held, quavering note, then sags away.
    const float length = 2.6f;
    return Voice(
        length, 0.3f, 0x301Fu,
        [](float t) {
            float rise = 1.0f - Decay(t, 0.18f);
            float fall = t > 1.8f ? (t - 1.8f) / 0.8f : 0.0f;
            float vibrato = 1.0f + 0.012f * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t / 0.6f);
            return (330.0f + 230.0f * rise - 150.0f * fall * fall) * vibrato;
        },
        [length](float t) { return std::min(1.0f, t / 0.35f) * std::min(1.0f, (length - t) / 0.7f); });
}

SampleBuffer Owl() {
    // "Hoo ... hoo-hooo": three soft calls, each sliding up a little and back down.
    struct Call {
        float start, length;
    };
    static constexpr Call calls[] = {{0.0f, 0.38f}, {0.62f, 0.2f}, {0.88f, 0.5f}};
    auto inCall = [](float t, float& local, float& length) {
        for (const Call& c : calls)
            if (t >= c.start && t < c.start + c.length) {
                local = t - c.start;
                length = c.length;
                return true;
            }
        return false;
    };
    return Voice(
        1.5f, 0.25f, 0x0471u,
        [inCall](float t) {
            float local = 0, length = 1;
            if (!inCall(t, local, length)) return 360.0f;
            float x = local / length;
            return 360.0f + 30.0f * std::sin(3.14159265f * x) - 20.0f * x;
        },
        [inCall](float t) {
            float local = 0, length = 1;
            if (!inCall(t, local, length)) return 0.0f;
            float x = local / length;
            return std::pow(std::sin(3.14159265f * x), 0.7f);
        });
}

}  // namespace kora::builtin

/*
 * Computes loudness from elapsed time alone, with no state between calls.
 */
#include "platform/audio/synth/Envelope.h"

#include <algorithm>
#include <cmath>

namespace kora::synth {

namespace {
// With attack 0.01, decay 0.1 and sustain 0.7, t = 0.06 is halfway through the decay and gives
// 0.85.
float HeldLevel(const Envelope& e, float t) {
    if (t < e.attackSeconds) return t / std::max(e.attackSeconds, 1e-6f);
    t -= e.attackSeconds;
    if (t < e.decaySeconds) return 1.0f + (e.sustainLevel - 1.0f) * (t / std::max(e.decaySeconds, 1e-6f));
    return e.sustainLevel;
}
}  // namespace

float Envelope::Level(float t, float gateSeconds) const {
    if (t < 0) return 0;
    if (t < gateSeconds) return HeldLevel(*this, t);
    float released = t - gateSeconds;
    if (released >= releaseSeconds) return 0;
    // Release starts from the level reached when the gate closed, so a note cut off mid-attack
    // does not jump.
    return HeldLevel(*this, gateSeconds) * (1.0f - released / std::max(releaseSeconds, 1e-6f));
}

float Decay(float t, float tauSeconds) { return t <= 0 ? 1.0f : std::exp(-t / std::max(tauSeconds, 1e-6f)); }

}  // namespace kora::synth

#pragma once
// Amplitude envelopes as pure functions of time since the note started.

namespace kora::synth {

// Attack, decay to the sustain level, hold while the gate is open, then release. Seconds.
struct Envelope {
    float attackSeconds = 0.01f;
    float decaySeconds = 0.1f;
    float sustainLevel = 0.7f;  // 0..1
    float releaseSeconds = 0.2f;

    // Level 0..1 at `t` seconds for a note held `gateSeconds`.
    float Level(float t, float gateSeconds) const;
    // Seconds until the note is silent.
    float Length(float gateSeconds) const { return gateSeconds + releaseSeconds; }
};

// exp(-t / tau): the natural decay of struck and plucked things.
float Decay(float t, float tauSeconds);

}  // namespace kora::synth

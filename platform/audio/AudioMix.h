#pragma once
// The mix: every AudioSource plays on one bus, and each bus has a level, so the music, the engine,
// the traffic, the player's feedback and the interface can be balanced against each other without
// touching the sources. The master gain then sets the loudness of the whole mix at the output.
// Process-wide like the Listener; the game sets its levels once at start.
//
//   AudioMix::SetLevel(AudioBus::Music, 0.5f);   // scene file: { "type": "AudioSource", "bus": "music" }

#include <array>

namespace kora {

enum class AudioBus { Effects, Music, Engine, Traffic, Feedback, Interface };

class AudioMix {
public:
    static constexpr int kBusCount = 6;

    // 0..1; values outside are clamped, NaN is ignored. Every bus starts at 1.
    static void SetLevel(AudioBus bus, float level);
    static float Level(AudioBus bus);
    // Output gain on the sum of everything, 0..8 (above 1 makes the mix louder; the voices stay
    // within range). Starts at 1.
    static void SetMasterGain(float gain);
    static float MasterGain();
    // Every level and the master gain back to 1.
    static void Reset();
};

}  // namespace kora

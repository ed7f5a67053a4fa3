#pragma once
// The short buzzes of play: a near miss, a coin, a crash and the low-battery warning, on the
// phone's vibration motor or a gamepad's rumble. Nothing happens while the stored "vibration" says
// off (the level games' switch: 0 means on). Without any device the first buzz logs
// "Vibrate: no haptic device" and the rest do nothing.

#include <span>

namespace kora {

class Vibration {
public:
    enum class Pattern { NearMiss, Coin, Crash, LowBattery };
    struct Pulse {
        int milliseconds;
        float strength;    // 0..1
        int pauseAfterMs;  // before the next pulse
    };

    static std::span<const Pulse> Pulses(Pattern p);
    static const char* Name(Pattern p);
    // The first pulse now; a pattern of several hands the rest to the caller's clock through
    // PlayPulse (the HUD runs them in a routine). False when vibration is switched off.
    static bool Play(Pattern p);
    static void PlayPulse(const Pulse& pulse);

    // What was played, for tests and the run summary.
    static int PlayedCount() { return played_; }
    static Pattern LastPlayed() { return last_; }
    static void ResetCounts() { played_ = 0; }

private:
    static inline int played_ = 0;
    static inline Pattern last_ = Pattern::NearMiss;
};

}  // namespace kora

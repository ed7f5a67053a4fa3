/*
 * Maps each kind of buzz to a fixed pulse table and sends pulses to the device. Play checks the
 * player's switch, records the buzz and sends the first pulse; any later pulse is left to the
 * caller, who walks Pulses and calls PlayPulse after each pause.
 */
#include "frontend/Vibration.h"

#include "frontend/ControlsPrefs.h"
#include "platform/services/Device.h"

namespace kora {
namespace {
// Short and light for rewards, long and full for a crash, a double knock for the battery.
constexpr Vibration::Pulse kNearMiss[] = {{45, 0.6f, 0}};
constexpr Vibration::Pulse kCoin[] = {{20, 0.35f, 0}};
constexpr Vibration::Pulse kCrash[] = {{350, 1.0f, 0}};
// With the pause counted from the end of the first pulse, the whole knock lasts 90 + 140 + 90 =
// 320 ms.
constexpr Vibration::Pulse kLowBattery[] = {{90, 0.7f, 140}, {90, 0.7f, 0}};
}  // namespace

std::span<const Vibration::Pulse> Vibration::Pulses(Pattern p) {
    switch (p) {
        case Pattern::NearMiss:
            return kNearMiss;
        case Pattern::Coin:
            return kCoin;
        case Pattern::Crash:
            return kCrash;
        case Pattern::LowBattery:
            return kLowBattery;
    }
    return {};
}

const char* Vibration::Name(Pattern p) {
    switch (p) {
        case Pattern::NearMiss:
            return "near miss";
        case Pattern::Coin:
            return "coin";
        case Pattern::Crash:
            return "crash";
        case Pattern::LowBattery:
            return "low battery";
    }
    return "";
}

bool Vibration::Play(Pattern p) {
    // A buzz refused here leaves the count and the last pattern unchanged.
    if (!ControlsPrefs::VibrationOn()) return false;
    ++played_;
    last_ = p;
    // front() needs a non-empty table, so a new pattern needs at least one pulse and a case in
    // Pulses.
    PlayPulse(Pulses(p).front());
    return true;
}

void Vibration::PlayPulse(const Pulse& pulse) {
    Device::Vibrate(pulse.milliseconds, pulse.strength);
}

}  // namespace kora

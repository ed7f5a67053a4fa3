/*
 * Holds the volume and the pause flag in two independent atomics, so calls need no lock.
 */
#include "platform/audio/Listener.h"

#include <atomic>
#include <cmath>

namespace kora {
namespace {
std::atomic<float> gVolume{1.0f};
std::atomic<bool> gPaused{false};
}  // namespace

void Listener::SetVolume(float volume) {
    // NaN fails both comparisons below, so it would be stored.
    if (std::isnan(volume)) return;
    gVolume = volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume);
}
float Listener::Volume() { return gVolume; }
void Listener::SetPaused(bool paused) { gPaused = paused; }
bool Listener::IsPaused() { return gPaused; }

}  // namespace kora

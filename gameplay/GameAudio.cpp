#include "gameplay/GameAudio.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/Listener.h"

namespace kora::GameAudio {

void SetPaused(bool paused) { Listener::SetPaused(paused); }
bool IsPaused() { return Listener::IsPaused(); }
void SetVolume(float volume) { Listener::SetVolume(volume); }
float Volume() { return Listener::Volume(); }

void PlayOneShot(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
    if (clipName.empty()) return;
    AudioSource* source = AudioSource::PlayOneShotOn(on, clipName, volume);
    if (!source) return;
    if (minDistance > 0) source->minDistance = minDistance;
    if (maxDistance > 0) source->maxDistance = maxDistance;
}

}  // namespace kora::GameAudio

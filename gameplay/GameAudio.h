#pragma once
// The few audio operations of the gameplay core, in one place: the global pause and volume of the
// listener, and one-shot sounds played on a car (a source created on the object and removed when
// the clip ends). A clip name that is empty or unknown plays nothing.

#include <string>

namespace kora {

class SceneObject;

namespace GameAudio {

void SetPaused(bool paused);
bool IsPaused();
void SetVolume(float volume);  // 0..1
float Volume();
// minDistance/maxDistance: metres over which the sound fades (3D); 0 for the audio defaults.
void PlayOneShot(SceneObject& on, const std::string& clipName, float volume, float minDistance = 0,
                 float maxDistance = 0);

}  // namespace GameAudio
}  // namespace kora

#pragma once
// The few audio operations of the gameplay core, in one place: the global pause and volume of the
// listener, one-shot sounds played on a car (a source created on the object and removed when the
// clip ends), and the game's mix. A clip name that is empty or unknown plays nothing.

#include <string>

namespace kora {

class SceneObject;
class World;

namespace GameAudio {

void SetPaused(bool paused);
bool IsPaused();
void SetVolume(float volume);  // 0..1
float Volume();
// A feedback sound for the player (pickup, near miss, warning): on the feedback bus, over the mix.
// minDistance/maxDistance: metres over which the sound fades (3D); 0 for the audio defaults.
void PlayOneShot(SceneObject& on, const std::string& clipName, float volume, float minDistance = 0,
                 float maxDistance = 0);

// The game's balance of its buses and its output gain (see GameAudio.cpp for the figures).
void ApplyMix();
// The stored sound setting, "PlayerVolume": 0 or missing is sound on, anything else muted.
bool StoredSoundOn();
// Sets the mix once, then at the start of every scene (before its first frame sounds) the listener
// volume from the stored sound setting, so no scene plays a note while the player has muted it.
void InstallSceneSound(World& world);

}  // namespace GameAudio
}  // namespace kora

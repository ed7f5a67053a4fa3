/*
 * Builds a menu sound as a child object of the world's active listener, sets it up to play flat
 * and through a pause, and starts it when asked.
 */
#include "frontend/MenuSound.h"

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMix.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

AudioSource* MakeMenuSound(World& world, const std::string& clipName, bool playNow) {
    const AudioClip* clip = clipName.empty() ? nullptr : AudioClips::Get(clipName);
    AudioListener* listener = AudioListener::Active(world);
    // Checked before anything is created, so a failed call leaves no empty object behind.
    if (!clip || !listener) return nullptr;
    SceneObject* o = world.CreateObject(clipName, &listener->Owner());
    auto* source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->minDistance = 0;
    source->maxDistance = 0;
    source->spatialBlend = 0;
    source->volume = 1;
    source->loop = false;
    source->bus = AudioBus::Interface;
    source->ignoreListenerPause = true;
    // The object goes once the clip is done, so a caller must not hold on to the returned pointer.
    source->removeObjectWhenDone = true;
    source->SetClip(clip);
    if (playNow) source->Play();
    return source;
}

}  // namespace kora

/*
 * Starts animal calls on a game-time schedule, each on its own child object that is removed once
 * the sound ends. OnFrame checks the clock and the source made last, and calls Make when a new one
 * is due.
 */
#include "frontend/Kora_SFXAmbient.h"

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SFXAmbient);

void Kora_SFXAmbient::Fields(FieldVisitor& f, Kora_SFXAmbient& c) {
    f("wolfSound", c.wolfSound);
    f("owlSound", c.owlSound);
}

AudioSource* Kora_SFXAmbient::Make(const std::string& clip) {
    const AudioClip* c = AudioClips::Get(clip);
    // With an unknown clip no object is made, and OnFrame reads the empty handle as not playing.
    if (!c) return nullptr;
    SceneObject* o = GetWorld().CreateObject(clip, &Owner());
    auto* s = o->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->minDistance = 0;
    s->maxDistance = 0;
    s->spatialBlend = 0;
    s->volume = 0.2f;
    s->loop = false;
    s->removeObjectWhenDone = true;
    s->SetClip(c);
    s->Play();
    return s;
}

void Kora_SFXAmbient::OnFrame() {
    const long long t = static_cast<long long>(Time().time);  // whole game seconds
    // This holds for every frame of a matching second, so the IsPlaying checks keep a running call
    // from being started again each frame. Both animals are due at 0 and at 140 s.
    if (t % 20 == 0) {
        const AudioSource* wolf = wolfSource.Get();
        if (wolf && wolf->IsPlaying()) return;  // the owl waits for the next frame too
        wolfSource = Make(wolfSound);
    }
    if (t % 28 == 0) {
        const AudioSource* owl = owlSource.Get();
        if (!owl || !owl->IsPlaying()) owlSource = Make(owlSound);
    }
}

}  // namespace kora

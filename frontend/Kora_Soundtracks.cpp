/*
 * Feeds a play list to the audio source on the same object, one clip at a time. OnCreated picks
 * the list and settles which player holds the shared slot; OnFrame then starts the next clip
 * whenever the source has stopped.
 */
#include "frontend/Kora_Soundtracks.h"

#include "gameplay/GameProperties.h"
#include "gameplay/Kora_Properties.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Soundtracks);

void Kora_Soundtracks::Fields(FieldVisitor& f, Kora_Soundtracks& c) {
    f("clips", c.clips);
    f("listType", c.type);  // "type" names the component in scene files
}

Handle<Kora_Soundtracks>& Kora_Soundtracks::Slot() {
    static Handle<Kora_Soundtracks> instance;
    return instance;
}

Kora_Soundtracks* Kora_Soundtracks::Instance() { return FindCachedInstance(Slot()); }

void Kora_Soundtracks::OnCreated() {
    source = GetComponent<AudioSource>();
    const Kora_Properties& p = GameProperties();
    switch (type) {
        case Type::MainMenu: clips = p.mainMenuClips; break;
        case Type::FreeRoam: clips = p.gameplayClipsFreeRoam; break;
        case Type::Highway: clips = p.gameplayClipsHighway; break;
        case Type::Arena: break;  // the scene's own list
    }
    if (AudioSource* s = source.Get()) s->ignoreListenerPause = true;
    Kora_Soundtracks* registered = Slot().Get();
    // A registered player of another world does not count, so the first player of a new world
    // takes the slot over.
    if (registered && registered != this && registered->Owner().GetWorld() == &GetWorld()) {
        GetWorld().Destroy(&Owner());
        return;
    }
    Slot() = this;
}

void Kora_Soundtracks::OnFrame() {
    AudioSource* s = source.Get();
    if (clips.empty() || !s || s->IsPlaying() || !s->IsActiveAndEnabled()) return;
    if (no < 0 || no >= static_cast<int>(clips.size())) no = 0;
    // A looping source would keep playing, and the check above would never let the next track
    // start.
    s->loop = false;
    s->SetClip(AudioClips::Get(clips[static_cast<size_t>(no)]));
    s->Play();
    // Three clips give 0, 1, 2, 0; a single clip repeats.
    no = no + 1 >= static_cast<int>(clips.size()) ? 0 : no + 1;
}

}  // namespace kora

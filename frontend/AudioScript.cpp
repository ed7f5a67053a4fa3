/*
 * Sends button and level-result sounds through one helper, Play, using the source that OnStart
 * looks up; the public Play methods are also registered as UI actions.
 */
#include "frontend/AudioScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(AudioScript);
KORA_UI_ACTION(AudioScript, PlayClickSound);
KORA_UI_ACTION(AudioScript, PlaySettingsClickSound);
KORA_UI_ACTION(AudioScript, PlayLevelCompleteSound);
KORA_UI_ACTION(AudioScript, PlayLevelFailedSound);

Handle<AudioScript> AudioScript::instance;

void AudioScript::Fields(FieldVisitor& f, AudioScript& c) {
    f("levelCompleteClip", c.levelCompleteClip);
    f("levelFailedClip", c.levelFailedClip);
    f("clickClip", c.clickClip);
    f("settingsClickClip", c.settingsClickClip);
}

// A later instance replaces the earlier one here, so callers reach only the newest.
void AudioScript::OnCreated() { instance = this; }

void AudioScript::OnStart() { audioSource = Owner().GetComponent<AudioSource>(); }

void AudioScript::PlayClickSound() { Play(clickClip); }
void AudioScript::PlaySettingsClickSound() { Play(settingsClickClip); }
void AudioScript::PlayLevelCompleteSound() { Play(levelCompleteClip); }
void AudioScript::PlayLevelFailedSound() { Play(levelFailedClip); }

void AudioScript::Play(const std::string& clip) {
    // Before OnStart has run, or with no source on the object, the handle is empty and the request
    // is dropped silently.
    if (audioSource && !clip.empty()) audioSource->PlayOneShot(clip);
}

}  // namespace kora

#pragma once
// The interface sounds of one scene (clicks, level complete, level failed), played as one-shots
// on the audio source of the same object, over whatever it already plays. Screens reach the last
// created one through `instance`.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class AudioSource;

class AudioScript : public Component {
public:
    std::string levelCompleteClip;   // clip names (AudioClips); empty plays nothing
    std::string levelFailedClip;
    std::string clickClip;
    std::string settingsClickClip;   // the carousels' arrow buttons
    Handle<AudioSource> audioSource; // found on this object when first active

    static Handle<AudioScript> instance;  // the most recently created

    static void Fields(FieldVisitor& f, AudioScript& c);

    void OnCreated() override;
    void OnStart() override;

    void PlayClickSound();
    void PlaySettingsClickSound();
    void PlayLevelCompleteSound();
    void PlayLevelFailedSound();

private:
    void Play(const std::string& clip);
};

}  // namespace kora

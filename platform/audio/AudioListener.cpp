#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(AudioListener);

std::vector<AudioListener*>& AudioListener::Enabled() {
    static std::vector<AudioListener*> enabled;
    return enabled;
}

AudioListener* AudioListener::Active(const World& world) {
    auto& list = Enabled();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->Owner().GetWorld() == &world) return *it;
    return nullptr;
}

void AudioListener::OnEnabled() {
    std::erase(Enabled(), this);
    Enabled().push_back(this);
}

void AudioListener::OnDisabled() { std::erase(Enabled(), this); }

AudioListener::~AudioListener() { std::erase(Enabled(), this); }

}  // namespace kora

#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace kora {

KORA_REGISTER_COMPONENT(AudioListener);

void AudioListener::Fields(FieldVisitor& f, AudioListener& l) { f("hearFrom", l.hearFrom); }

Vector3 AudioListener::HearingPosition() const {
    const Transform* from = hearFrom.Get();
    return from ? from->Position() : GetTransform().Position();
}

Quaternion AudioListener::HearingRotation() const {
    if (!hearFrom.Get()) return GetTransform().Rotation();
    // Ears stay level: a camera looking down at the car must not put the road ahead "below".
    // A camera looking straight down has the screen's top as its ahead.
    Vector3 ahead = GetTransform().Forward();
    ahead.y = 0;
    if (ahead.SqrMagnitude() < 1e-6f) ahead = GetTransform().Up();
    ahead.y = 0;
    if (ahead.SqrMagnitude() < 1e-6f) return Quaternion::Identity();
    return Quaternion::LookRotation(ahead.Normalized());
}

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

#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace kora {
namespace {
std::map<const World*, AudioSystem*>& Installed() {
    static std::map<const World*, AudioSystem*> installed;
    return installed;
}
}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::Install(World& world, bool headless) {
    if (headless) {
        Log("Audio: headless, sound is silent");
        return Install(world, AudioDevice::Silent());
    }
    std::string error;
    std::unique_ptr<AudioDevice> device = AudioDevice::OpenAL(error);
    if (!device) {
        Log("Audio: " + error + ", running silent");
        device = AudioDevice::Silent();
    }
    return Install(world, std::move(device));
}

std::unique_ptr<AudioSystem> AudioSystem::Install(World& world, std::unique_ptr<AudioDevice> device) {
    if (!device) device = AudioDevice::Silent();
    return std::unique_ptr<AudioSystem>(new AudioSystem(world, std::move(device)));
}

AudioSystem* AudioSystem::Of(const World& world) {
    auto it = Installed().find(&world);
    return it == Installed().end() ? nullptr : it->second;
}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device)
    : world_(world), device_(std::move(device)), allocator_(device_->VoiceCount()) {
    world_.AddSystem(this);
    Installed()[&world_] = this;
}

AudioSystem::~AudioSystem() {
    for (int v = 0; v < device_->VoiceCount(); ++v) device_->Stop(v);
    world_.RemoveSystem(this);
    if (auto it = Installed().find(&world_); it != Installed().end() && it->second == this) Installed().erase(it);
}

bool AudioSystem::HasVoice(const AudioSource& source) const {
    const AudioSource::Instance* main = source.MainInstance();
    return main && allocator_.HasVoice(main->id);
}

void AudioSystem::OnFrameEnd(World& world) {
    Vector3 listenerPosition;
    Quaternion listenerRotation;
    if (AudioListener* listener = AudioListener::Active(world)) {
        listenerPosition = listener->GetTransform().Position();
        listenerRotation = listener->GetTransform().Rotation();
    }
    Quaternion toListener = Quaternion::Inverse(listenerRotation);

    requests_.clear();
    wanted_.clear();
    for (const AudioSource* s : AudioSource::EnabledSources()) {
        if (s->Owner().GetWorld() != &world || !s->IsPlaying()) continue;
        float audibility = s->Audibility(listenerPosition);
        int priority = std::clamp(s->priority, 0, 256);
        if (const AudioSource::Instance* main = s->MainInstance()) {
            requests_.push_back({main->id, priority, audibility * main->volumeScale});
            wanted_.push_back({s, main});
        }
        for (const AudioSource::Instance& shot : s->OneShots()) {
            requests_.push_back({shot.id, priority, audibility * std::clamp(shot.volumeScale, 0.0f, 4.0f)});
            wanted_.push_back({s, &shot});
        }
    }

    VoiceAllocator::Plan plan = allocator_.Assign(requests_);
    for (int v : plan.stopped) device_->Stop(v);
    auto settingsOf = [&](size_t request) {
        const AudioSource& s = *wanted_[request].source;
        const AudioSource::Instance& instance = *wanted_[request].instance;
        VoiceSettings v;
        v.gain = std::min(requests_[request].audibility, 1.0f);
        v.pitch = s.EffectivePitch();
        v.loop = instance.isMain && s.EffectiveLoop();
        float blend = s.spatialBlend > 0 ? std::min(s.spatialBlend, 1.0f) : 0.0f;  // NaN reads as 2D
        if (blend > 0) v.direction = (toListener * (s.GetTransform().Position() - listenerPosition)).Normalized() * blend;
        return v;
    };
    for (auto [request, voice] : plan.kept) device_->Update(voice, settingsOf(request));
    for (auto [request, voice] : plan.started) {
        const AudioSource::Instance& instance = *wanted_[request].instance;
        device_->Start(voice, *instance.clip, instance.seconds, settingsOf(request));
    }
}

}  // namespace kora

/*
 * Turns the state of the enabled sources into voices on an audio device, once per frame.
 * OnFrameEnd places the listener, collects a request for each instance that should sound, lets the
 * allocator share out the device's voices, and then stops, updates and starts voices to match. The
 * clocks belong to the sources, so a sound without a voice keeps its time and can come back in the
 * right place. Fades are kept by instance id from one frame to the next. The world must outlive
 * its system, whose destructor still calls it.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMix.h"
#include "platform/audio/Listener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace kora {
namespace {
// Finds the system of a world without owning it; the caller of Install holds the owning pointer,
// and the destructor removes the entry.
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

std::unique_ptr<AudioSystem> AudioSystem::InstallRecording(World& world, const std::string& wavPath) {
    std::string error;
    std::unique_ptr<AudioDevice> device = AudioDevice::OpenALToFile(wavPath, error);
    // The device is still null after a failure; the Install overload called next replaces it with
    // a silent one.
    if (!device) Log("Audio: " + error + "; sound is silent");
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

// The device argument has been moved from by the time the voices are counted, so device_ is asked
// instead; this relies on device_ being declared before allocator_.
AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device)
    : world_(world), device_(std::move(device)), allocator_(device_->VoiceCount()) {
    world_.AddSystem(this);
    Installed()[&world_] = this;
    AudioClips::CountDevice(!device_->IsSilent(), +1);
}

// Voices are stopped while the device still exists, and the count given to AudioClips is taken
// back with the same audible flag that the constructor passed.
AudioSystem::~AudioSystem() {
    for (int v = 0; v < device_->VoiceCount(); ++v) device_->Stop(v);
    AudioClips::CountDevice(!device_->IsSilent(), -1);
    world_.RemoveSystem(this);
    // Installing a second system for the same world replaces the entry, so the older one must not
    // erase an entry that now points to the newer.
    if (auto it = Installed().find(&world_); it != Installed().end() && it->second == this) Installed().erase(it);
}

bool AudioSystem::HasVoice(const AudioSource& source) const {
    const AudioSource::Instance* main = source.MainInstance();
    return main && allocator_.HasVoice(main->id);
}

namespace {
// The names follow the order of AudioBus and match those used in scene files; a new bus has to be
// added here too, or its marks will read "effects".
const char* BusName(AudioBus bus) {
    static const char* const names[] = {"effects", "music", "engine", "traffic", "feedback", "interface"};
    auto i = static_cast<size_t>(bus);
    return i < std::size(names) ? names[i] : "effects";
}
}  // namespace

void AudioSystem::OnFrameEnd(World& world) {
    const double dt = world.time.unscaledDeltaTime;
    Vector3 listenerPosition;
    Quaternion listenerRotation;
    if (AudioListener* listener = AudioListener::Active(world)) {
        listenerPosition = listener->HearingPosition();
        listenerRotation = listener->HearingRotation();
    }
    // The inverse rotation takes world directions into listener space, which is what VoiceSettings
    // expects.
    Quaternion toListener = Quaternion::Inverse(listenerRotation);
    if (Listener::IsPaused() != wasPaused_) {
        wasPaused_ = Listener::IsPaused();
        device_->Mark(wasPaused_ ? "pause" : "resume");
    }
    if (AudioMix::MasterGain() != masterGain_) {
        masterGain_ = AudioMix::MasterGain();
        device_->SetMasterGain(masterGain_);
    }

    // The two lists run in parallel: an index in the allocator's plan selects the request and its
    // source alike, so they must be filled together. wanted_ points into the sources' own
    // instances and is only good while those do not change, hence the refill each frame.
    requests_.clear();
    wanted_.clear();
    std::unordered_map<uint64_t, double> fading;
    // The listener pause holds a source at once (the game stops), but what it was sounding fades
    // out over kPauseFadeSeconds instead of cutting off with a click. One frame at gain 0 comes
    // before the voice stops, so the last step is to silence.
    auto pauseFade = [&](const AudioSource::Instance& i, float& gain) {
        double elapsed = 0;
        if (auto it = fading_.find(i.id); it != fading_.end()) elapsed = it->second + dt;
        else if (allocator_.HasVoice(i.id)) elapsed = dt;
        else return false;  // was not sounding: nothing to fade
        // The extra dt leaves room for one frame at gain 0. With a fade of 0.03 s and frames of
        // 0.01 s the gains are about 0.67, 0.33 and 0; at 0.04 s the request is dropped and the
        // voice stops.
        if (elapsed >= kPauseFadeSeconds + dt - 1e-9) return false;
        fading[i.id] = elapsed;
        gain = static_cast<float>(std::max(0.0, 1 - elapsed / kPauseFadeSeconds));
        return true;
    };
    auto want = [&](const AudioSource* s, const AudioSource::Instance& i, int priority, float audibility, bool held) {
        float fade = 1;
        if (held && !pauseFade(i, fade)) return;
        requests_.push_back({i.id, priority, audibility});
        wanted_.push_back({s, &i, fade});
    };
    for (const AudioSource* s : AudioSource::EnabledSources()) {
        if (s->Owner().GetWorld() != &world) continue;
        // A source that is paused itself makes no request, so it gets no fade; only the listener
        // pause does.
        const bool held = s->IsHeldByListener() && !s->IsPaused();
        if (!s->IsPlaying() && !held) continue;
        float audibility = s->Audibility(listenerPosition);
        int priority = std::clamp(s->priority, 0, 256);
        if (const AudioSource::Instance* main = s->MainInstance()) want(s, *main, priority, audibility * main->volumeScale, held);
        for (const AudioSource::Instance& shot : s->OneShots())
            want(s, shot, priority, audibility * std::clamp(shot.volumeScale, 0.0f, 4.0f), held);
    }
    // Keeps only the ids that faded in this frame, so a sound that resumed or ended leaves no old
    // fade time behind.
    fading_ = std::move(fading);

    VoiceAllocator::Plan plan = allocator_.Assign(requests_);
    // Stops come before starts, so that a voice number passed on within the frame is not silenced
    // after its new sound has begun.
    for (int v : plan.stopped) device_->Stop(v);

    // A voice that starts in the middle of its clip (resumed after a pause, or given a voice back
    // after others took it) fades in over kResumeFadeSeconds: a waveform starting mid-swing clicks.
    std::unordered_map<uint64_t, double> fadingIn;
    for (auto [request, voice] : plan.kept) {
        uint64_t id = requests_[request].id;
        // An id that is not carried over has finished its fade and plays at full gain from this
        // frame on.
        if (auto it = fadingIn_.find(id); it != fadingIn_.end() && it->second + dt < kResumeFadeSeconds)
            fadingIn[id] = it->second + dt;
    }
    // A start within its first frame (it has run at most one frame's clock) is from the top.
    auto fromTheTop = [&](size_t request) {
        // Measured in clip seconds, so pitch counts: with a 0.02 s frame at pitch 2, anything up
        // to 0.04 s is from the top, while a sound resumed at 1.5 s is not.
        return wanted_[request].instance->seconds <= dt * wanted_[request].source->EffectivePitch() + 1e-6;
    };
    for (auto [request, voice] : plan.started)
        if (!fromTheTop(request)) fadingIn[requests_[request].id] = 0;
    // Must happen before any settings are built, because settingsOf reads the new map; a voice
    // entered at 0 therefore starts silent and rises over the following frames.
    fadingIn_ = std::move(fadingIn);

    auto settingsOf = [&](size_t request) {
        const AudioSource& s = *wanted_[request].source;
        const AudioSource::Instance& instance = *wanted_[request].instance;
        VoiceSettings v;
        // The cap comes only after voices have been shared out. Volume 0.5 with a one-shot scale
        // of 4 is ranked as 2 but sounds at 1.
        v.gain = std::min(requests_[request].audibility, 1.0f) * wanted_[request].fade;
        if (auto it = fadingIn_.find(instance.id); it != fadingIn_.end())
            v.gain *= static_cast<float>(it->second / kResumeFadeSeconds);
        v.pitch = s.EffectivePitch();
        v.loop = instance.isMain && s.EffectiveLoop();
        float blend = s.spatialBlend > 0 ? std::min(s.spatialBlend, 1.0f) : 0.0f;  // NaN reads as 2D
        // The vector's length carries the blend: 0.5 gives a half-placed sound. Distance is left
        // out because Audibility has already applied it to the gain.
        if (blend > 0) v.direction = (toListener * (s.GetTransform().Position() - listenerPosition)).Normalized() * blend;
        return v;
    };
    for (auto [request, voice] : plan.kept) device_->Update(voice, settingsOf(request));
    for (auto [request, voice] : plan.started) {
        const AudioSource::Instance& instance = *wanted_[request].instance;
        // Only true beginnings are marked, so a sound that gets its voice back midway does not
        // show up in a recording as played again.
        if (fromTheTop(request))
            device_->Mark("play " + instance.clip->name + " " + BusName(wanted_[request].source->bus));
        // Starts at the source's own clock, so a sound that was without a voice joins in where it
        // would have been by now.
        device_->Start(voice, *instance.clip, instance.seconds, settingsOf(request));
    }
    device_->Render(dt);
}

}  // namespace kora

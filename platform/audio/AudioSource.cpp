/*
 * Runs the playback state of a sound source: one main instance, a list of one-shots, and the
 * clocks that move them on. Playing only records instances; no device is touched here. After each
 * frame Advance adds time to the clocks and drops what has ended, and a source marked for removal
 * then destroys its object. The AudioSystem finds sources through the shared list of enabled ones,
 * reads their instances and Audibility, and tells one start from another by instance id.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/Listener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(AudioSource);

namespace {
// Shared by all sources because the AudioSystem keys voices and fades by id alone. Counting from 1
// leaves 0 to an Instance that was never started.
std::atomic<uint64_t> gNextInstanceId{1};

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

std::vector<AudioSource*>& EnabledList() {
    static std::vector<AudioSource*> list;
    return list;
}
}  // namespace

void AudioSource::Fields(FieldVisitor& f, AudioSource& s) {
    f("clip", s.clip);
    f("volume", s.volume);
    f("pitch", s.pitch);
    f("loop", s.loop);
    f("playOnAwake", s.playOnAwake);
    f("spatialBlend", s.spatialBlend);
    f("minDistance", s.minDistance);
    f("maxDistance", s.maxDistance);
    f("rolloff", s.rolloff);
    f("priority", s.priority);
    f("bus", s.bus);
    f("ignoreListenerPause", s.ignoreListenerPause);
    f("mute", s.mute);
    f("removeObjectWhenDone", s.removeObjectWhenDone);
}

const std::vector<AudioSource*>& AudioSource::EnabledSources() { return EnabledList(); }

// The list holds raw pointers, so a source must leave it even when it is destroyed without having
// been disabled.
AudioSource::~AudioSource() { std::erase(EnabledList(), this); }

// ---------------- clip ----------------

const AudioClip* AudioSource::Clip() {
    // Looks the name up only when the public field has changed since last time. A failed lookup is
    // remembered too: nullptr stays the answer until the name changes.
    if (clip != resolvedName_) {
        resolvedName_ = clip;
        resolvedClip_ = clip.empty() ? nullptr : AudioClips::Get(clip);
    }
    return resolvedClip_;
}

void AudioSource::SetClip(const AudioClip* c) {
    clip = c ? c->name : std::string();
    // Marking the name as resolved makes Clip() return this very clip instead of asking AudioClips
    // for one of the same name.
    resolvedName_ = clip;
    resolvedClip_ = c;
}

// ---------------- control ----------------

AudioSource::Instance AudioSource::Start(const AudioClip* c, float volumeScale, bool isMain) {
    Instance i;
    i.clip = c;
    // A NaN or infinite scale becomes 0, so a bad value is silent and never reaches the voice
    // ranking.
    i.volumeScale = Finite(volumeScale, 0);
    i.id = gNextInstanceId++;
    i.isMain = isMain;
    World* w = Owner().GetWorld();
    i.startFrame = w ? w->time.frameCount : 0;
    return i;
}

bool AudioSource::Active() const { return main_.clip != nullptr || !oneShots_.empty(); }

void AudioSource::Play() {
    hasPlayed_ = true;  // even a clip that cannot play counts: a self-removing source must not linger
    paused_ = false;
    const AudioClip* c = Clip();
    if (!c || c->Frames() == 0) {
        main_ = Instance{};
        return;
    }
    main_ = Start(c, 1, true);
}

// hasPlayed_ stays set, so stopping a source with removeObjectWhenDone leads to its object being
// destroyed after the frame.
void AudioSource::Stop() {
    ClearPlayback();
    paused_ = false;
}

void AudioSource::ClearPlayback() {
    main_ = Instance{};
    oneShots_.clear();
}

void AudioSource::Pause() {
    // Pausing an idle source does nothing; otherwise the flag would hold back a one-shot played
    // later, since PlayOneShot does not clear it.
    if (Active()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::IsHeldByListener() const { return Listener::IsPaused() && !ignoreListenerPause; }

bool AudioSource::IsPlaying() const { return Active() && !paused_ && !IsHeldByListener(); }

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    hasPlayed_ = true;
    if (!oneShot || oneShot->Frames() == 0) return;
    oneShots_.push_back(Start(oneShot, volumeScale, false));
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    PlayOneShot(AudioClips::Get(clipName), volumeScale);
}

double AudioSource::PlaybackSeconds() const { return main_.clip ? main_.seconds : 0.0; }

void AudioSource::SetPlaybackSeconds(double seconds) {
    if (!main_.clip || !std::isfinite(seconds)) return;
    double length = main_.clip->LengthSeconds();
    // A seek to the very end is allowed: the next Advance then finishes the clip, or wraps it when
    // looping.
    main_.seconds = std::clamp(seconds, 0.0, length);
    main_.id = gNextInstanceId++;  // a jump: the voice restarts from the new place
}

// ---------------- the clock ----------------

float AudioSource::EffectivePitch() const { return std::clamp(Finite(pitch, 1), 0.05f, 4.0f); }

// Moves the main clip and the one-shots by real time multiplied by pitch; a paused or held source
// keeps its place. The lambda returns false for an instance that has ended, and its caller drops
// it.
void AudioSource::Advance(double realSeconds) {
    if (paused_ || IsHeldByListener()) return;
    World* w = Owner().GetWorld();
    long long frame = w ? w->time.frameCount : 0;
    double step = realSeconds * EffectivePitch();
    auto run = [&](Instance& i, bool looping) {
        if (i.startFrame == frame) return true;  // started this frame: its clock runs from the next
        double length = i.clip->LengthSeconds();
        i.seconds += step;
        if (i.seconds < length) return true;
        if (!looping) return false;
        // Keeps the overshoot so a loop stays in time: a 3 s clip at 2.8 s that moves on by 1 s
        // reaches 3.8 s and continues at 0.8 s, not at 0.
        i.seconds = std::fmod(i.seconds, length);
        return true;
    };
    if (main_.clip && !run(main_, loop)) main_ = Instance{};
    std::erase_if(oneShots_, [&](Instance& i) { return !run(i, false); });
}

void AudioSource::OnAfterFrame() {
    Advance(Time().unscaledDeltaTime);
    // Needs hasPlayed_, since a source that has not been asked to play is also inactive and would
    // be removed at once. removeRequested_ keeps Destroy to a single request.
    if (removeObjectWhenDone && hasPlayed_ && !Active() && !removeRequested_) {
        removeRequested_ = true;
        GetWorld().Destroy(&Owner());
    }
}

// ---------------- lifecycle ----------------

void AudioSource::OnEnabled() {
    // Erasing first prevents a double entry, which would make the AudioSystem request voices for
    // this source twice.
    std::erase(EnabledList(), this);
    EnabledList().push_back(this);
    // The first enable leaves playing to OnStart; from then on each enable starts the clip again
    // from the beginning.
    if (startedOnce_ && playOnAwake) Play();
}

void AudioSource::OnStart() {
    startedOnce_ = true;
    // A sound begun before the start is left running, not restarted. An empty name must not reach
    // Play, which would set hasPlayed_ and let removeObjectWhenDone destroy the object.
    if (playOnAwake && !Active() && !clip.empty()) Play();
}

void AudioSource::OnDisabled() {
    std::erase(EnabledList(), this);
    ClearPlayback();
    paused_ = false;
    hasPlayed_ = false;  // switched off, not finished: nothing to remove
}

// ---------------- loudness ----------------

float AudioSource::DistanceGain(Rolloff rolloff, float distance, float minDistance, float maxDistance) {
    float lo = std::max(Finite(minDistance, 1), 0.01f);
    // Holding the far end at least 0.01 beyond the near one keeps both formulas below from
    // dividing by zero, even when the two distances are equal or swapped.
    float hi = std::max(Finite(maxDistance, 50), lo + 0.01f);
    if (!(distance > lo)) return 1;  // also NaN
    if (distance >= hi) return 0;
    if (rolloff == Rolloff::Linear) return 1 - (distance - lo) / (hi - lo);
    // The usual lo/d curve, shifted and scaled so it still reaches exactly 0 at the far end rather
    // than cutting off with a jump.
    float floor = lo / hi;
    // With distances 1 and 50, a sound at 2 m has floor 0.02 and gain (0.5 - 0.02) / 0.98, about
    // 0.49; the linear curve gives about 0.98 there.
    return (lo / distance - floor) / (1 - floor);
}

float AudioSource::Audibility(Vector3 listenerPosition) const {
    if (mute) return 0;
    float v = std::clamp(Finite(volume, 0), 0.0f, 1.0f) * AudioMix::Level(bus) * Listener::Volume();
    float blend = std::clamp(Finite(spatialBlend, 0), 0.0f, 1.0f);
    if (blend <= 0) return v;
    float d = Vector3::Distance(GetTransform().Position(), listenerPosition);
    float falloff = DistanceGain(rolloff, d, minDistance, maxDistance);
    // Only the 3D share fades with distance. At v 0.8, blend 0.5 and falloff 0.25 the result is
    // 0.8 * (0.5 + 0.125) = 0.5, so a half-blended source is still heard beyond maxDistance.
    return v * ((1 - blend) + blend * falloff);
}

// ---------------- fire and forget ----------------

namespace {
AudioSource* OneShotObject(World& world, SceneObject* parent, std::string_view clipName, float volume) {
    const AudioClip* c = AudioClips::Get(clipName);
    // Checked before the object is created, so an unknown name leaves no empty object in the
    // world.
    if (!c) return nullptr;
    SceneObject* o = world.CreateObject("OneShot " + std::string(clipName), parent);
    auto* s = o->AddComponent<AudioSource>();
    // Otherwise switching the object off and on again would repeat the sound.
    s->playOnAwake = false;
    s->SetClip(c);
    s->volume = volume;
    s->spatialBlend = 1;
    s->removeObjectWhenDone = true;
    s->Play();
    return s;
}
}  // namespace

AudioSource* AudioSource::PlayOneShotOn(SceneObject& parent, std::string_view clipName, float volume) {
    World* world = parent.GetWorld();
    if (!world) return nullptr;  // a template: nothing plays
    return OneShotObject(*world, &parent, clipName, volume);
}

AudioSource* AudioSource::PlayClipAtPoint(World& world, std::string_view clipName, Vector3 position, float volume) {
    AudioSource* s = OneShotObject(world, nullptr, clipName, volume);
    // Moving the object after Play is soon enough: Play starts no voice, and the position is read
    // only when the AudioSystem works out loudness and direction.
    if (s) s->GetTransform().SetPosition(position);
    return s;
}

}  // namespace kora

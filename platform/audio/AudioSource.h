#pragma once
// A sound played from a scene object. It keeps its own playback clock (real seconds times pitch), so
// it behaves the same with or without a sound card: the AudioSystem only mirrors it onto a voice.
//
// Scene files set the fields below, e.g.
//   { "type": "AudioSource", "clip": "EngineHum", "loop": true, "spatialBlend": 1, "maxDistance": 40,
//     "bus": "engine" }

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMix.h"
#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora {

class AudioClip;

class AudioSource : public Component {
public:
    enum class Rolloff { Linear, Inverse };

    std::string clip;                    // clip name in AudioClips ("" = none)
    float volume = 1;                    // 0..1
    float pitch = 1;                     // playback rate 0.05..4: 2 is an octave up and lasts half as long
    bool loop = false;
    bool playOnAwake = true;             // plays when the component starts and whenever it is re-enabled
    float spatialBlend = 0;              // 0 = 2D (no position), 1 = fully 3D
    float minDistance = 1;               // metres: full volume within this distance
    float maxDistance = 50;              // metres: silent from here on
    Rolloff rolloff = Rolloff::Inverse;  // how volume falls between min and max distance
    int priority = 128;                  // 0 most important .. 256 least, when voices run short
    AudioBus bus = AudioBus::Effects;    // which level of the mix it plays at (AudioMix)
    bool ignoreListenerPause = false;    // keeps playing while Listener::SetPaused(true) (menu sounds)
    bool mute = false;                   // silent, yet time still runs
    bool removeObjectWhenDone = false;   // destroys this object once its sound has finished

    static void Fields(FieldVisitor& f, AudioSource& s);

    ~AudioSource() override;

    // Starts the clip from the beginning (restarting it if playing). An unknown clip logs once and
    // plays nothing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Sounding now: something started and not finished, not paused, not held by the listener pause.
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // Held silent by the listener pause.
    bool IsHeldByListener() const;

    // Plays a clip once over whatever else this source plays, at volume * volumeScale. One-shots
    // never loop and do not change the clip or its position.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    void PlayOneShot(std::string_view clipName, float volumeScale = 1);

    // Position within the clip in clip seconds (0..length), whether playing or paused.
    double PlaybackSeconds() const;
    void SetPlaybackSeconds(double seconds);

    // The clip the name resolves to (nullptr when none); SetClip also sets the name.
    const AudioClip* Clip();
    void SetClip(const AudioClip* c);

    // Fire-and-forget: a child object of `parent` playing the clip once in 3D, removed when it ends.
    // Returns its source (to adjust pitch and so on), or nullptr for an unknown clip.
    static AudioSource* PlayOneShotOn(SceneObject& parent, std::string_view clipName, float volume = 1);
    // The same at a fixed point, as a root object: for sounds that outlive what made them.
    static AudioSource* PlayClipAtPoint(World& world, std::string_view clipName, Vector3 position, float volume = 1);

    // Gain from distance alone: 1 within minDistance, 0 from maxDistance on.
    static float DistanceGain(Rolloff rolloff, float distance, float minDistance, float maxDistance);

    // ---- for the AudioSystem ----
    struct Instance {
        const AudioClip* clip = nullptr;
        double seconds = 0;       // position in clip seconds
        float volumeScale = 1;
        uint64_t id = 0;          // unique per start, so a restart is a new voice
        long long startFrame = 0; // the frame it started in: its clock runs from the next one
        bool isMain = false;      // the source's clip (follows `loop`) rather than a one-shot
    };
    const Instance* MainInstance() const { return main_.clip ? &main_ : nullptr; }
    const std::vector<Instance>& OneShots() const { return oneShots_; }
    // volume * bus level * listener volume * distance falloff blended by spatialBlend; 0 when muted.
    float Audibility(Vector3 listenerPosition) const;
    float EffectivePitch() const;
    bool EffectiveLoop() const { return loop; }
    static const std::vector<AudioSource*>& EnabledSources();

    void OnEnabled() override;
    void OnStart() override;
    void OnDisabled() override;
    void OnAfterFrame() override;

private:
    Instance Start(const AudioClip* c, float volumeScale, bool isMain);
    void Advance(double realSeconds);
    bool Active() const;
    void ClearPlayback();

    Instance main_;
    std::vector<Instance> oneShots_;
    bool paused_ = false;
    bool hasPlayed_ = false;        // something was asked to play since the last enable
    bool removeRequested_ = false;
    bool startedOnce_ = false;     // OnStart has run: later enables replay playOnAwake
    std::string resolvedName_;
    const AudioClip* resolvedClip_ = nullptr;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::AudioSource::Rolloff, "linear", "inverse");
KORA_ENUM_NAMES(kora::AudioBus, "effects", "music", "engine", "traffic", "feedback", "interface");

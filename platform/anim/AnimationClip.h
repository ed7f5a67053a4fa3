#pragma once
// A named set of curves played together. Its length is the time of its last key, over all curves.
// Clips are declared as records on the component that plays them ("clips": [ CLIP ]) or in
// content/animations/NAME.json (see AnimationLibrary).
//
// CLIP: { "name": "SlideIn", "curves": [ CURVE, ... ] }   (CURVE: see AnimationCurve.h)

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"

namespace kora {

struct AnimationClip {
    // How playback continues past the end of the clip.
    enum class WrapMode {
        Once,          // stops on the last key (which stays applied); IsPlaying turns false
        Loop,          // starts over from the first key
        PingPong,      // plays backwards to the start, then forwards again
        ClampForever,  // holds the last key and keeps playing
    };

    std::string name;
    std::vector<AnimationCurve> curves;

    float Length() const;  // seconds; 0 without keys

    // A shared, immutable copy ready to play: keys sorted by time (equal times keep their order,
    // so two keys at one time make a step).
    static std::shared_ptr<const AnimationClip> Prepare(AnimationClip clip);

    static void Fields(FieldVisitor& f, AnimationClip& c);
};

}  // namespace kora

KORA_ENUM_NAMES(kora::AnimationClip::WrapMode, "once", "loop", "pingPong", "clampForever");

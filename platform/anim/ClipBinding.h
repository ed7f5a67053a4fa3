#pragma once
// A clip's curves resolved against one animated object: for each curve, the component it drives and
// how its keys map onto the field. Resolved once when a clip starts, applied every frame after.
// Curves whose object, component or field is missing are skipped (and described by Bind).

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Component;
class SceneObject;
class Transform;

class ClipBinding {
public:
    // Resolves `clip` against `root`; returns a description of each curve that cannot be applied.
    std::vector<std::string> Bind(SceneObject& root, std::shared_ptr<const AnimationClip> clip);
    // Writes every bound curve's value at `timeSeconds` (already wrapped into the clip).
    void Apply(float timeSeconds);
    void Clear();
    const AnimationClip* Clip() const { return clip_.get(); }

private:
    enum class Target { Position, Scale, Euler, Number, Vector, Colour };
    struct Track {
        const AnimationCurve* curve;
        Handle<Component> component;
        Target target;
        int channel;        // -1 for the whole value, else 0..3 (x y z, or r g b a)
        std::string field;  // without the channel suffix
        int euler = -1;     // index into eulers_ for Target::Euler
    };
    // One transform's Euler angles, kept across frames so channels of the same rotation animate
    // together and never read back an ambiguous decomposition.
    struct EulerState {
        Handle<Transform> transform;
        Vector3 degrees;
    };

    std::shared_ptr<const AnimationClip> clip_;
    std::vector<Track> tracks_;
    std::vector<EulerState> eulers_;
};

}  // namespace kora

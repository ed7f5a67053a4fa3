#pragma once
// One animated property of a clip: which object and component it drives, which field, and the keys.
// Keys are interpolated linearly, each segment shaped by the curve's ease. Before the first key the
// curve holds the first value, after the last key the last value.
//
// In files: { "path": "Bar/Fill", "component": "Image", "property": "color.a", "ease": "easeOut",
//             "keys": [ { "time": 0, "value": 0 }, { "time": 0.3, "value": 1 } ] }
// Which key member is read follows the target field: "value" for numbers, bools and single channels
// (".x" ".y" ".z" of a vector, ".r" ".g" ".b" ".a" of a colour), "vector" for vectors and rotations
// (Euler degrees), "color" for colours.

#include <string>
#include <vector>

#include "platform/anim/Ease.h"
#include "platform/core/Math.h"

namespace kora {

struct AnimationKey {
    float time = 0;   // seconds from the start of the clip
    float value = 0;  // number properties and single channels
    Vector3 vector;   // vector properties; Euler degrees for rotations
    Color color;      // colour properties

    static void Fields(FieldVisitor& f, AnimationKey& k);
};

struct AnimationCurve {
    std::string path;                    // child of the animated object ("a/b"); "" = the object itself
    std::string component = "Transform";  // component type name on that object
    std::string property;                // field name, optionally with a channel suffix (".a")
    Ease::Kind ease = Ease::Kind::Linear;  // shape of every segment between two keys
    std::vector<AnimationKey> keys;      // sorted by time once the clip is prepared

    float Length() const;  // time of the latest key, sorted or not; 0 without keys
    float SampleValue(float timeSeconds) const;
    Vector3 SampleVector(float timeSeconds) const;
    Color SampleColor(float timeSeconds) const;

    static void Fields(FieldVisitor& f, AnimationCurve& c);

private:
    // The keys around `timeSeconds` and the eased fraction between them; false without keys.
    bool Segment(float timeSeconds, size_t& first, size_t& second, float& fraction) const;
};

}  // namespace kora

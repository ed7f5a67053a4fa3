#pragma once
// Skid marks and tyre smoke under a car's rear wheels while the handbrake is held at speed. Sits on
// the car beside its VehicleController. The marks are laid into a world-space particle system with
// ground facing (flat dark quads with a long life, one every markSpacing metres), the smoke into
// another; both come from the systems' fixed pools, so a long slide allocates nothing.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class ParticleSystem;
class VehicleController;
class WheelCollider;

class SkidMarks final : public Component {
public:
    Handle<ParticleSystem> marks;  // world space, ground facing; none: no marks
    Handle<ParticleSystem> smoke;  // world space; none: no smoke
    float minimumSpeedKmh = 12;    // slower slides leave nothing
    float handbrakeAt = 0.5f;      // handbrake input from which the rear wheels lock
    float markSpacing = 0.2f;      // metres of road between two marks of one wheel
    float smokePerSecond = 14;     // puffs per wheel per second
    float smokeRise = 0.9f;        // m/s upward speed of a new puff
    bool skidding = false;         // state: laying marks this frame

    static void Fields(FieldVisitor& f, SkidMarks& c);

    // Whether a car with this handbrake input and speed slides on locked rear wheels.
    bool Skids(float handbrake, float speedKmh) const;

    void OnFrame() override;

private:
    struct Track {
        bool laying = false;  // the last frame left a mark here
        Vector3 last;         // where the last mark lies
    };
    void LayMarks(Track& track, Vector3 contact, Vector3 along);
    std::array<Track, 2> tracks_{};  // rear left, rear right
    std::array<Handle<WheelCollider>, 2> rear_{};  // found once, so a slide never allocates
    float smokeCarry_ = 0;
};

}  // namespace kora

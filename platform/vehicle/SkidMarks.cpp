/*
 * Lays marks and tyre smoke behind two wheels of a car sliding on its handbrake. Each frame
 * OnFrame tests the VehicleController's input and speed, looks up the wheels once, and hands each
 * grounded contact point to LayMarks, which spaces marks along the line from that wheel's last
 * one. A Track per wheel carries that position between frames, and a frame without a slide ends
 * both tracks.
 */
#include "platform/vehicle/SkidMarks.h"

#include <algorithm>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(SkidMarks);

namespace {
constexpr float kLiftMetres = 0.02f;  // above the road, so the mark never fights it for depth
constexpr int kMaxMarksPerFrame = 12; // a hitch leaves a gap instead of a burst
constexpr float kOrientSpeed = 1e-3f; // m/s: gives a mark its direction without moving it
}  // namespace

void SkidMarks::Fields(FieldVisitor& f, SkidMarks& c) {
    f("marks", c.marks);
    f("smoke", c.smoke);
    f("minimumSpeedKmh", c.minimumSpeedKmh);
    f("handbrakeAt", c.handbrakeAt);
    f("markSpacing", c.markSpacing);
    f("smokePerSecond", c.smokePerSecond);
    f("smokeRise", c.smokeRise);
    f("skidding", c.skidding);
}

bool SkidMarks::Skids(float handbrake, float speedKmh) const {
    return handbrake >= handbrakeAt && speedKmh >= minimumSpeedKmh;
}

void SkidMarks::LayMarks(Track& track, Vector3 contact, Vector3 along) {
    ParticleSystem* system = marks.Get();
    if (!system) return;
    if (!track.laying) {
        system->EmitAt(contact, along * kOrientSpeed);
        track.last = contact;
        track.laying = true;
        return;
    }
    const float spacing = std::max(markSpacing, 0.02f);
    Vector3 step = contact - track.last;
    float length = step.Magnitude();
    // Counts whole spacings since the last mark: at 0.2 m, a step of 0.5 m puts marks at 0.2 and
    // 0.4 m, and the remaining 0.1 m carries over to the next frame.
    int count = std::min(static_cast<int>(length / spacing), kMaxMarksPerFrame);
    // Also catches a zero step, before the division by length.
    if (count == 0) return;
    Vector3 dir = step / length;
    for (int i = 1; i <= count; ++i) system->EmitAt(track.last + dir * (spacing * static_cast<float>(i)), dir * kOrientSpeed);
    // Past the cap the track jumps to the wheel; otherwise the backlog would spill into later
    // frames.
    track.last = length / spacing > kMaxMarksPerFrame ? contact : track.last + dir * (spacing * static_cast<float>(count));
}

void SkidMarks::OnFrame() {
    auto* car = Owner().GetComponent<VehicleController>();
    const float dt = Time().deltaTime;
    // Without control the controller applies the handbrake by itself, so it counts as zero here
    // and a parked car leaves no marks.
    skidding = car && dt > 0 && Skids(car->canControl ? car->handbrakeInput : 0.0f, car->speedKmh);
    if (skidding && (!rear_[0] || !rear_[1])) {
        std::vector<WheelCollider*> wheels = car->Wheels();
        if (wheels.size() >= 4) rear_ = {wheels[2], wheels[3]};
    }
    if (!rear_[0] || !rear_[1]) skidding = false;
    if (!skidding) {
        for (Track& t : tracks_) t.laying = false;
        smokeCarry_ = 0;
        return;
    }

    RigidBody* body = car->Body();
    Vector3 velocity = body ? body->Velocity() : Vector3{};
    Vector3 along = velocity.SqrMagnitude() > 1e-6f ? velocity.Normalized() : GetTransform().Forward();
    smokeCarry_ += std::max(smokePerSecond, 0.0f) * dt;
    const int puffs = std::min(static_cast<int>(smokeCarry_), 8);
    // Removes the puffs above the cap of 8 as well, so a long frame causes no later burst.
    smokeCarry_ -= static_cast<float>(static_cast<int>(smokeCarry_));
    for (size_t i = 0; i < tracks_.size(); ++i) {
        WheelHit hit;
        if (!rear_[i]->GetGroundHit(hit)) {
            // Ends the track, so landing does not draw marks across the jump.
            tracks_[i].laying = false;
            continue;
        }
        Vector3 contact = hit.point + hit.normal * kLiftMetres;
        LayMarks(tracks_[i], contact, along);
        if (ParticleSystem* puff = smoke.Get())
            for (int p = 0; p < puffs; ++p) puff->EmitAt(contact + Vector3::Up() * 0.15f, Vector3::Up() * smokeRise - velocity * 0.1f);
    }
}

}  // namespace kora

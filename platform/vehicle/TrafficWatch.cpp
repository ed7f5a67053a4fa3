/*
 * Builds a list of the cars inside a box, each with its bounds, velocity, turn signal and brake
 * state. Look first drops stale memories, then merges the overlapping colliders into one entry per
 * object and reads that object's lamps through Remember. The lamp handles and the times each side
 * was last lit persist between calls, which bridges the dark half of a blink, while the car list
 * is rebuilt on every call.
 */
#include "platform/vehicle/TrafficWatch.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora {

namespace {
constexpr float kForgetSeconds = 5;  // a car out of sight this long is looked up afresh
bool Lit(const VehicleLight& light) { return light.IsOn() && light.intensity > 0.5f && light.IsActiveAndEnabled(); }
}  // namespace

// Searches the lamps once, at first sight, so a lamp added later goes unseen until the car is
// forgotten. The returned reference lasts until the next car is added, because growing the vector
// can move its elements.
TrafficWatch::Memory& TrafficWatch::Remember(SceneObject& car, float now) {
    for (Memory& m : memory_)
        if (m.object.Get() == &car) {
            m.seenAt = now;
            return m;
        }
    Memory m;
    m.object = &car;
    m.seenAt = now;
    for (VehicleLight* light : car.GetComponentsInChildren<VehicleLight>(true)) {
        using T = VehicleLight::LightType;
        if (light->lightType == T::IndicatorLeft || light->lightType == T::IndicatorRight)
            m.indicators.emplace_back(light);
        else if (light->lightType == T::BrakeLight)
            m.brakeLights.emplace_back(light);
    }
    memory_.push_back(std::move(m));
    return memory_.back();
}

void TrafficWatch::Look(const Bounds& area, unsigned layerMask, const RigidBody* own, float now) {
    std::erase_if(memory_, [&](const Memory& m) { return !m.object || now - m.seenAt > kForgetSeconds; });
    cars_.clear();
    for (Collider* c : Physics::OverlapBox(area.center, area.extents, Quaternion::Identity(), layerMask)) {
        RigidBody* body = c->AttachedRigidBody();
        // The null test on own matters: without it, a null own would match every collider that has
        // no body.
        if (c->isTrigger || (own && body == own)) continue;
        SceneObject* object = body ? &body->Owner() : &c->Owner();
        auto same = std::find_if(cars_.begin(), cars_.end(), [&](const Car& k) { return k.object == object; });
        if (same != cars_.end()) {
            same->bounds.Encapsulate(c->WorldBounds());
            continue;
        }
        Car car;
        car.object = object;
        car.bounds = c->WorldBounds();
        if (body) car.velocity = body->Velocity();
        Memory& m = Remember(*object, now);
        const Transform& frame = object->GetTransform();
        for (const Handle<VehicleLight>& h : m.indicators)
            if (const VehicleLight* light = h.Get(); light && Lit(*light))
                (frame.InverseTransformPoint(light->GetTransform().Position()).x < 0 ? m.leftLitAt : m.rightLitAt) = now;
        // A side last lit at 10.0 s still signals at 11.0 s and has stopped by 11.3 s. Both sides
        // inside that window read as hazard lights.
        const bool left = now - m.leftLitAt < kSignalMemorySeconds;
        const bool right = now - m.rightLitAt < kSignalMemorySeconds;
        car.signal = left && right ? Signal::Hazard : left ? Signal::Left : right ? Signal::Right : Signal::None;
        // Brake lamps do not blink, so they need no memory: one lamp above the threshold is
        // enough.
        for (const Handle<VehicleLight>& h : m.brakeLights)
            if (const VehicleLight* light = h.Get(); light && light->IsOn() && light->intensity > kBrakeLitIntensity)
                car.braking = true;
        cars_.push_back(car);
    }
}

}  // namespace kora

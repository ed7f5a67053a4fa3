/*
 * Builds the objects that traffic tests run on: a car template assembled by hand, a car spawned
 * from one, and a pool set on lanes. Templates are kept in the fixture's `templates` list, apart
 * from the world, so the references handed to pools and to Instantiate stay good as long as that
 * list keeps them. Pool only creates the pool and its lanes; the test adds its entries and then
 * calls CreateTraffic or raises the player spawn event.
 */
#pragma once
// The highway fixture plus traffic: car templates built like the shipped ones and a pool on lanes.

#include "HighwayFixture.h"
#include "highway/Kora_TrafficCarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora::test {

class TrafficFixture : public HighwayFixture {
protected:
    // A traffic car template like the shipped ones: a body box on a child, head, brake and signal
    // lights, two wheels; no trigger volume (the car builds it).
    SceneObject& TrafficCarTemplate(const std::string& name = "Traffic", float maximumSpeed = 20) {
        auto car = std::make_unique<SceneObject>(name);
        auto* rb = car->AddComponent<RigidBody>();
        rb->mass = 1000;
        rb->useGravity = false;
        auto body = std::make_unique<SceneObject>("Body");
        body->GetTransform().SetLocalPosition({0, 0.75f, 0});
        body->AddComponent<BoxCollider>()->size = {2, 1.5f, 4};
        car->AddChild(std::move(body));
        auto* controller = car->AddComponent<Kora_TrafficCarController>();
        controller->maximumSpeed = maximumSpeed;
        // The returned pointer stays good after the move, because AddChild is handed the
        // unique_ptr and the object it points to keeps its address.
        auto light = [&](const char* lightName, VehicleLight::LightType type, Vector3 at) {
            auto o = std::make_unique<SceneObject>(lightName);
            o->GetTransform().SetLocalPosition(at);
            auto* l = o->AddComponent<VehicleLight>();
            l->lightType = type;
            l->intensity = 0;
            car->AddChild(std::move(o));
            return l;
        };
        using T = VehicleLight::LightType;
        controller->headLights = {light("HeadL", T::Headlight, {-0.7f, 0.6f, 2}),
                                  light("HeadR", T::Headlight, {0.7f, 0.6f, 2})};
        controller->brakeLights = {light("BrakeL", T::BrakeLight, {-0.7f, 0.6f, -2}),
                                   light("BrakeR", T::BrakeLight, {0.7f, 0.6f, -2})};
        controller->signalLights = {light("SignalL", T::IndicatorLeft, {-0.8f, 0.6f, 1.9f}),
                                    light("SignalR", T::IndicatorRight, {0.8f, 0.6f, 1.9f})};
        for (const char* wheelName : {"WheelFL", "WheelFR"}) {
            auto w = std::make_unique<SceneObject>(wheelName);
            // Must come before the move below, which leaves `w` null; the transform itself stays
            // where it is.
            controller->wheelModels.emplace_back(&w->GetTransform());
            car->AddChild(std::move(w));
        }
        templates.push_back(std::move(car));
        return *templates.back();
    }

    // Builds a new template per call, since the speed is set on the template and reaches the car
    // through Instantiate.
    Kora_TrafficCarController& SpawnCar(Vector3 at, float maximumSpeed = 20) {
        SceneObject* car = world->Instantiate(TrafficCarTemplate("Traffic", maximumSpeed), at, Quaternion::Identity());
        return *car->GetComponent<Kora_TrafficCarController>();
    }

    // An empty list is allowed and gives a pool without lanes.
    Kora_TrafficPooling& Pool(std::initializer_list<float> laneXs = {-4, 0, 4}) {
        SceneObject* o = world->CreateObject("TrafficPool");
        auto* pool = o->AddComponent<Kora_TrafficPooling>();
        pool->lines = Lanes(laneXs);
        return *pool;
    }

};

}  // namespace kora::test

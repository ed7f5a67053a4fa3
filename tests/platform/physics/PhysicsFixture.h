#pragma once
// A world with physics installed, builders for boxes, and a component that records the physics
// callbacks it receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace kora::test {

// Records every physics callback as "Enter:Other" / "Stay:Other" / "Exit:Other" / "Hit:Other".
class CallbackRecorder final : public Component {
public:
    std::vector<std::string> events;
    std::vector<Collision> hits;  // copies of what OnCollisionEnter received

    void OnTriggerEnter(Collider& other) override { events.push_back("Enter:" + other.Owner().name); }
    void OnTriggerStay(Collider& other) override { events.push_back("Stay:" + other.Owner().name); }
    void OnTriggerExit(Collider& other) override { events.push_back("Exit:" + other.Owner().name); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("Hit:" + c.object->name);
        hits.push_back(c);
    }
    int Count(const std::string& e) const;
    // The events with consecutive "Stay" runs folded into one, for checking the order.
    std::vector<std::string> Folded() const;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest();
    ~PhysicsTest() override;

    // Runs n fixed steps (one per frame).
    void Steps(int n);
    SceneObject* StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer = 0);
    SceneObject* TriggerBox(const std::string& name, Vector3 position, Vector3 size, int layer = 0);
    // A dynamic box (kinematic when mass is 0).
    SceneObject* BodyBox(const std::string& name, Vector3 position, Vector3 size, float mass, int layer = 0);
    RigidBody& Body(SceneObject* o) { return *o->GetComponent<RigidBody>(); }

    ProjectSettings settings;
    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
    float step = 0.02f;
};

}  // namespace kora::test

/*
 * Builds a fresh world with physics for each test, fills it with boxes and advances it in fixed
 * steps. The box builders stack: triggers and bodies both start as a static box and then change
 * it. Recorders added to those objects collect callbacks while Steps runs, and the tests read them
 * afterwards.
 */
#include "PhysicsFixture.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora::test {

KORA_REGISTER_COMPONENT(CallbackRecorder);

int CallbackRecorder::Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
}

// Drops an event only if it is a "Stay" equal to the one just kept. A repeated "Enter" or "Exit"
// survives, so duplicates still show up in the order check.
std::vector<std::string> CallbackRecorder::Folded() const {
    std::vector<std::string> out;
    for (auto& e : events)
        if (out.empty() || out.back() != e || e.rfind("Stay:", 0) != 0) out.push_back(e);
    return out;
}

PhysicsTest::PhysicsTest() {
    world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
    physics = &PhysicsWorld::Install(*world);
}

PhysicsTest::~PhysicsTest() { world.reset(); }

void PhysicsTest::Steps(int n) {
    // One tick per step of 0.02 s, so 50 steps are one second.
    for (int i = 0; i < n; ++i) world->Tick(step);
}

SceneObject* PhysicsTest::StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer) {
    SceneObject* o = world->CreateObject(name);
    o->layer = layer;
    o->GetTransform().SetPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

SceneObject* PhysicsTest::TriggerBox(const std::string& name, Vector3 position, Vector3 size, int layer) {
    SceneObject* o = StaticBox(name, position, size, layer);
    o->GetComponent<BoxCollider>()->isTrigger = true;
    return o;
}

SceneObject* PhysicsTest::BodyBox(const std::string& name, Vector3 position, Vector3 size, float mass, int layer) {
    SceneObject* o = StaticBox(name, position, size, layer);
    auto* rb = o->AddComponent<RigidBody>();
    // Zero or a negative mass gives a kinematic body and leaves the mass at its default.
    if (mass > 0)
        rb->mass = mass;
    else
        rb->isKinematic = true;
    return o;
}

}  // namespace kora::test

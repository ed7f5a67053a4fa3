// Physics cost: one fixed step with N dynamic bodies (falling and piling on a road) plus N kinematic
// boxes driven along it (traffic), and ray casts per second against that scene.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

using namespace kora;

struct Scene {
    std::unique_ptr<World> world;
    std::vector<RigidBody*> traffic;

    explicit Scene(int n) {
        LogRecord::SetEcho(false);
        ProjectSettings settings;
        world = std::make_unique<World>(settings, "");
        PhysicsWorld::Install(*world);
        // A road of 40 segments, 10 x 50 m each.
        for (int i = 0; i < 40; ++i) {
            SceneObject* road = world->CreateObject("Road");
            road->GetTransform().SetPosition({0, -0.5f, i * 50.0f});
            road->AddComponent<BoxCollider>()->size = {20, 1, 50};
        }
        for (int i = 0; i < n; ++i) {
            float z = 20.0f + i * 12.0f;
            SceneObject* car = world->CreateObject("Car");
            car->GetTransform().SetPosition({-3.0f + (i % 3) * 3.0f, 1 + (i % 5) * 0.3f, z});
            car->AddComponent<BoxCollider>()->size = {1.8f, 1.2f, 4};
            car->AddComponent<RigidBody>()->mass = 1200;
            SceneObject* truck = world->CreateObject("Traffic");
            truck->GetTransform().SetPosition({6, 1, z});
            truck->AddComponent<BoxCollider>()->size = {2.2f, 2, 6};
            auto* rb = truck->AddComponent<RigidBody>();
            rb->isKinematic = true;
            traffic.push_back(rb);
        }
        world->Tick(0.02);
    }
    void Step() {
        for (RigidBody* rb : traffic) rb->MovePosition(rb->Position() + Vector3{0, 0, 0.4f});
        world->Tick(0.02);  // exactly one fixed step
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) scene.Step();  // let the pile settle into a steady state
    for (auto _ : state) scene.Step();
    state.counters["bodies"] = static_cast<double>(2 * state.range(0));
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 20; ++i) scene.Step();
    RaycastHit hit;
    int k = 0;
    for (auto _ : state) {
        // Down rays (wheels, ground probes) and long forward rays (AI sight lines), alternately.
        float z = static_cast<float>(k++ % 1900);
        bool found = k % 2 ? Physics::Raycast({0, 5, z}, {0, -1, 0}, hit, 10)
                           : Physics::Raycast({-3, 1.2f, z}, {0, 0, 1}, hit, 100);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(160);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Ray-cast wheels, before each step: one suspension ray per wheel from its top of travel, a
// spring-damper carrying the car's share of weight at targetPosition, and tyre grip solved as small
// velocity constraints (a few Gauss-Seidel passes) clamped to a friction ellipse, so stiff settings
// stay stable at a 0.02 s step and teleports (resets, pools) cannot make a spring explode.

#include <cstddef>
#include <utility>
#include <vector>

namespace kora {
class WheelCollider;
}

namespace kora::detail {

class PhysicsScene;
struct BodyRecord;

class WheelSolver {
public:
    explicit WheelSolver(PhysicsScene& scene) : scene_(scene) {}
    void Step(const std::vector<WheelCollider*>& wheels, float dt);

private:
    struct Contact;
    void StepCar(BodyRecord* body, WheelCollider* const* wheels, std::size_t count, float dt);

    PhysicsScene& scene_;
    std::vector<std::pair<BodyRecord*, WheelCollider*>> sorted_;
};

}  // namespace kora::detail

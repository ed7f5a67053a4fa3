#pragma once
// Watches a run for the figures the runner prints: the player's top speed and distance, and whether
// any body ever went non-finite. With --autopilot it also puts a driver bot on the player's car as
// soon as one appears (the gameplay handler spawns it in the first frame).

#include <vector>

#include "platform/core/World.h"

namespace kora {
class RigidBody;
}

namespace kora::app {

class RunWatcher final : public WorldSystem {
public:
    explicit RunWatcher(bool autopilot) : autopilot_(autopilot) {}
    void OnFrameEnd(World& world) override;

private:
    bool autopilot_;
    Handle<SceneObject> player_;
    Vector3 lastPosition_;
    double distance_ = 0;
    double maxSpeedKmh_ = 0;
    long long nonFinite_ = 0;
    std::vector<Handle<RigidBody>> bodies_;
};

}  // namespace kora::app

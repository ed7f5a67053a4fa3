#pragma once
// Watches a run for the figures the runner prints: the player's top speed and distance, and whether
// any body ever went non-finite. With --autopilot it also puts a driver bot on the player's car as
// soon as one appears (the gameplay handler spawns it in the first frame). On the highway it counts
// the traffic cars actually on the road each frame: the pool holds --traffic cars, but one whose new
// place overlaps another waits off the road.

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace kora {
class RigidBody;
}

namespace kora::app {

class RunWatcher final : public WorldSystem {
public:
    explicit RunWatcher(bool autopilot);
    void OnFrameEnd(World& world) override;

private:
    bool autopilot_;
    Handle<SceneObject> player_;
    Vector3 lastPosition_;
    double distance_ = 0;
    double maxSpeedKmh_ = 0;
    long long nonFinite_ = 0;
    long long frames_ = 0;
    long long activeTrafficFrames_ = 0;  // sum over frames of the active traffic cars
    std::vector<Handle<RigidBody>> bodies_;
    Handle<Component> arena_;  // the arena's handler: looked for once per scene (again when it went)
    bool arenaFound_ = false;
    std::string arenaSearchedIn_ = "\x01";  // the scene last searched
};

}  // namespace kora::app

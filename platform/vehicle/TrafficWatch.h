#pragma once
// What a driver sees of the traffic around its car, for the Autopilot: each car's box and velocity,
// and its lamps. Turn signals and hazard lights are read from the car's indicator VehicleLights
// (the side from where the lamp sits on the car), brake lights from its brake-light VehicleLights:
// whatever drives the lamps, the bot reads them the way a player reads them on the screen. A signal
// blinks, so a side counts as signalling from its first lit frame until a little over one blink
// period after it was last lit.

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace kora {

class RigidBody;
class SceneObject;
class VehicleLight;

class TrafficWatch {
public:
    static constexpr float kSignalMemorySeconds = 1.2f;  // a blink is lit 0.5 s of every second
    static constexpr float kBrakeLitIntensity = 0.65f;   // tail lamps glow dimmer than this

    enum class Signal { None, Left, Right, Hazard };

    struct Car {
        SceneObject* object = nullptr;  // the car (its rigid body's object); valid until the next Look
        Bounds bounds;              // world box of its solid colliders
        Vector3 velocity;           // m/s; zero for an obstacle without a rigid body
        Signal signal = Signal::None;
        bool braking = false;
    };

    // Looks at every solid collider on `layerMask` inside the world box `area`, except those of
    // `own`; `now` is the game time, which keeps the blink memory.
    void Look(const Bounds& area, unsigned layerMask, const RigidBody* own, float now);
    const std::vector<Car>& Cars() const { return cars_; }
    void Forget() { memory_.clear(), cars_.clear(); }

private:
    struct Memory {
        Handle<SceneObject> object;
        std::vector<Handle<VehicleLight>> indicators, brakeLights;
        float leftLitAt = -1e9f, rightLitAt = -1e9f, seenAt = 0;
    };
    Memory& Remember(SceneObject& car, float now);

    std::vector<Memory> memory_;
    std::vector<Car> cars_;
};

}  // namespace kora

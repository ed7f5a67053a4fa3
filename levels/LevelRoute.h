#pragma once
// The racing line of a level: points along the road from the start to past the finish, each with
// the speed to hold while heading for it. A level carries one on its content object; the headless
// autopilot follows the route of the active level (both level games use it). Points are world
// positions (their height is ignored).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

class LevelRoute final : public Component {
public:
    std::vector<Vector3> points;    // in driving order
    std::vector<float> speedsKmh;   // per point; a missing speed reads as defaultSpeedKmh
    float defaultSpeedKmh = 60;

    static void Fields(FieldVisitor& f, LevelRoute& c);

    float SpeedKmh(size_t index) const {
        return index < speedsKmh.size() ? speedsKmh[index] : defaultSpeedKmh;
    }
};

}  // namespace kora

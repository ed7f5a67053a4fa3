#pragma once

namespace kora {

// How a force or torque is applied.
enum class ForceMode {
    Force,           // N (or N·m) over the physics step: mass matters
    Acceleration,    // m/s² over the step: mass does not matter
    Impulse,         // N·s at once: mass matters
    VelocityChange,  // m/s at once: mass does not matter
};

}  // namespace kora

/*
 * Gathers bound keys, gamepad axes, touch flags and tilt once per physics step and writes them to
 * the car's controller as steering, pedal, handbrake and nitro inputs. Pedals are recomputed from
 * scratch each step, taking the strongest source, while steering lives in steer_ between steps so
 * that digital input can ramp. Touch flags are set from outside and stay down until they are
 * cleared. Target finds and remembers the car, and disabling the component releases whatever
 * inputs it wrote.
 */
#include "platform/vehicle/DrivingControls.h"

#include <array>
#include <cmath>
#include <map>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

// Before the drivers and the controllers: an autopilot on the same car overrides, and the controller
// uses the inputs in the same step.
KORA_REGISTER_COMPONENT_ORDER(DrivingControls, -50);

namespace {
// Must keep the order of the TouchButton enumerators: SetTouchButton uses the position of a name
// here as its index into touch_.
constexpr std::array<const char*, static_cast<size_t>(DrivingControls::TouchButton::Count)> kTouchNames = {
    "Left", "Right", "Gas", "Brake", "Nitro", "Handbrake"};
constexpr float kFindPlayerSeconds = 0.5f;  // how often to look again for a missing player car
}  // namespace

void DrivingControls::Fields(FieldVisitor& f, DrivingControls& c) {
    f("mode", c.mode);
    f("vehicle", c.vehicle);
    f("screenWidthPx", c.screenWidthPx);
    f("tiltFullLockG", c.tiltFullLockG);
    f("mouseFullLockFraction", c.mouseFullLockFraction);
    f("tiltDeadZone", c.tiltDeadZone);
    f("tiltNeutral", c.tiltNeutral);
    f("tiltSensitivity", c.tiltSensitivity);
    f("axisDeadZone", c.axisDeadZone);
    f("steerRisePerSecond", c.steerRisePerSecond);
    f("steerReturnPerSecond", c.steerReturnPerSecond);
}

const std::vector<std::string>& DrivingControls::DefaultBinding(std::string_view action) {
    // Static, so the references handed out stay valid after the call; std::less<> lets find take a
    // string_view without building a string.
    static const std::map<std::string, std::vector<std::string>, std::less<>> defaults = {
        {"Throttle", {"Up", "W", "axis:TriggerRight"}},
        {"Brake", {"Down", "S", "axis:TriggerLeft"}},
        {"SteerLeft", {"Left", "A", "axis:-LeftX"}},
        {"SteerRight", {"Right", "D", "axis:LeftX"}},
        {"Handbrake", {"Space"}},
        {"Nitro", {"LeftShift"}},
    };
    static const std::vector<std::string> none;
    auto it = defaults.find(action);
    return it == defaults.end() ? none : it->second;
}

const std::vector<std::string>& DrivingControls::Binding(std::string_view action) const {
    const auto& bindings = GetWorld().settings.inputBindings;
    auto it = bindings.find(std::string(action));
    return it == bindings.end() ? DefaultBinding(action) : it->second;
}

float DrivingControls::KeyValue(std::string_view action) const {
    const Input& input = GetWorld().input;
    for (const std::string& b : Binding(action))
        if (b.rfind("axis:", 0) != 0 && input.GetKey(b)) return 1;
    return 0;
}

float DrivingControls::AxisValue(std::string_view action) const {
    const Input& input = GetWorld().input;
    float best = 0;
    // The 0.95 cap keeps the divisor 1 - dead at 0.05 or more.
    float dead = Mathf::Clamp(axisDeadZone, 0.0f, 0.95f);
    for (const std::string& b : Binding(action)) {
        if (b.rfind("axis:", 0) != 0) continue;
        std::string_view name = std::string_view(b).substr(5);
        float sign = 1;
        if (!name.empty() && name.front() == '-') {
            sign = -1;
            name.remove_prefix(1);
        }
        float v = input.Axis(name) * sign;
        // Also drops the opposite side of the stick, so one push never feeds both steering
        // actions. With a dead zone of 0.12, LeftX at -0.56 gives "axis:-LeftX" 0.56, which
        // becomes 0.44 / 0.88 = 0.5, while "axis:LeftX" is skipped.
        if (!std::isfinite(v) || v <= dead) continue;
        best = std::max(best, Mathf::Clamp01((v - dead) / (1 - dead)));
    }
    return best;
}

float DrivingControls::ActionValue(std::string_view action) const {
    return std::max(KeyValue(action), AxisValue(action));
}

void DrivingControls::SetTouchButton(std::string_view name, bool down) {
    for (size_t i = 0; i < kTouchNames.size(); ++i)
        if (name == kTouchNames[i]) {
            touch_[i] = down;
            return;
        }
    Logf("DrivingControls: no touch button \"%.*s\" (Left, Right, Gas, Brake, Nitro, Handbrake)",
         static_cast<int>(name.size()), name.data());
}

void DrivingControls::ReleaseTouchButtons() {
    for (bool& b : touch_) b = false;
}

float DrivingControls::RawTilt() const {
    return RawTilt(GetWorld().input, screenWidthPx, tiltFullLockG, mouseFullLockFraction);
}

float DrivingControls::RawTilt(const Input& input, float screenWidthPx, float tiltFullLockG,
                               float mouseFullLockFraction) {
    float v = 0;
    if (input.HasAccelerometer()) {
        v = input.Acceleration().x / std::max(tiltFullLockG, 0.01f);
    } else {
        float half = std::max(screenWidthPx, 2.0f) * 0.5f;
        // At a width of 1280 and a fraction of 0.6, full lock is 384 px from the centre, so a
        // mouse at x = 832 gives 192 / 384 = 0.5.
        v = (input.MousePosition().x - half) / (half * std::max(mouseFullLockFraction, 0.01f));
    }
    return std::isfinite(v) ? Mathf::Clamp(v, -1.0f, 1.0f) : 0.0f;
}

float DrivingControls::ShapeTilt(float raw, float neutral, float deadZone, float sensitivity) {
    if (!std::isfinite(raw)) return 0;
    raw = Mathf::Clamp(raw, -1.0f, 1.0f);
    // A neutral at the very end of the range would leave nothing to steer with on that side.
    neutral = std::isfinite(neutral) ? Mathf::Clamp(neutral, -0.9f, 0.9f) : 0.0f;
    deadZone = std::isfinite(deadZone) ? Mathf::Clamp(deadZone, 0.0f, 0.9f) : 0.0f;
    sensitivity = std::isfinite(sensitivity) ? Mathf::Clamp(sensitivity, 0.0f, 10.0f) : 1.0f;
    const float offset = raw - neutral;
    // The travel left on this side of neutral, at least 0.1 after the clamp above. With neutral
    // 0.2, raw 0.6 is 0.4 / 0.8 = 0.5 of the right side, and raw -1 is 1.2 / 1.2, full left.
    const float side = offset >= 0 ? 1 - neutral : 1 + neutral;
    const float magnitude = std::fabs(offset) / side;
    if (magnitude <= deadZone) return 0;
    const float past = (magnitude - deadZone) / (1 - deadZone);
    return std::copysign(Mathf::Clamp01(past * sensitivity), offset);
}

float DrivingControls::TiltSteer() const {
    return ShapeTilt(RawTilt(), tiltNeutral, tiltDeadZone, tiltSensitivity);
}

VehicleController* DrivingControls::Target() {
    if (VehicleController* v = vehicle.Get()) return v;
    // The timer falls by one step per call and starts at 0, so the first search is immediate and a
    // failed one waits half a second. Calling this more than once a step shortens that wait.
    findTimer_ -= Time().deltaTime;
    if (findTimer_ > 0) return nullptr;
    findTimer_ = kFindPlayerSeconds;
    if (SceneObject* player = GetWorld().FindWithTag("Player")) {
        VehicleController* v = player->GetComponent<VehicleController>();
        if (!v) v = player->GetComponentInChildren<VehicleController>();
        vehicle = v;
        return v;
    }
    return nullptr;
}

void DrivingControls::OnPhysicsStep() {
    VehicleController* car = Target();
    if (!car) return;
    // Leaves before any input is written, since these controls run first and would otherwise mix
    // with the pilot's values.
    if (Autopilot* pilot = car->GetComponent<Autopilot>(); pilot && pilot->IsActiveAndEnabled()) return;
    const float dt = Time().deltaTime;
    auto touch = [&](TouchButton b) { return touch_[static_cast<int>(b)] ? 1.0f : 0.0f; };

    // Keys and buttons steer digitally and ramp; stick and tilt steer directly.
    float digital = KeyValue("SteerRight") - KeyValue("SteerLeft");
    // Only the steering buttons depend on the mode; the touch pedals, handbrake and nitro below
    // work in both.
    if (mode == 0) digital += touch(TouchButton::Right) - touch(TouchButton::Left);
    digital = Mathf::Clamp(digital, -1.0f, 1.0f);
    float analog = AxisValue("SteerRight") - AxisValue("SteerLeft");
    if (digital != 0) {
        // Moving further out uses the rise rate, anything else the return rate. From steer_ 0.5,
        // holding left (-1) first comes back at 8 per second, then past centre builds up at 5.
        bool outward = digital * steer_ >= 0 && std::fabs(digital) > std::fabs(steer_);
        float rate = outward ? steerRisePerSecond : steerReturnPerSecond;
        steer_ = Mathf::MoveTowards(steer_, digital, std::max(rate, 0.1f) * dt);
    } else if (analog != 0) {
        // Stored in steer_, so a key pressed next ramps from the stick's position, and in mode 0 a
        // released stick eases back to centre.
        steer_ = analog;
    } else if (mode == 1) {
        steer_ = TiltSteer();
    } else {
        steer_ = Mathf::MoveTowards(steer_, 0, std::max(steerReturnPerSecond, 0.1f) * dt);
    }

    car->steerInput = Mathf::Clamp(steer_, -1.0f, 1.0f);
    car->throttleInput = std::max(ActionValue("Throttle"), touch(TouchButton::Gas));
    car->brakeInput = std::max(ActionValue("Brake"), touch(TouchButton::Brake));
    car->handbrakeInput = std::max(ActionValue("Handbrake"), touch(TouchButton::Handbrake));
    car->useNitro = ActionValue("Nitro") > 0.5f || touch(TouchButton::Nitro) > 0;
    wroteInputs_ = true;
}

// A car whose controls go away must not keep its last throttle held.
void DrivingControls::OnDisabled() {
    VehicleController* car = vehicle.Get();
    // Until a step has written inputs there is nothing to release, and values set by another
    // driver stay.
    if (!car || !wroteInputs_) return;
    car->throttleInput = car->brakeInput = car->handbrakeInput = car->steerInput = 0;
    car->useNitro = false;
    wroteInputs_ = false;
    // Steering starts from the centre when the controls are enabled again.
    steer_ = 0;
}

}  // namespace kora

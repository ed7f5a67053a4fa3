#pragma once
// What the player does this frame: keys, pointer, touches, gamepad axes and device tilt. The window
// fills it at the start of every frame; the headless runner and scripted runs feed it directly.
// Key names: "Up", "Down", "Left", "Right", "A".."Z", "0".."9", "Space", "LeftShift", "Return",
// "Escape", "Backspace", "Tab", "F1".."F12".

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Input {
public:
    struct Touch {
        enum class Phase { Began, Moved, Stationary, Ended };
        int id = 0;
        Vector2 position;  // pixels, origin top-left
        Phase phase = Phase::Began;
    };

    bool GetKey(std::string_view name) const;      // held now
    bool GetKeyDown(std::string_view name) const;  // went down this frame
    bool GetKeyUp(std::string_view name) const;    // went up this frame
    bool AnyKeyDown() const { return !down_.empty(); }

    Vector2 MousePosition() const { return mouse_; }  // pixels, origin top-left
    bool GetMouseButton(int button) const;            // 0 left, 1 right, 2 middle
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    const std::vector<Touch>& Touches() const { return touches_; }

    // Gamepad axes by name ("LeftX", "LeftY", "TriggerLeft", "TriggerRight"), -1..1; 0 when absent.
    float Axis(std::string_view name) const;
    // Device acceleration in g; (0, 0, -1) lying flat. hasAccelerometer is false on desktop.
    Vector3 Acceleration() const { return acceleration_; }
    bool HasAccelerometer() const { return hasAccelerometer_; }

    // --- feeding (window, runner, scripts) ---
    void BeginFrame();  // forgets this frame's down/up edges
    void SetKey(std::string_view name, bool down);
    void SetMousePosition(Vector2 p) { mouse_ = p; }
    void SetMouseButton(int button, bool down);
    void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    void SetAxis(std::string_view name, float value);
    void SetAcceleration(Vector3 g, bool fromDevice) {
        acceleration_ = g;
        hasAccelerometer_ = fromDevice;
    }
    void ReleaseAll();

private:
    std::unordered_map<std::string, bool> held_;
    std::unordered_map<std::string, bool> down_, up_;
    std::unordered_map<std::string, float> axes_;
    Vector2 mouse_;
    bool buttons_[3] = {}, buttonsDown_[3] = {}, buttonsUp_[3] = {};
    std::vector<Touch> touches_;
    Vector3 acceleration_{0, 0, -1};
    bool hasAccelerometer_ = false;
};

}  // namespace kora

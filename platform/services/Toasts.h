#pragma once
// Short messages at the bottom of the screen that go away by themselves, as a phone shows them:
// a short toast stays 2 s, a long one 3.5 s (real time, so a paused game still shows them). One
// is shown at a time; later ones wait their turn. Each toast shown is also written to the
// ServiceRecord, so a headless run can be checked. LocalServicesOverlay draws the current one.
// Main thread only.

#include <string>
#include <string_view>

namespace kora {

class Toasts {
public:
    enum class Length { Short, Long };
    static constexpr float kShortSeconds = 2.0f;
    static constexpr float kLongSeconds = 3.5f;
    static constexpr size_t kMaxWaiting = 16;  // older waiting toasts beyond this are dropped

    static void Show(std::string_view message, Length length = Length::Short);
    // The toast on screen now; empty when none.
    static std::string Current();
    static float SecondsLeft();  // of the current toast
    // Moves the clock on by `realSeconds`: the current toast goes when its time is up.
    static void Advance(float realSeconds);
    static void Reset();
};

}  // namespace kora

#pragma once
// The phone (or desktop) the game runs on: screen size, keeping the screen awake, vibration,
// opening web and store addresses, quitting, and the clipboard. Static, process-wide state.
//
// Headless (the runner and tests) nothing reaches the system: addresses are logged instead of
// opened, vibration is absent, and the clipboard lives in memory.

#include <string>
#include <string_view>

struct SDL_Window;

namespace kora {

class Device {
public:
    static void SetHeadless(bool headless);
    static bool IsHeadless();

    // --- screen, in pixels: the attached window's drawable size, else the value set here ---
    static void AttachWindow(SDL_Window* window);  // nullptr detaches
    static void SetScreenSize(int width, int height);  // ignored unless both are positive
    static int ScreenWidth();
    static int ScreenHeight();

    // --- keeps the display from dimming or locking while true (driving with no touches) ---
    static void SetNeverSleep(bool neverSleep);
    static bool NeverSleep();

    // Rumbles the first haptic device or gamepad for `milliseconds` (1..5000) at `strength`
    // (0..1). With neither, logs "Vibrate: no haptic device" once.
    static void Vibrate(int milliseconds = 400, float strength = 0.75f);
    // A gamepad came or went: the next Vibrate looks for a rumble device again.
    static void RumbleDevicesChanged();
    // The display's dots per inch as the system reports it, else kFallbackDpi (headless, or none said).
    static float DisplayDpi();
    static constexpr float kFallbackDpi = 160;

    // --- addresses: only http://, https:// and the store's market:// are ever opened ---
    // Whether `address` may be opened: one of those schemes (any letter case) with something
    // after it, no spaces or control characters, at most kMaxAddressLength characters.
    static bool IsOpenableAddress(std::string_view address);
    // Opens an allowed address in the browser or store and returns true; refuses anything else
    // with a log line naming it. Headless, logs the address instead of opening it.
    static bool OpenAddress(std::string_view address);
    static constexpr size_t kMaxAddressLength = 2048;

    // --- quitting: the app loop polls QuitRequested and leaves after the current frame ---
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();

    // --- clipboard: the system's when a window is up, else an in-memory one ---
    static void SetClipboard(std::string_view text);
    static std::string GetClipboard();

    // Back to the start-up state (tests).
    static void Reset();
};

}  // namespace kora

/*
 * Keeps one process-wide record of the window, screen size, clipboard, rumble device and a few
 * flags, and answers callers from it or from SDL. The window, sizes, clipboard text and rumble
 * handles are touched under one mutex; the flags are atomics and are read without it. A
 * never-sleep setting made before video is up is only stored, and takes effect when a window
 * attaches. While headless, callers get stored values, fallbacks or a log line instead of an
 * effect on the system.
 */
#include "platform/services/Device.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/services/WebPage.h"

namespace kora {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kMaxVibrateMs = 5000;

struct State {
    // Not recursive: code that holds it must not call ScreenSize, DisplayDpi or any other function
    // here that locks it again.
    std::mutex mutex;
    std::atomic<bool> headless{false};
    std::atomic<bool> quit{false};
    std::atomic<bool> neverSleep{false};
    std::atomic<bool> noHapticLogged{false};
    SDL_Window* window = nullptr;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::string clipboard;
    bool hapticTried = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* pad = nullptr;
};

State& S() {
    // Built on first use, with thread-safe initialisation, so it is ready even for calls made
    // during static start-up.
    static State state;
    return state;
}

// An address as it may appear in a log line: shortened, control characters shown as '?'.
std::string Printable(std::string_view text) {
    std::string out(text.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (text.size() > 200) out += "...";
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

void ApplyNeverSleep() {
    if (S().headless || !SDL_WasInit(SDL_INIT_VIDEO)) return;  // applied when a window attaches
    if (S().neverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool VideoUp() { return !S().headless && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Opens the first haptic device, else the first gamepad, once. Caller holds the mutex.
void FindRumble(State& s) {
    if (s.hapticTried) return;
    // Set before the attempt, so a failed search is not repeated on every Vibrate;
    // RumbleDevicesChanged clears it to allow another.
    s.hapticTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumHaptics() && !s.haptic; ++i) {
        s.haptic = SDL_HapticOpen(i);
        // A device that opens but cannot play a simple rumble is closed again, and the loop goes
        // on to the next one.
        if (s.haptic && SDL_HapticRumbleInit(s.haptic) != 0) {
            SDL_HapticClose(s.haptic);
            s.haptic = nullptr;
        }
    }
    // The gamepad is only a fallback, so after a search at most one of `haptic` and `pad` is set.
    if (s.haptic) return;
    for (int i = 0; i < SDL_NumJoysticks() && !s.pad; ++i)
        if (SDL_IsGameController(i)) s.pad = SDL_GameControllerOpen(i);
}

}  // namespace

void Device::SetHeadless(bool headless) { S().headless = headless; }
bool Device::IsHeadless() { return S().headless; }

// ---------------- screen ----------------

void Device::AttachWindow(SDL_Window* window) {
    {
        std::lock_guard lock(S().mutex);
        S().window = window;
    }
    // Runs after the lock is released, as it needs only the atomic flags. Detaching has nothing to
    // apply.
    if (window) ApplyNeverSleep();
}

void Device::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    std::lock_guard lock(S().mutex);
    S().width = width;
    S().height = height;
}

namespace {
void ScreenSize(int& w, int& h) {
    std::lock_guard lock(S().mutex);
    // The stored size is the starting answer and is replaced only by a drawable size with both
    // sides positive: with 1280x720 stored, a 2560x1440 drawable gives 2560x1440, while 0x0 leaves
    // 1280x720.
    w = S().width;
    h = S().height;
    if (!S().window || S().headless) return;
    int pw = 0, ph = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(S().window, &pw, &ph);
#else
    SDL_GL_GetDrawableSize(S().window, &pw, &ph);
#endif
    if (pw > 0 && ph > 0) {
        w = pw;
        h = ph;
    }
}
}  // namespace

int Device::ScreenWidth() {
    int w = 0, h = 0;
    ScreenSize(w, h);
    return w;
}

int Device::ScreenHeight() {
    int w = 0, h = 0;
    ScreenSize(w, h);
    return h;
}

// ---------------- sleep, vibration ----------------

void Device::SetNeverSleep(bool neverSleep) {
    S().neverSleep = neverSleep;
    ApplyNeverSleep();
}

bool Device::NeverSleep() { return S().neverSleep; }

void Device::Vibrate(int milliseconds, float strength) {
    if (milliseconds <= 0) return;
    // Capped before the conversion to unsigned: 9000 becomes 5000. Zero and negative lengths have
    // already returned.
    Uint32 ms = static_cast<Uint32>(milliseconds > kMaxVibrateMs ? kMaxVibrateMs : milliseconds);
    if (!(strength >= 0)) strength = 0;  // NaN too
    if (strength > 1) strength = 1;
    State& s = S();
    if (!s.headless) {
        std::lock_guard lock(s.mutex);
        FindRumble(s);
        // Returns only if the rumble really started; a device that refuses falls through to the
        // log line below.
        if (s.haptic && SDL_HapticRumblePlay(s.haptic, strength, ms) == 0) return;
        // Low-frequency motor a little softer than the high one, as pads feel balanced that way.
        const auto low = static_cast<Uint16>(strength * 0.5f * 0xFFFF), high = static_cast<Uint16>(strength * 0xFFFF);
        if (s.pad && SDL_GameControllerRumble(s.pad, low, high, ms) == 0) return;
    }
    // exchange returns the old value, so only the first failure logs, even when two threads fail
    // together.
    if (!s.noHapticLogged.exchange(true)) Log("Vibrate: no haptic device");
}

void Device::RumbleDevicesChanged() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The handles are closed here but nothing is reopened; the next Vibrate searches again because
    // `hapticTried` is cleared.
    if (s.haptic) SDL_HapticClose(s.haptic);
    if (s.pad) SDL_GameControllerClose(s.pad);
    s.haptic = nullptr;
    s.pad = nullptr;
    s.hapticTried = false;
    s.noHapticLogged = false;  // a pad that leaves again is said again
}

float Device::DisplayDpi() {
    std::lock_guard lock(S().mutex);
    if (!S().window || S().headless) return kFallbackDpi;
    const int display = SDL_GetWindowDisplayIndex(S().window);
    float diagonal = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return kFallbackDpi;
    // Reports outside 50 to 2000 are treated as no answer: 96 is returned as it is, 0 becomes 160.
    return diagonal >= 50 && diagonal <= 2000 ? diagonal : kFallbackDpi;
}

// ---------------- addresses ----------------

bool Device::IsOpenableAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    for (char c : address) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and fail the `<=
        // 0x20` test; as unsigned they pass.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '\\') return false;  // spaces, controls: never in a real link
    }
    for (std::string_view scheme : {"http://", "https://", "market://"})
        if (StartsWithNoCase(address, scheme)) return address.size() > scheme.size() && address[scheme.size()] != '/';
    return false;
}

bool Device::OpenAddress(std::string_view address) {
    if (!IsOpenableAddress(address)) {
        // A refused address may hold control characters or be very long, hence Printable. The
        // later log lines use the address directly, since the check above has ruled both out.
        Log("OpenAddress: refused \"" + Printable(address) +
            "\" (only http://, https:// and market:// addresses are opened)");
        return false;
    }
    // A string_view need not end in a zero byte, and the calls below need C text.
    std::string url(address);
    if (S().headless) {
        Log("OpenAddress (headless, not opened): " + url);
        // An accepted address reports success here too, so callers take the same path as with a
        // real browser.
        return true;
    }
#ifdef __EMSCRIPTEN__
    if (!detail::OpenInNewTab(url)) {
        Log("OpenAddress: the browser did not open \"" + url + "\"");
        return false;
    }
    return true;
#endif
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log("OpenAddress: could not open \"" + url + "\": " + SDL_GetError());
        return false;
    }
    return true;
}

// ---------------- quitting ----------------

void Device::Quit() { S().quit = true; }
bool Device::QuitRequested() { return S().quit; }
void Device::ClearQuitRequest() { S().quit = false; }

// ---------------- clipboard ----------------

void Device::SetClipboard(std::string_view text) {
    std::lock_guard lock(S().mutex);
    // The full text is kept in memory even when the system gets a copy, because GetClipboard falls
    // back to it.
    S().clipboard = std::string(text);
    if (VideoUp()) {
        // With "ab", a zero byte and "cd", the system gets "ab" while the stored copy keeps all
        // five characters. With no zero byte, find gives npos and the whole text is passed.
        std::string visible(text.substr(0, text.find('\0')));  // the system's clipboard is C text
        if (SDL_SetClipboardText(visible.c_str()) != 0) Log(std::string("SetClipboard: ") + SDL_GetError());
    }
}

std::string Device::GetClipboard() {
    std::lock_guard lock(S().mutex);
    // The system's text comes first, since another program may have changed it after our last
    // SetClipboard.
    if (VideoUp() && SDL_HasClipboardText()) {
        if (char* text = SDL_GetClipboardText()) {
            std::string out(text);
            // SDL allocated this text, so SDL must free it, after the copy is made.
            SDL_free(text);
            return out;
        }
    }
    return S().clipboard;
}

// ---------------- tests ----------------

void Device::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.headless = false;
    s.quit = false;
    s.neverSleep = false;
    s.noHapticLogged = false;
    s.window = nullptr;
    s.width = kDefaultWidth;
    s.height = kDefaultHeight;
    s.clipboard.clear();
}

}  // namespace kora

#pragma once
// Opens web pages (the store page, the rate page) for the game, and nothing else: only http and
// https addresses that pass a strict check are opened, by starting the desktop's opener
// ("xdg-open") directly with the address as its one argument: no shell, nothing for a hostile
// address to break out of. Anything else is refused with a log line naming it.
//
// With no window up (headless runs and tests) nothing is launched: the address goes to the local
// record (ServiceRecord and Opened()) instead.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kora {

class AddressOpener {
public:
    static constexpr size_t kMaxLength = 2048;

    // Empty when `address` may be opened, else why not (for the log line). Allowed: "http://" or
    // "https://" (any letter case), a host of letters, digits, dots and dashes (or a bracketed
    // IPv6 address), an optional port, then only characters that may stand unescaped in an
    // address; no user name part, at most kMaxLength characters.
    static std::string Problem(std::string_view address);
    static bool IsAllowed(std::string_view address) { return Problem(address).empty(); }

    // Opens an allowed address and returns true; refuses anything else with
    // "AddressOpener: refused \"...\" (why)" and returns false. False too when the opener could
    // not be started (logged).
    static bool Open(std::string_view address);

    // Starts "xdg-open" (found on PATH) with `address` as its one argument, without a shell, and
    // reaps it off the main thread. No check of its own: Open checks first.
    static bool Launch(const std::string& address);

    // The addresses passed on (to the record or the opener) since the last Reset, oldest first.
    static std::vector<std::string> Opened();

    // Replaces how an allowed address is launched (tests); an empty function restores the default.
    using Launcher = std::function<bool(const std::string& address)>;
    static void SetLauncher(Launcher launcher);

    static void Reset();
};

}  // namespace kora

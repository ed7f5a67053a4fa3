/*
 * Checks a web address strictly and hands it to the desktop's opener, the browser page or a
 * replacement launcher. Open drives it: Problem judges the text, the address is recorded, and then
 * a launcher set by SetLauncher, the local record or Launch takes it, in that order of preference.
 * The record and the launcher sit in one state object behind a mutex, which Opened, SetLauncher
 * and Reset lock as well.
 */
#include "platform/services/AddressOpener.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceRecord.h"
#include "platform/services/WebPage.h"

extern char** environ;

namespace kora {
namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> opened;
    AddressOpener::Launcher launcher;
};

State& S() {
    static State state;
    return state;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters an address may carry unescaped after its host (unreserved, sub-delims, ":", "@",
// "/", "?", "#", "%" of an escape). Quotes, backslashes, angle brackets, braces, "|", "^" and "`"
// must be percent-escaped in a real address, so one that holds them is not one the game made.
bool IsAddressChar(char c) {
    if (IsAlnum(c)) return true;
    // strchr also matches the string's own terminator, so a zero character needs the separate
    // test.
    return std::strchr("-._~!$&()*+,;=:@/?#%", c) != nullptr && c != '\0';
}

std::string_view SchemeEnd(std::string_view address) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (address.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == scheme[i];
        }
        if (same) return address.substr(scheme.size());
    }
    return {};
}

// Splits the authority into host and port and returns why it is unacceptable, or an empty string.
// For "[::1]:80" the host checked is "::1" and the port view is ":80"; the colon stays on until
// the port check so that "host:" is caught as an empty port.
std::string HostProblem(std::string_view authority) {
    if (authority.empty()) return "no host";
    if (authority.find('@') != std::string_view::npos) return "a user name before the host";
    std::string_view host = authority, port;
    if (host.front() == '[') {
        size_t close = host.find(']');
        // A `close` of 1 means "[]", brackets with nothing between them.
        if (close == std::string_view::npos || close == 1) return "a broken IPv6 host";
        for (char c : host.substr(1, close - 1))
            if (!IsHex(c) && c != ':' && c != '.') return "a broken IPv6 host";
        port = host.substr(close + 1);
        if (!port.empty() && port.front() != ':') return "a broken IPv6 host";
    } else {
        size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (host.empty()) return "no host";
        if (host.front() == '-' || host.front() == '.') return "a host that starts with '-' or '.'";
        for (char c : host)
            if (!IsAlnum(c) && c != '-' && c != '.') return "a character that no host name has";
    }
    if (!port.empty()) {
        port.remove_prefix(1);  // the ':'
        // Five digits are enough for the highest port, 65535.
        if (port.empty() || port.size() > 5) return "a broken port";
        for (char c : port)
            if (c < '0' || c > '9') return "a broken port";
    }
    return {};
}

}  // namespace

bool AddressOpener::Launch(const std::string& address) {
#ifdef __EMSCRIPTEN__
    // In the browser the page opens it: a new tab, with nothing of this page handed over.
    if (detail::OpenInNewTab(address)) return true;
    Log("AddressOpener: the browser did not open a new tab");
    return false;
#else
    // argv is built here, not by a shell: the address is one argument, whatever it holds.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so `rc` goes to
    // strerror. Passing environ lets the opener see the same desktop session as the game.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log("AddressOpener: could not start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reaped off the main thread so the opener never lingers as a zombie and never holds a frame.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means that the process started; its exit status is not looked at.
    return true;
#endif
}

std::string AddressOpener::Problem(std::string_view address) {
    if (address.empty()) return "empty";
    if (address.size() > kMaxLength) return "longer than " + std::to_string(kMaxLength) + " characters";
    for (char c : address) {
        // Where char is signed, bytes above 0x7F are negative and would pass for control
        // characters without this cast.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "a control character";
        if (u == ' ') return "a space";
        if (u > 0x7F) return "a character outside ASCII (not escaped)";
    }
    std::string_view rest = SchemeEnd(address);
    if (rest.data() == nullptr) return "not an http:// or https:// address";
    // With the rest "host:8080/a?b" the authority is "host:8080" and the tail checked below is
    // "/a?b". When no delimiter is found, `end` is npos and the whole rest is the authority.
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (std::string why = HostProblem(authority); !why.empty()) return why;
    for (char c : rest.substr(authority.size()))
        if (!IsAddressChar(c)) return std::string("the character '") + c + "', which an address escapes";
    return {};
}

bool AddressOpener::Open(std::string_view address) {
    if (std::string why = Problem(address); !why.empty()) {
        Log("AddressOpener: refused \"" + ServiceRecord::Printable(address) + "\" (" + why + ")");
        return false;
    }
    std::string url(address);
    Launcher launcher;
    {
        std::lock_guard lock(S().mutex);
        // Recorded before launching, so Opened also lists an address whose launch then fails.
        S().opened.push_back(url);
        // The launcher is copied under the lock and called after it is released. The mutex is not
        // recursive, so a launcher that calls Opened or SetLauncher would otherwise deadlock.
        launcher = S().launcher;
    }
    if (launcher) return launcher(url);
    if (Device::IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        ServiceRecord::Add("opener (local record, nothing launched): " + url);
        return true;
    }
    ServiceRecord::Add("opener: xdg-open " + url);
    return Launch(url);
}

std::vector<std::string> AddressOpener::Opened() {
    std::lock_guard lock(S().mutex);
    return S().opened;
}

void AddressOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(S().mutex);
    S().launcher = std::move(launcher);
}

void AddressOpener::Reset() {
    std::lock_guard lock(S().mutex);
    S().opened.clear();
    S().launcher = nullptr;
}

}  // namespace kora

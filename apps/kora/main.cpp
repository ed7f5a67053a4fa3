#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "apps/kora/Programs.h"
#include "platform/core/Log.h"

namespace {
// The kernel's record of when this process started (in clock ticks since boot, field 22 of
// /proc/self/stat), so the time the loader spends on the shared libraries counts too; where it
// cannot be read, the moment these statics are made.
std::chrono::steady_clock::time_point FindProgramStart() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name (field 2) is in parentheses and may hold spaces: count fields after it.
    size_t close = text.rfind(')');
    timespec boot{};
    if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return now;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            const double started = std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
            const double age = boot.tv_sec + boot.tv_nsec * 1e-9 - started;
            if (age < 0 || age > 60) return now;  // not believable for a program that has just begun
            return now - duration_cast<steady_clock::duration>(duration<double>(age));
        }
    return now;
}

const std::chrono::steady_clock::time_point kProgramStart = FindProgramStart();
}  // namespace

std::chrono::steady_clock::time_point kora::app::ProgramStart() { return kProgramStart; }

int main(int argc, char** argv) {
    std::string error;
    auto options = kora::app::ParseCommandLine(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "kora: %s\n\n%s", error.c_str(), kora::app::Usage());
        return 2;
    }
    if (options->quiet) kora::LogRecord::SetEcho(false);
    using Mode = kora::app::Options::Mode;
    switch (options->mode) {
        case Mode::Help: std::printf("%s", kora::app::Usage()); return 0;
        case Mode::Prefs: return kora::app::RunPrefs(*options);
        case Mode::CheckContent: return kora::app::RunContentCheck(*options);
        case Mode::Headless: return kora::app::RunHeadless(*options);
        case Mode::Window: return kora::app::RunWindow(*options);
    }
    return 2;
}

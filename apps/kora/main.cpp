#include <cstdio>

#include "apps/kora/Programs.h"
#include "platform/core/Log.h"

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

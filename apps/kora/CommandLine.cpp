/*
 * Turns argv into one Options value, or into nothing plus a message in `error`. A first word of
 * `prefs` takes a branch of its own, which gathers plain words and checks that their number fits
 * the command. Otherwise one loop walks the options from left to right, and a value is checked
 * before it is stored, so a repeated option overwrites the earlier one. The first bad option ends
 * the parse, and later ones are not looked at. The limit on frames needs --seconds and --dt
 * together, so it is checked after the loop, once both are final.
 */
#include "apps/kora/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kora::app {

// Adjacent literals join into one string that lives as long as the program, so a caller may keep
// the pointer. The text is written by hand: a new option in ParseCommandLine does not show up here
// by itself.
const char* Usage() {
    return "usage:\n"
           "  kora [--scene NAME] [--data-dir DIR] [--quality 0|1|2] [--size WxH] [--autopilot]\n"
           "       [--resolution-scale 0.5..1]   the 3D view's share of the window, whatever the level\n"
           "       [--screenshot FILE --at SECONDS] [--script FILE]      open the game window\n"
           "  kora --headless [--scene NAME] [--seconds S] [--dt D] [--seed N] [--data-dir DIR]\n"
           "       [--daily YYYY-MM-DD] [--autopilot] [--no-drain] [--no-crash] [--traffic N] [--script FILE]\n"
           "                                    run without window or sound; prints one JSON line\n"
           "  --watch | --no-watch              (either) reload content files that change while the game\n"
           "                                    runs (on by default in the window of a development build)\n"
           "  --audio-file FILE.wav             (either) record the sound to a WAV file on the game's\n"
           "                                    clock, with FILE.wav.marks listing what played when\n"
           "  kora --check-content              load every scene, prefab and asset; exit 0, or 2\n"
           "  kora prefs list | get KEY | set KEY VALUE | set-text KEY VALUE | export | import CODE\n"
           "       [--data-dir DIR]             the stored settings; export prints a save code, import\n"
           "                                    takes one whole (exit 1 with the reason when refused)\n";
}

namespace {
// A whole, finite number: "nan", "inf" and "1e999" (out of range) are not numbers of seconds.
bool ParseDouble(const char* s, double& out) {
    // `out` is written even when the text is refused, so callers must test the result before they
    // read it.
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success; an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    out = std::strtod(s, &end);
    // `end != s` refuses an empty text, and `*end == '\0'` refuses leftovers, as in "5s". isfinite
    // is needed as well because strtod reads "inf" and "nan" without an error.
    return end && *end == '\0' && end != s && errno != ERANGE && std::isfinite(out);
}
// Same tests as ParseDouble, for whole numbers: "1.5" stops at the point and is refused. Too large
// a value is clamped by strtoll, and only ERANGE tells it from a real one.
bool ParseInt(const char* s, long long& out) {
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is ten, and "0x10" stops at the x and is refused.
    out = std::strtoll(s, &end, 10);
    return end && *end == '\0' && end != s && errno != ERANGE;
}

// For messages only: %g keeps six significant digits, so the default dt of 1/60 reads 0.0166667.
std::string Number(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}
}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error) {
    Options o;
    int i = 1;
    // Only the very first word can select prefs; anywhere later it is an unknown option or another
    // option's value.
    if (argc > 1 && std::strcmp(argv[1], "prefs") == 0) {
        o.mode = Options::Mode::Prefs;
        for (i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--data-dir") == 0) {
                if (++i >= argc) return error = "--data-dir needs a directory", std::nullopt;
                o.dataDir = argv[i];
            } else {
                // Words other than --data-dir are kept as they are, so `set KEY -5` stores a
                // negative number instead of failing as an unknown option.
                o.prefsArgs.emplace_back(argv[i]);
            }
        }
        const auto& a = o.prefsArgs;
        // RunPrefs indexes a[1] and a[2] without looking at the size and relies on these counts. A
        // new command needs its count here too.
        bool ok = (a.size() == 1 && (a[0] == "list" || a[0] == "export")) ||
                  (a.size() == 2 && (a[0] == "get" || a[0] == "import")) ||
                  (a.size() == 3 && (a[0] == "set" || a[0] == "set-text"));
        if (!ok)
            return error = "prefs takes: list | get KEY | set KEY VALUE | set-text KEY VALUE | export | import CODE",
                   std::nullopt;
        return o;
    }
    // Keeps the user's own spelling, which Number would round to six digits; empty means the
    // default is in use.
    std::string secondsText, dtText;  // as given, for messages
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next word and moves `i` past it, so the loop does not read the value as an
        // option. The word is taken whatever it looks like: "--at -1" gets as far as the range
        // check and is refused there with a fitting message.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        double d;
        long long n;
        // Returns at once: options after --help are not checked, while a bad one before it has
        // already ended the parse.
        if (arg == "--help" || arg == "-h") {
            o.mode = Options::Mode::Help;
            return o;
        } else if (arg == "--headless") {
            o.mode = Options::Mode::Headless;
        } else if (arg == "--check-content") {
            o.mode = Options::Mode::CheckContent;
        } else if (arg == "--scene") {
            const char* v = value("a scene name");
            if (!v) return std::nullopt;
            o.scene = v;
        } else if (arg == "--seconds" || arg == "--dt" || arg == "--at") {
            const char* v = value("a number of seconds");
            if (!v) return std::nullopt;
            const bool positive = arg != "--at";  // --at 0 is the first frame; a run of 0 s is nothing
            // ParseDouble stands first so that `d` is compared only after a successful parse. Zero
            // is refused for --dt because the frame count divides by it.
            if (!ParseDouble(v, d) || d < 0 || (positive && d == 0) || (arg == "--dt" && d > 1))
                return error = arg + ": bad value \"" + v + "\" (" +
                               (arg == "--dt"        ? "a frame time of more than 0 and at most 1 second"
                                : arg == "--seconds" ? "a finite number of seconds, more than 0"
                                                     : "a finite number of seconds, 0 or more") +
                               ")",
                       std::nullopt;
            (arg == "--seconds" ? o.seconds : arg == "--dt" ? o.dt : o.screenshotAt) = d;
            if (arg == "--seconds") secondsText = v;
            if (arg == "--dt") dtText = v;
        } else if (arg == "--seed") {
            const char* v = value("a number");
            if (!v) return std::nullopt;
            // The value is read as signed, so the largest seed accepted is 2^63 - 1 although the
            // field is unsigned.
            if (!ParseInt(v, n) || n < 0) return error = "--seed: bad value \"" + std::string(v) + "\"", std::nullopt;
            o.seed = static_cast<unsigned long long>(n);
        } else if (arg == "--data-dir") {
            const char* v = value("a directory");
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (arg == "--daily") {
            const char* v = value("a date, YYYY-MM-DD");
            if (!v) return std::nullopt;
            const std::string date = v;
            // Checks the shape only: ten characters, dashes at 4 and 7, digits elsewhere.
            // "2024-13-45" passes here; whether the day exists is left to Kora_DailyRun::ParseDay
            // in EngineHost::Start.
            bool shaped = date.size() == 10 && date[4] == '-' && date[7] == '-';
            for (size_t k = 0; shaped && k < date.size(); ++k)
                if (k != 4 && k != 7 && (date[k] < '0' || date[k] > '9')) shaped = false;
            if (!shaped) return error = "--daily: bad date \"" + date + "\" (YYYY-MM-DD)", std::nullopt;
            o.daily = date;
            // Fills in a scene only when none has been given so far. A --scene later on the line
            // still overwrites it, so the order of the two options does not matter.
            if (o.scene.empty()) o.scene = "HighwayNight";
        } else if (arg == "--autopilot") {
            o.autopilot = true;
        } else if (arg == "--no-drain") {
            o.noDrain = true;
        } else if (arg == "--no-crash") {
            o.noCrash = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--watch" || arg == "--no-watch") {
            // The last of the two wins; -1 stays when neither is given, and EngineHost then
            // chooses by kind of build.
            o.watch = arg == "--watch" ? 1 : 0;
        } else if (arg == "--traffic") {
            const char* v = value("a number of cars");
            if (!v) return std::nullopt;
            // The bounds keep the cast to int lossless and leave -1 free to mean "not given".
            if (!ParseInt(v, n) || n < 0 || n > 1000)
                return error = "--traffic: bad value \"" + std::string(v) + "\"", std::nullopt;
            o.traffic = static_cast<int>(n);
        } else if (arg == "--quality") {
            const char* v = value("0, 1 or 2");
            if (!v) return std::nullopt;
            if (!ParseInt(v, n) || n < 0 || n > 2)
                return error = "--quality: bad value \"" + std::string(v) + "\"", std::nullopt;
            o.quality = static_cast<int>(n);
        } else if (arg == "--resolution-scale") {
            const char* v = value("a scale from 0.5 to 1");
            if (!v) return std::nullopt;
            if (!ParseDouble(v, d) || d < 0.5 || d > 1)
                return error = "--resolution-scale: bad value \"" + std::string(v) + "\" (0.5 to 1)", std::nullopt;
            o.resolutionScale = static_cast<float>(d);
        } else if (arg == "--size") {
            const char* v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            // A result of 2 means both numbers and the small x between them were read; "1280X720"
            // stops after the first number and gives 1.
            if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
                return error = "--size: bad value \"" + std::string(v) + "\" (e.g. 1280x720)", std::nullopt;
            o.width = w, o.height = h;
        } else if (arg == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (arg == "--audio-file") {
            const char* v = value("a WAV file name");
            if (!v) return std::nullopt;
            o.audioFile = v;
        } else if (arg == "--script") {
            const char* v = value("a script file");
            if (!v) return std::nullopt;
            o.script = v;
        } else {
            return error = "unknown option \"" + arg + "\"", std::nullopt;
        }
    }
    // The headless runner keeps one figure per frame: a run must have a frame count it can hold.
    if (o.seconds / o.dt > static_cast<double>(kMaxFrames))
        return error = "--seconds " + (secondsText.empty() ? Number(o.seconds) : secondsText) + " with --dt " +
                       (dtText.empty() ? Number(o.dt) : dtText) + " is " + Number(o.seconds / o.dt) +
                       " frames; a run has at most " + std::to_string(kMaxFrames),
               std::nullopt;
    // Here seconds / dt is at most kMaxFrames, so RunHeadless can turn it into a long long without
    // overflow. The defaults, 10 s at 1/60 s, make 600 frames.
    return o;
}

}  // namespace kora::app

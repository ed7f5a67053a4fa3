#pragma once
// The options of the one program, `kora`.

#include <optional>
#include <string>
#include <vector>

namespace kora::app {

struct Options {
    enum class Mode { Window, Headless, CheckContent, Prefs, Help } mode = Mode::Window;
    std::string scene;           // --scene NAME: start there instead of the build list's first
    double seconds = 10;         // --seconds S (headless; the window runs until closed)
    double dt = 1.0 / 60;        // --dt D: fixed frame time of the headless runner
    unsigned long long seed = 1; // --seed N
    std::string dataDir;         // --data-dir DIR (else KORA_DATA_DIR or the XDG data directory)
    std::string daily;           // --daily YYYY-MM-DD: that day's daily night highway (checked)
    bool autopilot = false;      // --autopilot: a bot drives the player's car
    bool noDrain = false;        // --no-drain: the battery never empties (benchmarks only)
    bool noCrash = false;        // --no-crash: hitting traffic does not end the play (benchmarks only)
    int traffic = -1;            // --traffic N: traffic pool size override
    std::string screenshot;      // --screenshot FILE
    double screenshotAt = 2;     // --at SECONDS of real time since the first frame (or the game over)
    std::string script;          // --script FILE
    std::string audioFile;       // --audio-file FILE.wav: record the sound instead of playing it
    int quality = -1;            // --quality 0|1|2
    float resolutionScale = -1;  // --resolution-scale 0.5..1: the 3D view's share of the window, fixed
    int width = 1280, height = 720;  // --size WxH
    bool quiet = false;          // --quiet: no log echo on stderr
    int watch = -1;              // --watch 1 / --no-watch 0; -1: on in a development build's window
    std::vector<std::string> prefsArgs;  // prefs list | get KEY | set KEY VALUE | set-text KEY VALUE
};

// Longest headless run, in frames (--seconds / --dt): 100 million is 19 days of 60 frames a second
// and 400 MB of frame times.
constexpr long long kMaxFrames = 100'000'000;

// Parses argv; on a bad command line returns nothing and fills `error` (the caller prints usage, exit 2).
std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error);
const char* Usage();

}  // namespace kora::app

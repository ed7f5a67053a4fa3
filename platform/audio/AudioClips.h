#pragma once
// The library of clips by name. A name resolves, the first time it is asked for, to
//   1. content/audio/NAME.wav or NAME.ogg, when such a file exists (artists can replace any sound),
//   2. else the built-in synthesiser recipe of that name (BuiltinClips.h),
//   3. else nothing: Get returns nullptr and logs one line for that name.
// Clips are made lazily, so start-up pays only for the sounds a scene uses; Preload moves that cost
// to a loading screen. Clips live until the program ends: pointers to them stay valid.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kora {

class AudioClip;
struct ClipShape;
namespace synth {
class SampleBuffer;
}

class AudioClips {
public:
    static const AudioClip* Get(std::string_view name);
    // Whether Get would find something, without making it or logging.
    static bool Exists(std::string_view name);
    // Makes the named clips now.
    static void Preload(const std::vector<std::string>& names);

    // Game code may add its own recipes or ready clips; a later Get of the name returns them. A
    // name that was already made keeps its clip (pointers to it stay valid).
    // A recipe given its shape (rate, channels, length) may be left unmade while nothing hears it.
    static void Register(std::string name, std::function<synth::SampleBuffer()> recipe,
                         std::function<ClipShape()> shape = nullptr);
    static const AudioClip* Add(AudioClip clip);

    static std::vector<std::string> BuiltinNames();

    // Whether anything will hear the clips' samples. While the only audio systems are silent ones
    // (headless, no recording), the long built-in clips (music) are made without their samples:
    // their length, rate and channels are known, so playback keeps the same clock. The moment a
    // system that sounds is installed, those clips get their samples in place (pointers to them
    // stay valid). Each AudioSystem counts itself in while it lives; with none, clips are made whole.
    static void CountDevice(bool audible, int delta);
    static bool HasSamplesWanted();

    // Where content/audio is looked for. Unset, the current World's content folder is used, else the
    // KORA_CONTENT_DIR environment variable.
    static void SetContentDir(std::string dir);

    // A clip name is letters, digits, '_' and '-', at most 64 characters: it is also a file name.
    static bool IsValidName(std::string_view name);
};

}  // namespace kora

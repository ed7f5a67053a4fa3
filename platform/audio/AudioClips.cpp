/*
 * Finds clips by name and makes each on first request, from a content file if one can be read,
 * otherwise from a registered recipe. One static Library behind a mutex holds the finished clips,
 * the recipes and the names that failed. While only silent devices are counted, Make may store
 * just a clip's length, and CountDevice fills in the samples when an audible device arrives.
 * Recipes run with the mutex held, so a recipe must not call back into AudioClips.
 */
#include "platform/audio/AudioClips.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/audio/AudioClip.h"
#include "platform/audio/BuiltinClips.h"
#include "platform/audio/OggFile.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/synth/SampleBuffer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kora {
namespace {

struct Library {
    std::mutex mutex;
    // Clips are not erased here, and MakeDeferredSamples changes them in place, so pointers handed
    // out by Get stay valid. The std::less<> lets a string_view be looked up without building a
    // string.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::map<std::string, std::function<synth::SampleBuffer()>, std::less<>> recipes;
    std::map<std::string, std::function<ClipShape()>, std::less<>> shapes;  // recipes whose result is known ahead
    std::set<std::string, std::less<>> missing;  // logged once, not searched again
    int silentDevices = 0;
    int audibleDevices = 0;
    std::string contentDir;
    bool builtinsAdded = false;
};

// Locks and releases the mutex itself, so call it before taking the lock: one thread cannot lock a
// std::mutex twice. Built-ins go in on the first call, which lets a later Register replace them.
Library& Lib() {
    static Library library;
    std::lock_guard lock(library.mutex);
    if (!library.builtinsAdded) {
        library.builtinsAdded = true;
        for (const BuiltinClip& b : BuiltinClipList()) {
            library.recipes.emplace(b.name, b.recipe);
            if (b.shape) library.shapes.emplace(b.name, b.shape);
        }
    }
    return library;
}

// An explicit directory wins. After that a current world's answer is final, even if empty, and the
// environment variable counts only when there is no world.
std::string ContentDir(const Library& lib) {
    if (!lib.contentDir.empty()) return lib.contentDir;
    if (World* w = World::CurrentOrNull()) return w->ContentDir();
    if (const char* env = std::getenv("KORA_CONTENT_DIR")) return env;
    return {};
}

// Finds content/audio/NAME.wav|.ogg; returns an empty path when there is none.
std::filesystem::path FindFile(const Library& lib, std::string_view name) {
    std::string dir = ContentDir(lib);
    if (dir.empty()) return {};
    std::error_code ec;
    // With both files present the .wav is taken. Passing ec makes a failed lookup read as false
    // instead of throwing.
    for (const char* ext : {".wav", ".ogg"}) {
        std::filesystem::path p = std::filesystem::path(dir) / "audio" / (std::string(name) + ext);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// With no devices at all samples are wanted; with one silent device and no audible one they are
// not.
bool SamplesWanted(const Library& lib) { return lib.audibleDevices > 0 || lib.silentDevices == 0; }

// Sets knownName once a file or recipe matches, so that Get does not also log an unreadable file
// as an unknown clip.
std::unique_ptr<AudioClip> Make(Library& lib, std::string_view name, bool& knownName) {
    knownName = false;
    // Checked before the name becomes part of a path, which keeps separators and dots out of it.
    if (!AudioClips::IsValidName(name)) return nullptr;
    std::filesystem::path file = FindFile(lib, name);
    if (!file.empty()) {
        knownName = true;
        auto clip = std::make_unique<AudioClip>();
        std::string error;
        bool ok = file.extension() == ".wav" ? WavFile::Read(file.string(), *clip, error)
                                             : OggFile::Read(file.string(), *clip, error);
        if (ok) {
            clip->name = std::string(name);
            return clip;
        }
        Log("AudioClips: " + error + (lib.recipes.count(name) ? "; using the built-in sound" : ""));
    }
    auto recipe = lib.recipes.find(name);
    if (recipe == lib.recipes.end()) return nullptr;
    knownName = true;
    // Only a recipe with a shape can skip synthesis; a clip from a file has been read in full
    // above.
    if (!SamplesWanted(lib))
        if (auto shape = lib.shapes.find(name); shape != lib.shapes.end()) {
            const ClipShape s = shape->second();
            auto clip = std::make_unique<AudioClip>();
            clip->name = std::string(name);
            clip->sampleRate = s.sampleRate;
            clip->channels = s.channels;
            clip->source = "synth";
            clip->framesWithoutSamples = s.frames;
            return clip;
        }
    return std::make_unique<AudioClip>(AudioClip::FromBuffer(std::string(name), recipe->second()));
}

// Synthesises the samples of every clip that was made without them.
void MakeDeferredSamples(Library& lib) {
    for (auto& [name, clip] : lib.clips) {
        // Clips from files and those already synthesised are skipped here; an empty clip with no
        // stored length also counts as complete.
        if (clip->HasSamples()) continue;
        auto recipe = lib.recipes.find(name);
        if (recipe == lib.recipes.end()) continue;
        AudioClip made = AudioClip::FromBuffer(name, recipe->second());
        clip->sampleRate = made.sampleRate;
        clip->channels = made.channels;
        clip->samples = std::move(made.samples);
        clip->framesWithoutSamples = 0;
    }
}

// A name as it may safely appear in a log line: shortened, control characters replaced.
std::string Printable(std::string_view name) {
    std::string out(name.substr(0, 80));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

}  // namespace

bool AudioClips::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

const AudioClip* AudioClips::Get(std::string_view name) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second.get();
    // A failed name is not searched or logged again until Register, Add or SetContentDir clears
    // it.
    if (lib.missing.count(name)) return nullptr;
    bool knownName = false;
    std::unique_ptr<AudioClip> clip = Make(lib, name, knownName);
    if (!clip) {
        lib.missing.emplace(name);
        if (!IsValidName(name))
            Log("AudioClips: invalid clip name \"" + Printable(name) + "\" (letters, digits, _ and -, at most 64)");
        else if (!knownName)
            Log("AudioClips: unknown clip \"" + std::string(name) + "\" (no built-in sound and no content/audio/" +
                std::string(name) + ".wav or .ogg)");
        return nullptr;
    }
    // Taken before the move below, which leaves clip null.
    AudioClip* raw = clip.get();
    lib.clips.emplace(std::string(name), std::move(clip));
    return raw;
}

// Makes no clip: a file counts by being there and is not opened.
bool AudioClips::Exists(std::string_view name) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.clips.count(name)) return true;
    if (!IsValidName(name)) return false;
    return lib.recipes.count(name) || !FindFile(lib, name).empty();
}

void AudioClips::Preload(const std::vector<std::string>& names) {
    for (const std::string& n : names) Get(n);
}

// A clip already made stays in use, because Get looks at the clips before the recipes.
void AudioClips::Register(std::string name, std::function<synth::SampleBuffer()> recipe,
                          std::function<ClipShape()> shape) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.missing.erase(name);
    // Without a new shape the old one must go, or a silent run would give the new recipe the old
    // one's length.
    if (shape)
        lib.shapes[name] = std::move(shape);
    else
        lib.shapes.erase(name);
    // The name is moved last because the steps above still need it.
    lib.recipes[std::move(name)] = std::move(recipe);
}

const AudioClip* AudioClips::Add(AudioClip clip) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // The first clip under a name wins; the new one is dropped and the caller gets the existing
    // pointer.
    if (auto it = lib.clips.find(clip.name); it != lib.clips.end()) return it->second.get();
    lib.missing.erase(clip.name);
    // Copied first, because the clip and its name are moved away on the next line.
    std::string name = clip.name;
    auto owned = std::make_unique<AudioClip>(std::move(clip));
    AudioClip* raw = owned.get();
    lib.clips.emplace(std::move(name), std::move(owned));
    return raw;
}

std::vector<std::string> AudioClips::BuiltinNames() {
    std::vector<std::string> names;
    for (const BuiltinClip& b : BuiltinClipList()) names.emplace_back(b.name);
    return names;
}

// Samples are filled in under the lock, so a Get on another thread waits until they are in place.
void AudioClips::CountDevice(bool audible, int delta) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    (audible ? lib.audibleDevices : lib.silentDevices) += delta;
    // Only a device that sounds reads samples: the last silent one leaving (the game closing) makes
    // nothing; clips asked for from then on are made whole.
    if (audible && delta > 0) MakeDeferredSamples(lib);
}

bool AudioClips::HasSamplesWanted() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return SamplesWanted(lib);
}

void AudioClips::SetContentDir(std::string dir) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.contentDir = std::move(dir);
    // A name that failed under the old directory may exist in the new one. Clips already made are
    // kept.
    lib.missing.clear();
}

}  // namespace kora

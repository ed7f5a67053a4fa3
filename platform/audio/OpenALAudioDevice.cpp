// Voices on the sound card through OpenAL, or mixed by OpenAL into a WAV file (a recording).
// Distance attenuation and panning laws are the system's (so the silent device computes the same
// loudness): here every source is listener-relative with OpenAL's own distance model switched
// off, and only its direction is passed on.

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The page's OpenAL has no extensions header and no loopback mixer: recordings are a desktop tool.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#endif

#include <cstdio>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"

namespace kora {
namespace {

// Holds back what is written to stderr (file descriptor 2, so C libraries' own prints too) until
// Release(), which returns it and puts stderr back.
class HeldStderr {
public:
    HeldStderr() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (!file_) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) Restore();
    }
    ~HeldStderr() { Release(); }
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    std::string Release() {
        if (!file_) return "";
        std::fflush(stderr);
        std::string held;
        if (saved_ >= 0) {
            std::rewind(file_);
            char buffer[4096];
            while (size_t n = std::fread(buffer, 1, sizeof buffer, file_))
                if (held.size() < kMaxHeldBytes) held.append(buffer, n);
        }
        Restore();
        return held;
    }

private:
    static constexpr size_t kMaxHeldBytes = 64 * 1024;
    void Restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

class OpenALAudioDevice final : public AudioDevice {
public:
    bool Open(std::string& error) {
        // Without a sound card, the sound library and the system's sound layer under it print a
        // dozen lines of their own on stderr while the device opens. Those are held back: passed on
        // when a device opens, dropped when none does (our one line then says it all). Nothing else
        // runs yet at this point of the start, so no line of ours is held with them. Setting
        // ALSOFT_LOGLEVEL asks for the library's messages: they are then left alone.
        std::optional<HeldStderr> held;
        if (!std::getenv("ALSOFT_LOGLEVEL")) held.emplace();
        device_ = alcOpenDevice(nullptr);
        if (device_) {
            context_ = alcCreateContext(device_, nullptr);
            if (context_ && !alcMakeContextCurrent(context_)) {
                alcDestroyContext(context_);
                context_ = nullptr;
            }
        }
        const std::string libraryOutput = held ? held->Release() : "";
        if (!device_) {
            error = "no sound device";
            return false;
        }
        if (!libraryOutput.empty()) std::fputs(libraryOutput.c_str(), stderr);
        if (!context_) {
            error = "cannot create a context on \"" + DeviceName() + "\"";
            return false;
        }
        return TakeVoices(error);
    }

    // The same mixer with no sound card behind it: each Render mixes the frame's samples and
    // appends them to a WAV file, so a recording follows the game's clock exactly, however fast the
    // game runs.
    bool OpenToFile(const std::string& path, std::string& error) {
#ifdef __EMSCRIPTEN__
        (void)path;
        error = "the browser's OpenAL cannot mix to a file";
        return false;
#else
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !render_) {
            error = "this OpenAL cannot mix to memory (no ALC_SOFT_loopback)";
            return false;
        }
        device_ = openLoopback(nullptr);
        if (!device_) {
            error = "cannot open OpenAL's loopback mixer";
            return false;
        }
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, kFileRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        context_ = alcCreateContext(device_, attributes);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            error = "cannot create a context on OpenAL's loopback mixer";
            return false;
        }
        if (!file_.Open(path, kFileRate, error)) return false;
        marks_ = std::fopen((path + ".marks").c_str(), "w");
        if (!marks_) {
            error = "cannot write \"" + path + ".marks\"";
            return false;
        }
        if (!TakeVoices(error)) return false;
        Logf("Audio: recording to \"%s\"", path.c_str());
        return true;
#endif
    }

    bool TakeVoices(std::string& error) {
        alDistanceModel(AL_NONE);
        // Take as many voices as the implementation gives, up to the limit.
        for (int i = 0; i < kMaxVoices; ++i) {
            ALuint source = 0;
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) break;
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
            sources_.push_back(source);
        }
        if (sources_.empty()) {
            error = "no voices on \"" + DeviceName() + "\"";
            return false;
        }
        Logf("Audio: OpenAL on \"%s\" with %d voices", DeviceName().c_str(), static_cast<int>(sources_.size()));
        return true;
    }

    ~OpenALAudioDevice() override {
        if (marks_) std::fclose(marks_);
        if (context_) {
            alcMakeContextCurrent(context_);
            for (ALuint s : sources_) {
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
            }
            if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
            for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    bool IsSilent() const override { return false; }
    int VoiceCount() const override { return static_cast<int>(sources_.size()); }

    void Start(int voice, const AudioClip& clip, double offsetSeconds, const VoiceSettings& settings) override {
        Bind();
        ALuint buffer = BufferFor(clip);
        if (!buffer || !Valid(voice)) return;
        ALuint s = sources_[static_cast<size_t>(voice)];
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(s, settings);
        alSourcef(s, AL_SEC_OFFSET, static_cast<float>(offsetSeconds));
        alSourcePlay(s);
    }

    void Update(int voice, const VoiceSettings& settings) override {
        Bind();
        if (Valid(voice)) Apply(sources_[static_cast<size_t>(voice)], settings);
    }

    void Stop(int voice) override {
        Bind();
        if (!Valid(voice)) return;
        ALuint s = sources_[static_cast<size_t>(voice)];
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }

    void SetMasterGain(float gain) override {
        Bind();
        alListenerf(AL_GAIN, gain);
    }

    void Render(double seconds) override {
        if (!render_ || !(seconds > 0)) return;
        // Whole samples only; the fraction carries over, so the file's length tracks the clock.
        pendingFrames_ += seconds * kFileRate;
        auto frames = static_cast<ALCsizei>(pendingFrames_);
        pendingFrames_ -= frames;
        if (frames <= 0) return;
        Bind();
        mixed_.resize(static_cast<size_t>(frames) * 2);
        render_(device_, mixed_.data(), frames);
        file_.Append(mixed_);
        renderedFrames_ += frames;
    }

    void Mark(const std::string& label) override {
        if (!marks_) return;
        std::fprintf(marks_, "%.4f %s\n", static_cast<double>(renderedFrames_) / kFileRate, label.c_str());
        std::fflush(marks_);  // few and precious: kept even if the run is killed
    }

private:
    // AL calls go to the current context; another device (a second world) may have taken it.
    void Bind() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(sources_.size()); }

    std::string DeviceName() const {
        const ALCchar* name = device_ ? alcGetString(device_, ALC_DEVICE_SPECIFIER) : nullptr;
        return name ? name : "?";
    }

    static void Apply(ALuint s, const VoiceSettings& v) {
        alSourcef(s, AL_GAIN, v.gain);
        alSourcef(s, AL_PITCH, v.pitch);
        // OpenAL looks down -Z; the game looks down +Z.
        alSource3f(s, AL_POSITION, v.direction.x, v.direction.y, -v.direction.z);
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    }

    // Clips live for the whole program, so their addresses key the uploaded buffers.
    ALuint BufferFor(const AudioClip& clip) {
        if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)),
                     clip.sampleRate);
        if (ALenum e = alGetError(); e != AL_NO_ERROR) {
            Logf("Audio: clip \"%s\" could not be loaded on the device (OpenAL error 0x%x)", clip.name.c_str(), e);
            if (buffer) alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
        buffers_.emplace(&clip, buffer);  // a failure is remembered too: logged once
        return buffer;
    }

    static constexpr int kFileRate = 48000;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;  // set only when mixing to a file
    WavStream file_;
    std::FILE* marks_ = nullptr;
    std::vector<int16_t> mixed_;
    double pendingFrames_ = 0;
    long long renderedFrames_ = 0;
    std::vector<ALuint> sources_;
    std::unordered_map<const AudioClip*, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::OpenAL(std::string& error) {
    auto device = std::make_unique<OpenALAudioDevice>();
    if (!device->Open(error)) return nullptr;
    return device;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenALToFile(const std::string& path, std::string& error) {
    auto device = std::make_unique<OpenALAudioDevice>();
    if (!device->OpenToFile(path, error)) return nullptr;
    return device;
}

}  // namespace kora

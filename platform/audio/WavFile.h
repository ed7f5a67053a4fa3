#pragma once
// Reading and writing 16-bit PCM WAV files (mono or stereo). Reading checks every header value and
// names the file and the bad value on failure; it never trusts a chunk size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kora {

class AudioClip;

class WavFile {
public:
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // `label` names the data in error messages (usually its path).
    static bool Parse(const uint8_t* data, size_t size, const std::string& label, AudioClip& clip,
                      std::string& error);
    static bool Read(const std::string& path, AudioClip& clip, std::string& error);
    static bool Write(const std::string& path, const AudioClip& clip, std::string& error);
};

// A 16-bit stereo WAV file written as it grows (a recording). The header's sizes are brought up
// to date every second and on Close (or destruction): a recording cut short keeps all but its
// last second.
class WavStream {
public:
    WavStream() = default;
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;
    ~WavStream();

    bool Open(const std::string& path, int sampleRate, std::string& error);
    void Append(const std::vector<int16_t>& interleaved);  // left, right, left, right...
    void Close();

private:
    void PatchHeader();

    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t patchedBytes_ = 0;
};

}  // namespace kora

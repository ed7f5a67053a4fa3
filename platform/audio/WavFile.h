#pragma once
// Reading and writing 16-bit PCM WAV files (mono or stereo). Reading checks every header value and
// names the file and the bad value on failure; it never trusts a chunk size.

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace kora

#pragma once
// Decoding Ogg Vorbis files (mono or stereo) to 16-bit PCM.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kora {

class AudioClip;

class OggFile {
public:
    static constexpr size_t kMaxFileBytes = 32u << 20;

    static bool Parse(const uint8_t* data, size_t size, const std::string& label, AudioClip& clip,
                      std::string& error);
    static bool Read(const std::string& path, AudioClip& clip, std::string& error);
};

}  // namespace kora

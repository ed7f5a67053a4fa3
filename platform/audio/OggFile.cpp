/*
 * Decodes a whole Ogg Vorbis stream held in memory. Read loads the file and passes its bytes to
 * Parse, with the path as the label for messages. Parse fills the clip only after the size,
 * stream, channel and rate checks have passed, so a rejected file leaves it as it was.
 */
#include "platform/audio/OggFile.h"

#include "platform/core/FileRead.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace kora {

bool OggFile::Parse(const uint8_t* data, size_t size, const std::string& label, AudioClip& clip, std::string& error) {
    // The decoder takes its length as an int, so the size must fit one before the cast below.
    if (size == 0 || size > kMaxFileBytes || size > static_cast<size_t>(INT_MAX)) {
        error = label + ": size " + std::to_string(size) + " bytes is not a playable Ogg Vorbis file";
        return false;
    }
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &decoded);
    // The decoder allocates the output with malloc, so each exit from here on frees it.
    if (frames <= 0 || !decoded) {
        std::free(decoded);
        error = label + ": not a valid Ogg Vorbis stream";
        return false;
    }
    if (channels != 1 && channels != 2) {
        std::free(decoded);
        error = label + ": unsupported channel count " + std::to_string(channels) + " (1 or 2)";
        return false;
    }
    if (rate < 8000 || rate > 192000) {
        std::free(decoded);
        error = label + ": sample rate " + std::to_string(rate) + " is out of range (8000..192000)";
        return false;
    }
    clip.sampleRate = rate;
    clip.channels = channels;
    // Frames count samples per channel: 1000 stereo frames are 2000 interleaved values. Widening
    // before the multiplication avoids int overflow.
    clip.samples.assign(decoded, decoded + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    clip.source = label;
    std::free(decoded);
    return true;
}

bool OggFile::Read(const std::string& path, AudioClip& clip, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
    return Parse(bytes.data(), bytes.size(), path, clip, error);
}

}  // namespace kora

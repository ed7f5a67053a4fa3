/*
 * Converts between 16-bit PCM clips in memory and RIFF/WAVE bytes, assembling values byte by byte
 * so the host's byte order does not matter. Reading loads the file, walks its chunks to find the
 * format and the samples, and fills the clip once the checks have passed. Writing puts one
 * fixed-size header in front of the samples. The stream writes that header first with a zero
 * length, appends sound behind it, and rewrites it in place as the length grows.
 */
#include "platform/audio/WavFile.h"

#include "platform/core/FileRead.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace kora {
namespace {
// The top byte is widened to unsigned before the shift, because a value of 128 or more moved up 24
// bits would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
}  // namespace

// The clip stays untouched when a check fails; the error text then carries the label and the
// reason.
bool WavFile::Parse(const uint8_t* data, size_t size, const std::string& label, AudioClip& clip, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = label + ": " + why;
        return false;
    };
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    // Eight bytes must remain for a chunk's id and size. This also keeps body within size, so the
    // subtraction for available cannot wrap.
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        uint64_t chunkSize = U32(chunk + 4);
        size_t body = at + 8;
        uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) return fail("format chunk of " + std::to_string(chunkSize) + " bytes is invalid");
            uint16_t format = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            bits = U16(data + body + 14);
            // The extensible form keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24, so the chunk must hold at least 26 bytes.
            if (format == kFormatExtensible && chunkSize >= 26) format = U16(data + body + 24);
            if (format != kFormatPcm) return fail("unsupported sample format " + std::to_string(format) + " (16-bit PCM only)");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A writer that never patched the size leaves it huge; take what the file holds.
            samples = data + body;
            sampleBytes = static_cast<size_t>(chunkSize > available ? available : chunkSize);
            // A data chunk found before the format is remembered and the walk goes on, since the
            // format may still follow.
            if (haveFormat) break;
        }
        // An overlong chunk ends the walk. Past this test the chunk fits in the file, so the
        // advance below cannot overflow. A 5-byte chunk moves on by 6.
        if (chunkSize > available) break;
        at = body + static_cast<size_t>(chunkSize) + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return fail("no format chunk");
    if (bits != 16) return fail("unsupported bits per sample " + std::to_string(bits) + " (16-bit PCM only)");
    if (channels != 1 && channels != 2) return fail("unsupported channel count " + std::to_string(channels) + " (1 or 2)");
    if (rate < 8000 || rate > 192000) return fail("sample rate " + std::to_string(rate) + " is out of range (8000..192000)");
    if (!samples) return fail("no data chunk");
    size_t frameBytes = 2u * channels;
    // Whole frames are kept and a trailing fragment is dropped: 10 data bytes in stereo give 2
    // frames and leave 2 bytes unused.
    size_t frames = sampleBytes / frameBytes;
    if (frames == 0) return fail("no samples");
    clip.sampleRate = static_cast<int>(rate);
    clip.channels = channels;
    clip.samples.resize(frames * channels);
    for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = static_cast<int16_t>(U16(samples + 2 * i));
    clip.source = label;
    return true;
}

bool WavFile::Read(const std::string& path, AudioClip& clip, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
    return Parse(bytes.data(), bytes.size(), path, clip, error);
}

namespace {
std::vector<uint8_t> Header(int channels, int sampleRate, uint32_t dataBytes) {
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte prefix: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    PutU32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    PutU16(out, static_cast<uint16_t>(channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    return out;
}
}  // namespace

bool WavFile::Write(const std::string& path, const AudioClip& clip, std::string& error) {
    std::vector<uint8_t> out = Header(clip.channels, clip.sampleRate, static_cast<uint32_t>(clip.samples.size() * 2));
    for (int16_t s : clip.samples) PutU16(out, static_cast<uint16_t>(s));
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

WavStream::~WavStream() { Close(); }

bool WavStream::Open(const std::string& path, int sampleRate, std::string& error) {
    // Finishes a recording still in progress, so its header is patched before the handle is
    // replaced.
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    patchedBytes_ = 0;
    std::vector<uint8_t> header = Header(2, sampleRate_, 0);  // sizes filled in on Close
    std::fwrite(header.data(), 1, header.size(), file_);
    return true;
}

void WavStream::Append(const std::vector<int16_t>& interleaved) {
    if (!file_) return;
    // RIFF sizes are 32-bit: past 4 GB (over six hours at 48 kHz stereo) the file stops growing.
    const uint64_t bytes = interleaved.size() * 2;
    // A block that would cross the limit is dropped whole. The limit sits 255 below the 32-bit
    // maximum, which leaves room for the 36 that Header adds.
    if (dataBytes_ + bytes > 0xFFFFFF00u) return;
    std::vector<uint8_t> out;
    out.reserve(bytes);
    for (int16_t s : interleaved) PutU16(out, static_cast<uint16_t>(s));
    std::fwrite(out.data(), 1, out.size(), file_);
    dataBytes_ += bytes;
    // Once a second of sound the sizes are brought up to date, so a run that is killed (or a
    // window shut by the system) still leaves a file that plays.
    if (dataBytes_ - patchedBytes_ >= static_cast<uint64_t>(sampleRate_) * 4) PatchHeader();
}

// The header has the same length whatever the sizes, so it can be overwritten without touching
// samples. The position must return to the end, or the next Append would write over the sound.
void WavStream::PatchHeader() {
    std::vector<uint8_t> header = Header(2, sampleRate_, static_cast<uint32_t>(dataBytes_));
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
    patchedBytes_ = dataBytes_;
}

// Clearing the handle makes a second Close, or the destructor after it, do nothing.
void WavStream::Close() {
    if (!file_) return;
    PatchHeader();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace kora

// Reading a write-ahead log's own frame headers, to tell what SQLite should have replayed.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/storage/SettingsFileCheck.h"

namespace kora::settings_detail {
namespace {

namespace fs = std::filesystem;

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

// How many frames of a write-ahead log belong to its current run and end in a commit: frames up
// to and including the last such commit (0 when the header itself does not hold up, since then
// nothing in the log can be told from leftovers of an earlier run).
int64_t CommittedFrames(const fs::path& wal) {
    const std::string bytes = [&] {
        std::string out;
        const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return out;
        char buffer[64 * 1024];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(got));
        ::close(fd);
        return out;
    }();
    constexpr size_t kHeader = 32;
    constexpr size_t kFrameHeader = 24;
    if (bytes.size() < kHeader) return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t magic = Big32(data);
    if (magic != 0x377f0682 && magic != 0x377f0683) return 0;
    const bool bigEndian = magic & 1;  // the byte order the log's checksums were summed in
    uint32_t s0 = 0;
    uint32_t s1 = 0;
    for (size_t at = 0; at < 24; at += 8) {
        auto word = [&](size_t i) {
            return bigEndian ? Big32(data + i)
                             : uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                                   uint32_t(data[i + 3]) << 24;
        };
        s0 += word(at) + s1;
        s1 += word(at + 4) + s0;
    }
    if (s0 != Big32(data + 24) || s1 != Big32(data + 28)) return 0;
    const uint32_t pageSize = Big32(data + 8) == 1 ? 65536 : Big32(data + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return 0;
    const uint32_t salt1 = Big32(data + 16);
    const uint32_t salt2 = Big32(data + 20);
    int64_t committed = 0;
    int64_t frame = 0;
    for (size_t at = kHeader; at + kFrameHeader + pageSize <= bytes.size(); at += kFrameHeader + pageSize) {
        ++frame;
        const bool current = Big32(data + at + 8) == salt1 && Big32(data + at + 12) == salt2;
        if (current && Big32(data + at + 4) != 0) committed = frame;
    }
    return committed;
}

}  // namespace kora::settings_detail

#include "platform/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kora {
namespace {

std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// `Buffer` is std::string or std::vector<uint8_t>: both hold bytes contiguously and resize.
template <class Buffer>
bool ReadInto(const std::string& path, size_t maxBytes, Buffer& contents, std::string& error) {
    contents.clear();
    // O_NONBLOCK: opening a pipe that has no writer returns at once (and is then refused by its
    // type) instead of waiting for one. It changes nothing for a regular file.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": is not a regular file (a device, a pipe or a socket)";
        return false;
    }
    const std::string tooLarge = path + ": is larger than " + SizeText(maxBytes);
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        error = tooLarge;
        return false;
    }
    // The size is only a hint: the file may change under us, so read until the end, one byte past
    // the limit at most.
    contents.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) {
            if (contents.size() > maxBytes) {
                contents.clear();
                error = tooLarge;
                return false;
            }
            contents.resize(std::min(maxBytes + 1, contents.size() + 64 * 1024));
        }
        ssize_t n = ::read(fd.Get(), reinterpret_cast<char*>(contents.data()) + filled, contents.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            contents.clear();
            error = path + ": read failed (" + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    contents.resize(filled);
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error) {
    return ReadInto(path, maxBytes, contents, error);
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& contents, std::string& error) {
    return ReadInto(path, maxBytes, contents, error);
}

}  // namespace kora

#pragma once
// Faults only root can stage: running a piece of a test as an unprivileged user (root reads
// everything, so permission faults need somebody else), and a tiny filesystem that fills up.

#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kora::test {

constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child as user and group 65534 and returns what it returned: empty when
// all was as expected, else what was not. Call only when IsRoot().
inline std::string AsNobody(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string verdict;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            verdict = "could not become user 65534";
        } else {
            try {
                verdict = body();
            } catch (const std::exception& e) {
                verdict = std::string("threw: ") + e.what();
            }
        }
        if (::write(fds[1], verdict.data(), verdict.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) verdict += " (the child did not finish)";
    return verdict;
}

inline bool IsRoot() {
    return ::geteuid() == 0;
}

// A tmpfs of `bytes` mounted on `dir` for the scope's lifetime. Mounted() is false when the
// machine does not allow it (not root, no tmpfs in a container).
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& dir, size_t bytes) : dir_(dir) {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = IsRoot() && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

// Fills the filesystem of `dir` with a file named `name` until no byte more fits.
inline void FillUp(const std::filesystem::path& file) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return;
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
    }
    while (std::fputc('x', out) != EOF) {
    }
    std::fclose(out);
}

}  // namespace kora::test

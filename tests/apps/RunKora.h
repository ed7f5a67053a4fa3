#pragma once
// Runs the `kora` program as a player or CI would, and returns its exit code and output.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kora::test {

struct Result {
    int code;
    std::string out;  // stdout and stderr together
};

// `env` is a list of VAR=value assignments put before the command.
inline Result RunKora(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + KORA_EXE + " " + args + " 2>&1";
    Result r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace kora::test

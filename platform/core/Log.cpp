/*
 * Formats log lines, echoes them to stderr and keeps the newest ones in a bounded queue. Logf
 * passes its text to Log, and one mutex guards both the queue and the echo flag, so readers in
 * LogRecord get a consistent copy or answer.
 */
#include "platform/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace kora {
namespace {
constexpr size_t kMaxLines = 10000;
std::mutex gMutex;
std::deque<std::string> gLines;
bool gEcho = true;
}  // namespace

void Log(std::string_view line) {
    std::lock_guard lock(gMutex);
    if (gEcho) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    gLines.emplace_back(line);
    if (gLines.size() > kMaxLines) gLines.pop_front();
}

void Logf(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Output that does not fit is cut to 2047 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Log(buffer);
}

namespace LogRecord {
std::vector<std::string> Lines() {
    std::lock_guard lock(gMutex);
    return {gLines.begin(), gLines.end()};
}
bool Contains(std::string_view fragment) {
    std::lock_guard lock(gMutex);
    for (const auto& l : gLines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}
void Clear() {
    std::lock_guard lock(gMutex);
    gLines.clear();
}
void SetEcho(bool echo) {
    std::lock_guard lock(gMutex);
    gEcho = echo;
}
}  // namespace LogRecord
}  // namespace kora

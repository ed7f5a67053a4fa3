/*
 * Keeps a process-wide list of lines behind one mutex, and copies each line to the log and, if the
 * environment asks for it, to a file. Add stores text as given, so callers pass outside text
 * through Printable first.
 */
#include "platform/services/ServiceRecord.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/core/Log.h"

namespace kora::ServiceRecord {
namespace {

constexpr size_t kMaxLines = 10000;
constexpr size_t kMaxPrintable = 200;

struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out(text.substr(0, kMaxPrintable));
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn UTF-8 letters into question marks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (text.size() > kMaxPrintable) out += "...";
    return out;
}

void Add(std::string_view line) {
    std::string text(line);
    Log("Local services: " + text);
    std::lock_guard lock(S().mutex);
    // Once the list is full, new lines still reach the log and the file.
    if (S().lines.size() < kMaxLines) S().lines.push_back(text);
    if (const char* file = std::getenv("KORA_SERVICE_RECORD"); file && *file) {
        // Opened and closed for each line, under the lock, so lines from two threads do not mix.
        std::ofstream out(file, std::ios::app);
        if (out) out << text << '\n';
    }
}

std::vector<std::string> Lines() {
    std::lock_guard lock(S().mutex);
    return S().lines;
}

bool Contains(std::string_view fragment) {
    std::lock_guard lock(S().mutex);
    for (const std::string& line : S().lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

void Clear() {
    std::lock_guard lock(S().mutex);
    S().lines.clear();
}

}  // namespace kora::ServiceRecord

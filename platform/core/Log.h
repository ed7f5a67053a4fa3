#pragma once
// The engine's one logging call. Every line goes to stderr and to an in-memory record that tests
// read, because some log lines are behaviour (the advertising facade's event lines, for one).

#include <string>
#include <string_view>
#include <vector>

namespace kora {

// Writes one line at the ordinary level. Thread-safe: the advertising stand-in logs from its own
// thread.
void Log(std::string_view line);

// printf-style convenience: Logf("Spawned %s at %.1f", name.c_str(), x).
void Logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace LogRecord {
// The lines logged since the last Clear(), oldest first (kept up to 10000 lines).
std::vector<std::string> Lines();
// True when some line since the last Clear() contains `fragment`.
bool Contains(std::string_view fragment);
void Clear();
// Stops echoing to stderr (the headless runner's --quiet, and tests that expect noise).
void SetEcho(bool echo);
}  // namespace LogRecord

}  // namespace kora

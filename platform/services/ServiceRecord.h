#pragma once
// What the local stand-ins showed or did (toasts, dialogs, opened addresses, shared text), one
// line each, so tests and scripts can check a run without a screen. Every line is also logged
// ("Local services: ..."), kept in memory, and appended to the file named by
// $KORA_SERVICE_RECORD when that is set. Thread-safe.

#include <string>
#include <string_view>
#include <vector>

namespace kora::ServiceRecord {

void Add(std::string_view line);
std::vector<std::string> Lines();
bool Contains(std::string_view fragment);
void Clear();

// `text` made safe for one record or log line: control characters shown as '?', cut at 200
// characters ("..." added), so an outside text cannot forge a second line.
std::string Printable(std::string_view text);

}  // namespace kora::ServiceRecord

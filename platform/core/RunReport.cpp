/*
 * Collects named figures in one process-wide map, where a key's latest writer also decides the
 * type of its value.
 */
#include "platform/core/RunReport.h"

namespace kora::RunReport {
namespace {
std::map<std::string, Value, std::less<>>& Values() {
    static std::map<std::string, Value, std::less<>> v;
    return v;
}
}  // namespace

void Set(std::string_view key, Value value) { Values()[std::string(key)] = std::move(value); }

void SetMax(std::string_view key, double value) {
    auto& v = Values();
    auto it = v.find(key);
    // A missing key or a value of another type, such as a counter, is replaced outright.
    if (it == v.end() || !std::holds_alternative<double>(it->second) || std::get<double>(it->second) < value)
        v[std::string(key)] = value;
}

void Add(std::string_view key, long long delta) {
    auto& v = Values();
    auto it = v.find(key);
    // The first call stores delta itself; so does one on a key holding another type.
    if (it == v.end() || !std::holds_alternative<long long>(it->second))
        v[std::string(key)] = delta;
    else
        std::get<long long>(it->second) += delta;
}

const std::map<std::string, Value, std::less<>>& All() { return Values(); }
void Clear() { Values().clear(); }

}  // namespace kora::RunReport

#pragma once
// Figures a run reports when it ends: the headless runner prints them as one JSON line. Engine and
// game components set their own keys (a car's top speed, the play's coins) as they go.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kora::RunReport {

using Value = std::variant<long long, double, std::string, std::nullptr_t>;

void Set(std::string_view key, Value value);
void SetMax(std::string_view key, double value);  // keeps the largest value seen
void Add(std::string_view key, long long delta);  // a counter
const std::map<std::string, Value, std::less<>>& All();
void Clear();

}  // namespace kora::RunReport

#pragma once
// Moving a damaged settings file out of the way without ever overwriting an earlier one.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace kora {

// Renames `file` to "<file>.damaged-<YYYYMMDD-HHMMSS>" (local time of `now`), adding "-2", "-3", ...
// when that name is taken. Its SQLite sidecars move with it, untouched ("-wal", "-journal", "-shm"
// appended to the new name), so a stale log is never replayed into the fresh store. Returns the new
// path, or nullopt with `error` set when it could not move.
std::optional<std::filesystem::path> MoveAsideDamaged(const std::filesystem::path& file,
                                                      std::chrono::system_clock::time_point now,
                                                      std::string& error);

}  // namespace kora

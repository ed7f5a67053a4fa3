#pragma once
// Reads a whole content file (a scene, a prefab, a script, a sound) into memory, safely whatever the
// path names: only regular files are read, so a folder, a device such as /dev/zero or a pipe with no
// writer is refused by its type instead of throwing, reading forever or blocking; and never more than
// `maxBytes` is read, even from a file that grows while it is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kora {

// True with the file's bytes in `contents`; false with `error` naming the path and what is wrong with
// it ("is a folder, not a file", "cannot be opened (No such file or directory)", "is larger than 4 MiB").
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error);
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& contents, std::string& error);

}  // namespace kora

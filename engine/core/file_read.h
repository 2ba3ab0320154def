// Reading a whole file that came from outside the program (a replay script, a data file) without
// trusting what the path names: only a regular file is read, and only up to a cap, so a device
// (/dev/zero), a FIFO with no writer or a runaway file yields an error instead of a hang or an
// exhausted heap.
#pragma once

#include <cstddef>
#include <string>

namespace qs {

// Reads the regular file at path into *out (replacing what it held). On failure *out is left
// as it was and *error says why, without the path (callers put it in front).
bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string* out,
                     std::string* error);

}  // namespace qs

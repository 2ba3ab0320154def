// Each fuzz target defines the libFuzzer entry point. Built with clang's libFuzzer (`make fuzz`)
// it is fuzzed for real; in the ordinary builds it links standalone_main.cpp instead, which runs
// the seed corpus and a short seeded mutation loop, so the targets are exercised by every test
// run (under the sanitizers in the sanitizer build) and cannot rot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace qs::fuzz {

inline std::string AsString(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A property the target checks; a broken one is a finding like a crash.
[[noreturn]] void Fail(const char* what);
inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

}  // namespace qs::fuzz

// The replay script parser: any bytes give a loaded script or a refusal with a message, within
// the script caps, never a crash or a runaway allocation.
#include <string>
#include <string_view>

#include "engine/input/scripted_input.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::ScriptedInput script;
  std::string error;
  const bool ok = script.Load(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  qs::fuzz::Check(ok || !error.empty(), "a refused script says why");
  return 0;
}

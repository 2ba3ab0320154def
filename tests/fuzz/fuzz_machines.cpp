// The machines' data files: the first byte picks which machine's reader takes the rest.
#include <string>

#include "fuzz_target.h"
#include "game/vehicles/common/machine_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* kKeys[] = {"straddle", "reachstacker", "rtg",  "truck",
                                "trailer",  "portal",       "ship", "sideloader"};
  if (size == 0) return 0;
  const std::string key = kKeys[data[0] % 8];
  qs::MachineDimensions dims;
  std::string error;
  if (!qs::LoadMachineDimensionsFromString(key, qs::fuzz::AsString(data + 1, size - 1),
                                           key + ".json", &dims, &error))
    qs::fuzz::Check(!error.empty(), "a refused machine file says why");
  return 0;
}

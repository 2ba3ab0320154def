// The yard file's loader: any bytes give a yard or a message naming the entry.
#include <string>

#include "fuzz_target.h"
#include "game/levels/yard_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::YardData yard;
  std::string error;
  if (!qs::LoadYardFromString(qs::fuzz::AsString(data, size), "yard.json", &yard, &error))
    qs::fuzz::Check(!error.empty(), "a refused yard says why");
  return 0;
}

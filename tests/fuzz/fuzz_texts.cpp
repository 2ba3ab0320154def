// The texts file: a table that loads answers lookups for every language it names; a refused one
// says why and keeps what was loaded before.
#include <string>

#include "fuzz_target.h"
#include "game/flow/display_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::DisplayTexts texts;
  std::string error;
  if (!texts.LoadFromString(qs::fuzz::AsString(data, size), &error)) {
    qs::fuzz::Check(!error.empty(), "a refused texts file says why");
    qs::fuzz::Check(!texts.loaded(), "a refused texts file loads nothing");
    return 0;
  }
  for (int i = -1; i <= int(texts.languages().size()); ++i) texts.Get("levelName", i);
  return 0;
}

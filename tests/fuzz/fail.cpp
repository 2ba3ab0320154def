/*
 * Reports a broken property on stderr, then ends the process.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

namespace qs::fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  // Raises SIGABRT, on which the standalone driver saves the current input.
  std::abort();
}

}  // namespace qs::fuzz

#pragma once

#include <string>

namespace qs {

// `quayside prefs [reset | restore FILE]`: prints every stored key and the set-aside saves;
// with reset, first resets to defaults the way the settings screen does; with restore, first
// puts that set-aside save back (exit code 1, nothing changed, when it does not decrypt). The
// store must already have its storage (and lock).
int RunPrefsTool(bool reset, const std::string& restore = "");

}  // namespace qs

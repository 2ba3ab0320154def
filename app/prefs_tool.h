#pragma once

namespace qs {

// `quayside prefs [reset]`: prints every stored key; with reset, first resets to defaults the
// way the settings screen does. The store must already have its storage (and lock).
int RunPrefsTool(bool reset);

}  // namespace qs

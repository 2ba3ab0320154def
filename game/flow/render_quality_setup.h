// The picture quality a run starts with: the command line's choice, else the stored one; an
// automatic choice starts from the tier the last run settled on, and every change the renderer
// makes is stored for the next run.
#pragma once

#include <string>

namespace qs {

class GlRenderer;

// `asked`: "low", "medium", "high", "auto" or empty for the stored choice (the command line
// has refused anything else already).
void SetUpRenderQuality(GlRenderer& renderer, const std::string& asked);

}  // namespace qs

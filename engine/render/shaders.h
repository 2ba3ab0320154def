// Shader sources of the renderer, without their version line (see ShaderPreamble).
#pragma once

namespace qs::shaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSkyGridVertex;
extern const char* const kSkyGridFragment;
extern const char* const kResolveVertex;
extern const char* const kResolveFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
}  // namespace qs::shaders

// Lighting model: one sun with a shadow map (one hardware-filtered tap), a sky/ground
// hemisphere ambient, a small Blinn highlight, and squared-exponential fog toward the sky's
// horizon colour, brightened toward the sun so distant boxes melt into the sky behind them.
// Vertex colours and the material colour tint the albedo; the highlight stays the sun's colour.
#include "engine/render/shaders.h"

namespace qs::shaders {

// Lighting is worked out per vertex and only the texture and the shadow are looked up per
// pixel: software rasterisers pay for every instruction of the fragment shader, and the
// yard's flat faces light the same at their corners as inside. Large floors are tessellated
// so the fog and the highlight still vary across them.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvTransform;
uniform float uNormalBias;
uniform vec4 uColor;
uniform vec2 uSpecular;
uniform float uUnlit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform vec2 uShadowFade;  // where shadows start fading out along the view, and 1 / how far
out vec4 vAmbientFog;  // light that shadows leave alone, and the fog amount
out vec4 vSunSpec;     // sunlight on the surface, and the highlight's strength
out vec3 vUvSunward;   // texture position, and how much the view looks toward the sun
#ifndef QS_NO_SHADOWS
out vec4 vShadow;  // the map's lookup, and how far shadows have faded out (1: gone)
#endif

// Schlick's stand-in for pow(x, n).
float PowApprox(float x, float n) { return x / (n - n * x + x); }

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Rotation times scale: dividing by the squared scale is the inverse transpose.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / s2));
  vec3 albedo = uColor.rgb * aColor.rgb;
  vec3 toEye = uCameraPos - world.xyz;
  float d = length(toEye);
  vec3 v = toEye / max(d, 1e-4);
  if (uUnlit > 0.5) {
    vAmbientFog.rgb = albedo;
    vSunSpec = vec4(0.0);
  } else {
    float ndl = max(dot(n, uSunDir), 0.0);
    vAmbientFog.rgb = albedo * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vSunSpec.rgb = albedo * uSunColor * ndl;
    vSunSpec.w = ndl > 0.0 ? PowApprox(max(dot(n, normalize(v + uSunDir)), 0.0), uSpecular.y) *
                                 uSpecular.x : 0.0;
  }
  float fd = d * uFogDensity;
  vAmbientFog.w = 1.0 - exp(-fd * fd);
  float sunward = max(dot(-v, uSunDir), 0.0);
  sunward *= sunward;
  sunward *= sunward;
  vUvSunward = vec3(aUv * uUvTransform.xy + uUvTransform.zw, sunward * sunward);
#ifndef QS_NO_SHADOWS
  vShadow.xyz = (uLightViewProj * vec4(world.xyz + n * uNormalBias, 1.0)).xyz * 0.5 + 0.5;
  vShadow.z = min(vShadow.z, 1.0);
  vShadow.w = clamp((d - uShadowFade.x) * uShadowFade.y, 0.0, 1.0);
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
uniform sampler2D uTexture;
uniform float uAlpha;
uniform vec3 uEmission;
uniform float uReceiveShadows;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform vec3 uSunFogColor;
in vec4 vAmbientFog;
in vec4 vSunSpec;
in vec3 vUvSunward;
out vec4 fragColor;

// One tap: the sampler's linear filter already blends the four nearest comparisons. Beyond
// the map's sides the lookup lands on its clear edge ring, beyond its far end the depth is
// clamped, so neither needs a test here. The soft variant takes four such taps a texel apart
// diagonally: a penumbra three texels wide instead of a stair of single texels. Far off, the
// shadow fades out before the map ends, so its edge never shows as a line.
// Built with QS_NO_SHADOWS, for what lies wholly where no shadow can fall (beyond the fade or
// outside the map), the lookup is left out: on a software rasteriser it is a quarter of the
// frame.
#ifdef QS_NO_SHADOWS
float Shadow() { return 1.0; }
#else
uniform sampler2DShadow uShadowMap;
in vec4 vShadow;
#ifdef QS_SOFT_SHADOWS
uniform float uShadowTexel;
float Tap() {
  float t = uShadowTexel;
  return 0.25 * (texture(uShadowMap, vShadow.xyz + vec3(-t, -t, 0.0)) +
                 texture(uShadowMap, vShadow.xyz + vec3(t, -t, 0.0)) +
                 texture(uShadowMap, vShadow.xyz + vec3(-t, t, 0.0)) +
                 texture(uShadowMap, vShadow.xyz + vec3(t, t, 0.0)));
}
#else
float Tap() { return texture(uShadowMap, vShadow.xyz); }
#endif
float Shadow() { return max(Tap(), max(1.0 - uReceiveShadows, vShadow.w)); }
#endif

void main() {
  vec4 t = texture(uTexture, vUvSunward.xy);
  float lit = vSunSpec.r + vSunSpec.g + vSunSpec.b > 0.0 ? Shadow() : 0.0;
  vec3 c = t.rgb * (vAmbientFog.rgb + vSunSpec.rgb * lit) + uSunColor * (vSunSpec.w * lit) +
           uEmission;
  c = mix(c, mix(uFogColor, uSunFogColor, vUvSunward.z), vAmbientFog.w);
  fragColor = vec4(c, t.a * uAlpha);
}
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The sky is drawn after the opaque pass with a less-or-equal depth test at the far plane, so
// only uncovered pixels pay for it. Its gradient and the sun's glow are smooth, so they are
// worked out at the corners of a screen grid (kSkyGridVertex) and each pixel only writes the
// interpolated colour; the sharp sun disc alone is worked out per pixel, in a small rectangle
// around it (kSkyVertex with kSkyFragment). Both compute the colour the same way, so the
// rectangle does not show. The ray direction is interpolated unnormalised: that is linear
// across the screen for both projections.
#define QS_SKY_COLOUR                                                                      \
  "uniform vec3 uSunDir;\n"                                                                \
  "uniform vec3 uSunColor;\n"                                                              \
  "uniform vec3 uZenith;\n"                                                                \
  "uniform vec3 uHorizon;\n"                                                               \
  "uniform vec3 uGroundHaze;\n"                                                            \
  "uniform mat4 uInvViewProj;\n"                                                           \
  "vec3 RayAt(vec2 p) {\n"                                                                 \
  "  vec4 n = uInvViewProj * vec4(p, -1.0, 1.0);\n"                                        \
  "  vec4 f = uInvViewProj * vec4(p, 1.0, 1.0);\n"                                         \
  "  return f.xyz / f.w - n.xyz / n.w;\n"                                                  \
  "}\n"                                                                                    \
  "vec3 SkyColour(vec3 dir, float disc) {\n"                                               \
  "  float up = dir.y;\n"                                                                  \
  "  vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up))\n"                              \
  "                     : mix(uHorizon, uGroundHaze, clamp(-up * 6.0, 0.0, 1.0));\n"       \
  "  float s = max(dot(dir, uSunDir), 0.0);\n"                                             \
  "  float glow = s * s;\n"                                                                \
  "  glow *= glow;\n"                                                                      \
  "  glow *= glow * s * s;\n"                                                              \
  "  return c + uSunColor * (disc * smoothstep(0.9990, 0.9996, s) * 3.0 + glow * 0.18);\n" \
  "}\n"

// Cells of uCells.x by uCells.y over the view, two triangles each, from gl_VertexID alone.
const char* const kSkyGridVertex = QS_SKY_COLOUR R"(
uniform ivec2 uCells;
out vec3 vColor;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
  int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  ivec2 at = ivec2(cell - (cell / uCells.x) * uCells.x + cx, cell / uCells.x + cy);
  vec2 p = vec2(at) / vec2(uCells) * 2.0 - 1.0;
  vColor = SkyColour(normalize(RayAt(p)), 0.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyGridFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The rectangle uRect (x0, y0, x1, y1 in normalised device coordinates), per pixel.
const char* const kSkyVertex = QS_SKY_COLOUR R"(
uniform vec4 uRect;
out vec3 vDir;
void main() {
  int i = gl_VertexID;
  bool right = i == 1 || i == 2 || i == 4, top = i == 2 || i == 4 || i == 5;
  vec2 p = vec2(right ? uRect.z : uRect.x, top ? uRect.w : uRect.y);
  vDir = RayAt(p);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = QS_SKY_COLOUR R"(
in vec3 vDir;
out vec4 fragColor;
void main() { fragColor = vec4(SkyColour(normalize(vDir), 1.0), 1.0); }
)";

// The resolve pass: the scene buffer drawn over the output as one screen rectangle, upscaled
// by the texture's linear filter; the scene is opaque, its alpha 1 throughout. On a software
// rasteriser every tap here costs some 5 ms at 1280 x 720, so the plain pass takes one.
// Built with QS_EDGE_FILTER, edges are smoothed: where the luma of the four diagonal neighbours
// shows an edge, the pixel is blended from taps along the edge rather than across it; flat
// areas keep their one tap. The neighbours sit half a source texel out, so the linear filter
// already averages each of them over four texels.
const char* const kResolveVertex = R"(
out vec2 vUv;
void main() {
  int i = gl_VertexID;
  bool right = i == 1 || i == 2 || i == 4, top = i == 2 || i == 4 || i == 5;
  vUv = vec2(right ? 1.0 : 0.0, top ? 1.0 : 0.0);
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kResolveFragment = R"(
uniform sampler2D uSource;
uniform vec2 uTexel;  // one source texel, in texture coordinates
in vec2 vUv;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
#ifndef QS_EDGE_FILTER
  fragColor = texture(uSource, vUv);
#else
  vec3 m = texture(uSource, vUv).rgb;
  vec2 h = uTexel * 0.5;
  float nw = Luma(texture(uSource, vUv + vec2(-h.x, h.y)).rgb);
  float ne = Luma(texture(uSource, vUv + vec2(h.x, h.y)).rgb);
  float sw = Luma(texture(uSource, vUv + vec2(-h.x, -h.y)).rgb);
  float se = Luma(texture(uSource, vUv + vec2(h.x, -h.y)).rgb);
  float lm = Luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  // Too little contrast to be an edge worth the taps (dark areas need less to show one).
  if (hi - lo < max(0.03, hi * 0.12)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  // Across the gradient is the edge's normal; the taps go along the edge.
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uSource, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uSource, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uSource, vUv - dir * 0.5).rgb +
                             texture(uSource, vUv + dir * 0.5).rgb);
  float lb = Luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
#endif
}
)";

const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Built with QS_FLAT for quads of a plain colour (panels, bars, shapes): no texture lookup, which
// a software rasteriser pays for at the output's full resolution.
const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
#ifdef QS_FLAT
void main() { fragColor = vColor; }
#else
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
#endif
)";

}  // namespace qs::shaders

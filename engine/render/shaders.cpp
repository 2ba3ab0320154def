// Lighting model: one sun with a shadow map (four hardware-filtered taps), a sky/ground
// hemisphere ambient, a small Blinn highlight, and squared-exponential fog toward the sky's
// horizon colour, brightened toward the sun so distant boxes melt into the sky behind them.
#include "engine/render/shaders.h"

namespace qs::shaders {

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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Rotation times scale: dividing by the squared scale is the inverse transpose.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / s2));
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = aColor;
  vShadow = (uLightViewProj * vec4(world.xyz + n * uNormalBias, 1.0)).xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uSpecular;
uniform float uUnlit;
uniform float uReceiveShadows;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uSunFogColor;
uniform float uFogDensity;
uniform float uShadowTexel;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
out vec4 fragColor;

float Shadow() {
  if (uReceiveShadows < 0.5 || any(lessThan(vShadow, vec3(0.0))) ||
      any(greaterThan(vShadow, vec3(1.0))))
    return 1.0;
  float t = uShadowTexel;
  float s = texture(uShadowMap, vShadow + vec3(-t, -t, 0.0));
  s += texture(uShadowMap, vShadow + vec3(t, -t, 0.0));
  s += texture(uShadowMap, vShadow + vec3(-t, t, 0.0));
  s += texture(uShadowMap, vShadow + vec3(t, t, 0.0));
  return s * 0.25;
}

void main() {
  vec4 albedo = texture(uTexture, vUv) * vColor * uColor;
  vec3 c = albedo.rgb;
  if (uUnlit < 0.5) {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uSunDir), 0.0);
    float lit = ndl > 0.0 ? Shadow() : 0.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorld);
    float spec = pow(max(dot(n, normalize(v + uSunDir)), 0.0), uSpecular.y) * uSpecular.x;
    c = albedo.rgb * (ambient + uSunColor * (ndl * lit)) + uSunColor * (spec * lit);
  }
  c += uEmission;
  vec3 toFrag = vWorld - uCameraPos;
  float d = length(toFrag);
  float fd = d * uFogDensity;
  float fog = 1.0 - exp(-fd * fd);
  float sunward = pow(max(dot(toFrag / max(d, 1e-4), uSunDir), 0.0), 8.0);
  c = mix(c, mix(uFogColor, uSunFogColor, sunward), fog);
  fragColor = vec4(c, albedo.a);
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

// A triangle over the whole view at the far plane; drawn after the opaque pass with a
// less-or-equal depth test, so only uncovered pixels pay for the sky.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGroundHaze;
in vec2 vNdc;
out vec4 fragColor;
void main() {
  vec4 n = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 f = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(f.xyz / f.w - n.xyz / n.w);
  float up = dir.y;
  vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.5))
                     : mix(uHorizon, uGroundHaze, clamp(-up * 6.0, 0.0, 1.0));
  float s = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * (pow(s, 800.0) * 3.0 + pow(s, 10.0) * 0.18);
  fragColor = vec4(c, 1.0);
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

const char* const kOverlayFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace qs::shaders

// Materials: a shading model, a main texture and named properties. Colours and texture
// offsets are set by property name, so game code can write "_Color" or "_MainTex" as it always
// has; the renderer reads "_Color", "_EmissionColor" and the "_MainTex" offset and scale.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace qs {

class Material {
 public:
  explicit Material(std::string name = "", const Vec4& color = Vec4(1.0f));
  Material(const Material& o) = default;
  Material& operator=(const Material& o) = default;

  std::string name;
  std::shared_ptr<Texture> mainTexture;  // none: plain white
  bool unlit = false;                    // colour as is: lamps, markers, the sky-facing sea
  bool transparent = false;  // drawn after the opaque pass, blended by the colour's alpha
  float specular = 0.15f;    // strength of the sun's highlight
  float shininess = 24.0f;

  void SetColor(const std::string& property, const Vec4& c);
  // The colour of a property; white when it was never set.
  Vec4 GetColor(const std::string& property) const;
  void SetTextureOffset(const std::string& property, const Vec2& offset);
  Vec2 GetTextureOffset(const std::string& property) const;
  void SetTextureScale(const std::string& property, const Vec2& scale);
  Vec2 GetTextureScale(const std::string& property) const;
  bool HasProperty(const std::string& property) const;

  Vec4 color() const { return GetColor("_Color"); }
  void setColor(const Vec4& c) { SetColor("_Color", c); }
  Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void setMainTextureOffset(const Vec2& o) { SetTextureOffset("_MainTex", o); }

 private:
  struct Property {
    std::string name;
    Vec4 value;
  };
  Property* find(const std::string& n);
  const Property* find(const std::string& n) const;
  void set(const std::string& n, const Vec4& v);
  // Few properties per material: a flat list beats a map here.
  std::vector<Property> props_;
};

}  // namespace qs

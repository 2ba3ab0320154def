/*
 * Keeps a material's named values in one list of Vec4 entries, searched by exact name. Colours,
 * offsets and scales share that list, so "_MainTex" and "_MainTex#offset" are separate entries.
 * Setters overwrite or append through set; getters add nothing and return a default for an unset
 * name.
 */
#include "engine/render/material.h"

namespace qs {
namespace {
// Offsets and scales live beside colours, under the texture's name with these suffixes.
const char* const kOffsetSuffix = "#offset";
const char* const kScaleSuffix = "#scale";
}  // namespace

// Every material built here has "_Color" from the start, even when no colour is passed.
Material::Material(std::string n, const Vec4& color) : name(std::move(n)) {
  SetColor("_Color", color);
}

// The pointer goes into props_, so it is good only until set appends another entry.
Material::Property* Material::find(const std::string& n) {
  for (Property& p : props_)
    if (p.name == n) return &p;
  return nullptr;
}

const Material::Property* Material::find(const std::string& n) const {
  for (const Property& p : props_)
    if (p.name == n) return &p;
  return nullptr;
}

void Material::set(const std::string& n, const Vec4& v) {
  if (Property* p = find(n))
    p->value = v;
  else
    props_.push_back({n, v});
}

void Material::SetColor(const std::string& property, const Vec4& c) {
  set(property, c);
}

Vec4 Material::GetColor(const std::string& property) const {
  const Property* p = find(property);
  return p ? p->value : Vec4(1.0f);
}

void Material::SetTextureOffset(const std::string& property, const Vec2& o) {
  set(property + kOffsetSuffix, Vec4(o, 0, 0));
}

Vec2 Material::GetTextureOffset(const std::string& property) const {
  const Property* p = find(property + kOffsetSuffix);
  return p ? Vec2(p->value) : Vec2(0.0f);
}

void Material::SetTextureScale(const std::string& property, const Vec2& s) {
  set(property + kScaleSuffix, Vec4(s, 0, 0));
}

// An unset scale is 1, the neutral factor, whereas an unset offset is 0.
Vec2 Material::GetTextureScale(const std::string& property) const {
  const Property* p = find(property + kScaleSuffix);
  return p ? Vec2(p->value) : Vec2(1.0f);
}

// True as well when only an offset or a scale was set under this name.
bool Material::HasProperty(const std::string& property) const {
  return find(property) || find(property + kOffsetSuffix) || find(property + kScaleSuffix);
}

}  // namespace qs

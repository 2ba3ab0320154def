// Building blocks of the menu's screens: cards, bands, chunky buttons and labels that follow the
// language and shrink to fit their boxes.
//
// Look: the level panels' palette (dark navy cards with a lighter rim on a dimmed screen,
// rounded buttons with a darker lip), so the menu and the level feel like one game.
//
// Sizes are canvas units of the 1280 x 720 reference. A 19.5:9 phone of 844 x 390 pixels shows
// 1412 x 652 of them at 0.6 pixels a unit, so a button of kTouchHeight units is 47 pixels high
// there, above the 44 a finger needs; a 16:9 screen of any size shows exactly the reference.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"

namespace qs {

namespace menu_look {
inline const Vec4 kDim{0.02f, 0.04f, 0.08f, 0.70f};  // behind modal panels
inline const Vec4 kRim{0.30f, 0.40f, 0.56f, 1};
inline const Vec4 kCard{0.09f, 0.13f, 0.21f, 1};
inline const Vec4 kRow{0.14f, 0.20f, 0.30f, 1};  // a row or tile on a card
inline const Vec4 kText{0.97f, 0.98f, 1, 1};
inline const Vec4 kMuted{0.68f, 0.75f, 0.86f, 1};
inline const Vec4 kInk{0.08f, 0.10f, 0.16f, 1};
inline const Vec4 kAmber{1.0f, 0.74f, 0.18f, 1};
inline const Vec4 kGreen{0.22f, 0.74f, 0.40f, 1};
inline const Vec4 kRed{0.90f, 0.29f, 0.29f, 1};
inline const Vec4 kBlue{0.22f, 0.52f, 0.94f, 1};
inline const Vec4 kSlate{0.36f, 0.42f, 0.53f, 1};
inline const Vec4 kPurple{0.55f, 0.38f, 0.93f, 1};
inline const Vec4 kOrange{0.96f, 0.55f, 0.16f, 1};
inline constexpr float kCardRadius = 28, kRimWidth = 3;
inline constexpr float kButtonRadius = 20, kButtonLip = 7;
inline constexpr float kLipShade = 0.68f;
inline constexpr float kFitFloor = 0.5f;  // a label shrinks to this share of its size at most
// The least height of anything a finger presses (see the note above).
inline constexpr float kTouchHeight = 80;
}  // namespace menu_look

// Keeps a text inside its rect: whenever the text or the rect changes, the font shrinks from its
// base size until the text fits (one line, or the box when it wraps), never below the floor.
class MenuTextFit : public ComponentT<MenuTextFit> {
 public:
  float baseSize = 28;
  void LateUpdate() override { Apply(); }
  void Apply();
  // The size at which a text fits a box (canvas units), from base down to base * floor.
  static float FittedSize(const UiText& t, Vec2 box, float base);

 private:
  std::string last_, lastLanguage_;
  Vec2 lastBox_{-1, -1};
};

struct MenuBuilder {
  Scene& scene;
  const DisplayTexts& texts;
  int language;

  // The entry of a texts-table key (English where the language has none).
  std::string T(const char* key) const;
  // All twelve entries of a key, for a text that follows the language.
  std::vector<std::string> Entries(const char* key) const;

  UiRect* Rect(SceneObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
               Vec2 size) const;
  UiRect* At(SceneObject* parent, const char* name, Vec2 pos, Vec2 size) const {
    return Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  UiRect* Stretch(SceneObject* parent, const char* name) const;
  static UiImage* Fill(UiRect* r, Vec4 color, float radius, bool catchesTouches = false);

  // A fixed text (no language), kept inside its rect.
  UiText* Text(UiRect* r, const std::string& text, float size, Vec4 color,
               TextAlignH align = TextAlignH::Center, bool wrap = false) const;
  // A text of the texts table that follows the language.
  UiText* Word(UiRect* r, const char* key, float size, Vec4 color,
               TextAlignH align = TextAlignH::Center, bool wrap = false) const;

  // A full-screen layer; dimmed ones also take every touch, so nothing under them reacts.
  SceneObject* Layer(SceneObject* parent, const char* name, bool dim) const;
  // A card with a rim; contents go under the returned body.
  SceneObject* Card(SceneObject* parent, Vec2 pos, Vec2 size) const;
  // A heading band across the top of a card with a title of the texts table.
  UiText* Band(SceneObject* card, const char* titleKey, float height, Vec4 color) const;

  struct ButtonParts {
    UiButton* button = nullptr;
    UiImage* face = nullptr;
    UiText* label = nullptr;
  };
  // A chunky button: a darker lip, the face (the tinted graphic) and a label. A key of the
  // texts table makes the label follow the language; text is used as it stands otherwise.
  ButtonParts Button(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, Vec4 color,
                     const char* labelKey, float fontSize, std::function<void()> onClick,
                     const std::string& text = "") const;
  // A round close button (a cross) at a card's top-right corner.
  UiButton* CloseButton(SceneObject* card, const char* name, std::function<void()> onClick) const;
};

}  // namespace qs

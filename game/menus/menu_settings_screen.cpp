// The settings screen: two tabs (options, controls), the language picker, the reset dialog and
// the key-assignment panel.
//
// The language choice is a drop-down whose list is a grid of thirteen buttons instead of a
// column: a column of thirteen rows a finger can hit is taller than a phone held sideways, and
// each language's name is drawn in its own script's fonts. Its value is still the selector
// position the store keeps (0 follows the device, n picks language index n - 1).
#include <array>

#include "engine/core/scene_object.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"

namespace qs {

using namespace menu_look;

namespace {

// Each language named in itself, by language index; the codes pick the fonts.
constexpr std::array<const char*, 12> kLanguageNames = {
    "English", "Français", "Deutsch", "Español", "Italiano", "Русский",
    "中文",    "한국어",   "ไทย",     "日本語",  "Türkçe",   "Português"};
constexpr std::array<const char*, 12> kLanguageCodes = {"en", "fr", "de", "es", "it", "ru",
                                                        "zh", "ko", "th", "ja", "tr", "pt"};

const Vec4 kLanguageLip{0.15f, 0.35f, 0.64f, 1};  // kBlue's lip
const Vec4 kKeyFace{0.12f, 0.17f, 0.27f, 1};      // key buttons: dark, so the cyan reads

class LanguagePicker : public UiDropdown {
 public:
  Ref<SceneObject> grid;
  void LateUpdate() override {
    if (captionText)
      captionText->language = value() > 0 ? kLanguageCodes[size_t(value() - 1)] : std::string();
  }
  void RemapRefs(const RefRemapper& m) override {
    UiDropdown::RemapRefs(m);
    m(grid);
  }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<LanguagePicker>(*this);
  }

 protected:
  void OnPointerClick(const UiPointerEvent&) override {
    if (grid) grid->SetActive(true);
  }
};

// The picker's grid: thirteen choices in four columns over the settings card.
void BuildLanguageGrid(const MenuBuilder& b, SceneObject* parent, LanguagePicker* picker) {
  SceneObject* layer = b.Layer(parent, "LanguageGrid", true);
  SceneObject* card = b.Card(layer, {0, 0}, {1180, 560});
  b.Band(card, "languageName", 76, kBlue);
  Ref<SceneObject> self = layer;
  b.CloseButton(card, "LanguageGridClose", [self] {
    if (self) self->SetActive(false);
  });
  for (int choice = 0; choice <= 12; ++choice) {
    const int col = choice % 4, row = choice / 4;
    const Vec2 pos{-429.0f + 286.0f * float(col), 140.0f - 104.0f * float(row)};
    const std::string name = "Language" + std::to_string(choice);
    Ref<LanguagePicker> p = picker;
    MenuBuilder::ButtonParts part = b.Button(
        card, name.c_str(), pos, {270, 90}, choice == 0 ? kPurple : kSlate,
        choice == 0 ? "followDeviceName" : nullptr, 30,
        [p, self, choice] {
          if (self) self->SetActive(false);
          if (p) p->SetValue(choice);
        },
        choice == 0 ? "" : kLanguageNames[size_t(choice - 1)]);
    if (choice > 0) part.label->language = kLanguageCodes[size_t(choice - 1)];
  }
  picker->grid = layer;
  layer->SetActive(false);
}

// One option: a wide button whose label the controller writes ("Rear Steering : Yes").
Ref<UiText> OptionButton(const MenuBuilder& b, SceneObject* parent, const char* name, Vec2 pos,
                         std::function<void()> onClick) {
  return b.Button(parent, name, pos, {570, 86}, kSlate, nullptr, 30, std::move(onClick)).label;
}

}  // namespace

void BuildSettingsScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* m) {
  SceneObject* layer = b.Layer(canvas, "SettingsCanvas", true);
  SceneObject* card = b.Card(layer, {0, 0}, {1220, 620});
  b.Band(card, "settingsTitle", 76, kSlate);
  b.CloseButton(card, "SettingsExitButton", [m] { m->OnSettingsExitClick(); });
  m->settingsTabFace =
      b.Button(card, "OptionsTab", {-165, 182}, {310, kTouchHeight}, kBlue, "optionsTab", 30, [m] {
         m->OnSettingsPanelButtonClick();
       }).face;
  m->controlsTabFace = b.Button(card, "ControlsTab", {165, 182}, {310, kTouchHeight}, kSlate,
                                "controlsTab", 30, [m] { m->OnControlsPanelButtonClick(); })
                           .face;

  // Options.
  UiRect* options = b.At(card, "SettingsContent", {0, -50}, {1180, 420});
  SceneObject* o = &options->gameObject();
  m->transparentText =
      OptionButton(b, o, "TransparentButton", {-292, 150}, [m] { m->OnTransparentButtonClick(); });
  m->rearSteerText =
      OptionButton(b, o, "RearSteerButton", {292, 150}, [m] { m->OnRearSteerButtonClick(); });
  m->limitSteerText = OptionButton(b, o, "LimitVisibilityButton", {-292, 50},
                                   [m] { m->OnLimitVisibilityButtonClick(); });
  m->combineGasText =
      OptionButton(b, o, "CombineGasButton", {292, 50}, [m] { m->OnCombineGasButtonClick(); });
  b.Word(b.At(o, "LanguageLabel", {-400, -56}, {340, 70}), "languageName", 30, kMuted,
         TextAlignH::Right);
  {
    // Looks like the other buttons: a darker lip under the face, the caption on the face.
    UiRect* root = b.At(o, "LanguageDropdown", {50, -56}, {520, 86});
    MenuBuilder::Fill(root, kLanguageLip, kButtonRadius, true);
    UiRect* face = b.Stretch(&root->gameObject(), "Face");
    face->sizeDelta = {0, -kButtonLip};
    face->anchoredPosition = {0, kButtonLip * 0.5f};
    auto* picker = root->gameObject().AddComponent<LanguagePicker>();
    picker->targetGraphic = MenuBuilder::Fill(face, kBlue, kButtonRadius, true);
    UiRect* caption = b.Stretch(&face->gameObject(), "Label");
    caption->sizeDelta = {-28, -10};
    picker->captionText = b.Text(caption, "", 30, kText);
    picker->options.push_back(b.T("followDeviceName"));
    for (const char* n : kLanguageNames) picker->options.emplace_back(n);
    picker->onValueChanged.AddListener([m](int v) { m->LanguageValueChanged(v); });
    m->languageDropdown = picker;
  }
  // The ad card style: the button names the style in use and switches to the other.
  m->adsNetworkText =
      b.Button(o, "AdsChoiceButton", {-292, -160}, {570, 86}, kSlate, nullptr, 28, [m] {
         m->OnAdsChoiceClick();
       }).label;
  b.Button(o, "ResetDefaultsButton", {292, -160}, {570, 86}, kRed, "resetDefaultsButton", 30,
           [m] { m->OnResetDefaultsAskClick(); });
  m->settingsContent = o;

  // Controls: the scheme, and the keys in the keyboard scheme.
  UiRect* controls = b.At(card, "ControlsContent", {0, -50}, {1180, 420});
  SceneObject* c = &controls->gameObject();
  m->touchSchemeFace = b.Button(c, "TouchButton", {-170, 138}, {320, kTouchHeight}, kBlue,
                                "touchSchemeButton", 30, [m] { m->OnTouchButtonClick(); })
                           .face;
  m->keyboardSchemeFace = b.Button(c, "KeyboardButton", {170, 138}, {320, kTouchHeight}, kSlate,
                                   "keyboardSchemeButton", 30, [m] { m->OnVrBtButtonClick(); })
                              .face;
  UiRect* note = b.At(c, "TouchInfoText", {0, -50}, {1000, 240});
  b.Word(note, "touchInfoText", 32, kText, TextAlignH::Center, true);
  m->touchInfoTextObj = &note->gameObject();

  UiRect* keys = b.Stretch(c, "KeyboardContent");
  SceneObject* k = &keys->gameObject();
  b.Word(b.At(k, "KeyHint", {0, 78}, {1120, 36}), "keyHintText", 24, kMuted);
  struct KeyCell {
    const char* name;
    const char* functionKey;
    void (GameControllerStart::*handler)();
  };
  const KeyCell cells[kKeyListSize] = {
      {"KeyW", "keyFnForward", &GameControllerStart::OnClickAxis1L},
      {"KeyS", "keyFnBack", &GameControllerStart::OnClickAxis1R},
      {"KeyA", "keyFnLeft", &GameControllerStart::OnClickAxis2L},
      {"KeyD", "keyFnRight", &GameControllerStart::OnClickAxis2R},
      {"KeyZ", "keyFnRaise", &GameControllerStart::OnClickAxis3L},
      {"KeyX", "keyFnLower", &GameControllerStart::OnClickAxis3R},
      {"KeyQ", "keyFnOut", &GameControllerStart::OnClickAxis4L},
      {"KeyE", "keyFnIn", &GameControllerStart::OnClickAxis4R},
      {"KeyC", "keyFnSwitch", &GameControllerStart::OnClickC},
      {"KeyV", "keyFnView", &GameControllerStart::OnClickV},
      {"KeyT", "keyFnGrip", &GameControllerStart::OnClickT},
  };
  for (int i = 0; i < kKeyListSize; ++i) {
    const KeyCell& cell = cells[i];
    const Vec2 at{-435.0f + 290.0f * float(i % 4), 12.0f - 98.0f * float(i / 4)};
    b.Word(b.At(k, "Function", at + Vec2(-58, 0), {160, 84}), cell.functionKey, 24, kText,
           TextAlignH::Right, true);
    MenuBuilder::ButtonParts p = b.Button(
        k, cell.name, at + Vec2(84, 0), {104, kTouchHeight}, kKeyFace, nullptr, 34,
        [m, h = cell.handler] { (m->*h)(); }, "");
    p.label->color = {0, 0.86f, 1, 1};
    p.label->shadowColor = {0, 0, 0, 0};
    auto* blink = p.label->gameObject().AddComponent<KeyChangeColorChanger>();
    m->keyLabels[size_t(i)] = blink;
  }
  m->keyboardContent = k;
  m->controlsContent = c;
  controls->gameObject().SetActive(false);

  // The reset asks first: it clears all progress.
  {
    SceneObject* ask = b.Layer(layer, "ResetConfirmPanel", true);
    SceneObject* askCard = b.Card(ask, {0, 0}, {760, 380});
    b.Band(askCard, "resetDefaultsButton", 76, kRed);
    b.Word(b.At(askCard, "Text", {0, 20}, {680, 150}), "resetConfirmText", 30, kText,
           TextAlignH::Center, true);
    b.Button(askCard, "ResetYesButton", {-150, -120}, {260, kTouchHeight}, kRed, "yesButton", 32,
             [m] { m->OnResetDefaultsClick(); });
    b.Button(askCard, "ResetNoButton", {150, -120}, {260, kTouchHeight}, kSlate, "noButton", 32,
             [m] { m->OnResetDefaultsCancelClick(); });
    m->resetConfirmPanel = ask;
    ask->SetActive(false);
  }
  BuildLanguageGrid(b, layer, static_cast<LanguagePicker*>(m->languageDropdown.get()));
  m->settingsCanvas = layer;
  layer->SetActive(false);
}

}  // namespace qs

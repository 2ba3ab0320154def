// The help screen: five pages (the goal and scoring, driving, handling containers, handing a
// container over between machines, coins and upgrades), each a heading and a paragraph, with
// buttons to page through them.
#include <string>

#include "engine/core/scene_object.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"

namespace qs {

using namespace menu_look;

void BuildHelpScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* m) {
  SceneObject* layer = b.Layer(canvas, "HelpPanel", true);
  SceneObject* card = b.Card(layer, {0, 0}, {1120, 610});
  b.Band(card, "helpButton", 76, kBlue);
  b.CloseButton(card, "HelpCloseButton", [m] { m->HelpClose(); });
  Ref<SceneObject>* pages[kHelpPages] = {&m->help1obj, &m->help2obj, &m->help3obj, &m->help4obj,
                                         &m->help5obj};
  for (int i = 0; i < kHelpPages; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string title = "help" + n + "Title", body = "help" + n + "Text";
    UiRect* page = b.At(card, ("HelpPage" + n).c_str(), {0, -10}, {1040, 420});
    SceneObject* p = &page->gameObject();
    b.Word(b.At(p, "Heading", {0, 170}, {1000, 60}), title.c_str(), 40, kAmber);
    UiText* text = b.Word(b.At(p, "Text", {0, -30}, {1000, 320}), body.c_str(), 30, kText,
                          TextAlignH::Left, true);
    text->alignV = TextAlignV::Top;
    b.Text(b.At(p, "PageNumber", {0, -226}, {200, 50}), n + " / 5", 28, kMuted);
    *pages[i] = p;
    page->gameObject().SetActive(i == 0);
  }
  b.Button(card, "HelpPreviousButton", {-300, -246}, {260, kTouchHeight}, kSlate, "previousButton",
           30, [m] { m->HelpPrevious(); });
  b.Button(card, "HelpNextButton", {300, -246}, {260, kTouchHeight}, kBlue, "nextButton", 30,
           [m] { m->HelpNext(); });
  m->helpPanelObj = layer;
  layer->SetActive(false);
}

}  // namespace qs

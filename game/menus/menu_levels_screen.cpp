// The level-selection screen: a card with the grid "Panel" (twelve tiles a page, in six
// columns), page arrows on both sides and the page number. The tiles are copies of the
// "LevelButton" template, made by the controller when the menu starts.
#include "engine/core/scene_object.h"
#include "engine/ui/ui_grid_layout.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/level_button_script.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"

namespace qs {

using namespace menu_look;

namespace {

// Tiles: six columns of 150 on a 980-wide grid; two rows of 150 fill its 316.
constexpr Vec2 kTile{150, 150};
constexpr Vec2 kTileGap{16, 16};
constexpr int kColumns = 6;
const Vec4 kTileColor{0.20f, 0.42f, 0.78f, 1};

// A page arrow: a button with a triangle pointing left (-1) or right (+1).
void PageArrow(const MenuBuilder& b, SceneObject* card, const char* name, float side,
               std::function<void()> onClick) {
  MenuBuilder::ButtonParts p =
      b.Button(card, name, {side * 532, -10}, {96, 190}, kSlate, nullptr, 10, std::move(onClick));
  UiRect* arrow = b.At(&p.face->gameObject(), "Arrow", {0, 0}, {50, 50});
  arrow->transform().setLocalEulerAngles({0, 0, side > 0 ? -90.0f : 90.0f});
  MenuBuilder::Fill(arrow, kText, 0)->shape = UiImage::Shape::Arrow;
}

// The template of a level tile: the number, and a padlock that shows on locked levels.
SceneObject* LevelButtonTemplate(const MenuBuilder& b, SceneObject* parent) {
  MenuBuilder::ButtonParts p =
      b.Button(parent, "LevelButton", {0, 0}, kTile, kTileColor, nullptr, 64, nullptr, "0");
  SceneObject* tile = &p.button->gameObject();
  tile->AddComponent<LevelButtonScript>();
  UiRect* lock = b.Rect(tile, "Lock", {1, 1}, {1, 1}, {-10, -14}, {34, 40});
  UiRect* shackle = b.Rect(&lock->gameObject(), "Shackle", {0.5f, 1}, {0.5f, 1}, {0, 0}, {24, 26});
  MenuBuilder::Fill(shackle, kMuted, 0)->shape = UiImage::Shape::Circle;
  UiRect* hole = b.At(&shackle->gameObject(), "Hole", {0, 0}, {12, 14});
  MenuBuilder::Fill(hole, kTileColor, 0)->shape = UiImage::Shape::Circle;
  UiRect* body = b.Rect(&lock->gameObject(), "Body", {0.5f, 0}, {0.5f, 0}, {0, 0}, {34, 24});
  MenuBuilder::Fill(body, kMuted, 5);
  tile->SetActive(false);
  return tile;
}

}  // namespace

void BuildLevelsScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* m) {
  SceneObject* layer = b.Layer(canvas, "LevelsCanvas", true);
  SceneObject* card = b.Card(layer, {0, 0}, {1210, 600});
  b.Band(card, "selectLevelTitle", 76, kBlue);
  b.CloseButton(card, "LevelsCancelButton", [m] { m->OnLevelsCancelClick(); });

  UiRect* panel = b.At(card, "Panel", {0, 0}, {980, 2 * kTile.y + kTileGap.y});
  auto* grid = panel->gameObject().AddComponent<UiGridLayout>();
  grid->cellSize = kTile;
  grid->spacing = kTileGap;
  grid->columns = kColumns;

  PageArrow(b, card, "LevelsPreviousButton", -1, [m] { m->LevelsPrevious(); });
  PageArrow(b, card, "LevelsNextButton", 1, [m] { m->LevelsNext(); });
  UiRect* page = b.Rect(card, "PageText", {0.5f, 0}, {0.5f, 0}, {0, 26}, {300, 60});
  m->levelsPageText = b.Text(page, "1 / 3", 34, kMuted);

  // The template waits outside the grid, hidden, so it takes no cell.
  LevelButtonTemplate(b, layer);
  m->levelsCanvas = layer;
  layer->SetActive(false);
}

}  // namespace qs

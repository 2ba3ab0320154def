// The upgrade showroom: the four upgradable machines stand on a floor of their own, away from
// the menu's backdrop, each with a camera that frames it on the left of the screen; the panel on
// the right holds the machine's name, its speed, the next upgrade's gain and price, the level
// bar and the buy button. Only the camera of the machine on show draws, above the backdrop's.
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_scrollbar.h"
#include "game/flow/display_texts.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"
#include "game/scenes/render_yard.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

using namespace menu_look;

namespace {

// Where the showroom stands: far enough from the yard backdrop that neither shows in the
// other's cameras, on the yard's ground height (the renderer's shadows expect it there).
const Vec3 kShowroomOrigin{2400, YardMeasures::kGroundY, 0};
constexpr float kMachineSpacing = 120;  // metres between the machines on the floor
constexpr float kCameraFov = 38;
// The camera sits this far round from the machine's front, and this high above its middle,
// and looks this share of the machine's size to the right of it, so the machine stands on the
// left of the screen, clear of the panel.
constexpr float kCameraYawDeg = 35, kCameraRise = 0.25f, kFrameShift = 0.42f;

// Showroom order (see the controller): sideloader, straddle carrier, port truck, reachstacker.
constexpr int kShowroomVehicle[kShowroomMachines] = {kSideloader, kStraddle, kPortTruck,
                                                     kReachstacker};

Camera* ShowroomCamera(Scene& scene, const MachineModel& model, const Vec3& root, int i) {
  const Vec3 centre = root + model.centre;
  const float radius = 0.5f * glm::length(model.size);
  const float dist = radius / std::sin(kCameraFov * 0.5f * kDeg2Rad) * 1.05f;
  const float yaw = kCameraYawDeg * kDeg2Rad;
  const Vec3 dir = glm::normalize(Vec3(std::sin(yaw), kCameraRise, std::cos(yaw)));
  SceneObject* o = scene.CreateObject("ShowroomCamera" + std::to_string(i));
  o->transform().setPosition(centre + dir * dist);
  // Seen from the camera, right is the cross of up and the view direction (left-handed).
  const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), -dir));
  o->transform().lookAt(centre + right * (radius * kFrameShift * 2));
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = kCameraFov;
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 600;
  cam->depth = 1;
  cam->setEnabled(false);
  return cam;
}

void BuildShowroom(Scene& scene, GameControllerStart* m) {
  MachineDimensions dims;
  std::string error;
  if (!LoadMachineDimensions(AssetDir() + "/machines", &dims, &error)) {
    Log::Error("showroom: " + error + "; the machines are not shown");
    return;
  }
  auto floorMat = std::make_shared<Material>("showroom floor", Vec4(0.86f, 0.86f, 0.84f, 1));
  floorMat->mainTexture = textures::Concrete();
  SceneObject* floor = scene.CreateObject("ShowroomFloor");
  floor->transform().setPosition(kShowroomOrigin + Vec3(kMachineSpacing * 1.5f, 0, 0));
  floor->AddComponent<MeshRenderer>(meshes::Plane(700, 400, 28), floorMat)->castShadows = false;
  Ref<Camera>* cams[kShowroomMachines] = {&m->sideloaderTruckOutCamera, &m->straddleOutCamera,
                                          &m->truckOutCamera, &m->reachOutCamera};
  for (int i = 0; i < kShowroomMachines; ++i) {
    const MachineInfo& info = *MachineByIndex(kShowroomVehicle[i]);
    const Vec3 at = kShowroomOrigin + Vec3(kMachineSpacing * float(i), 0, 0);
    SceneObject* root = scene.CreateObject("Showroom_" + std::string(info.rootName));
    root->transform().setPosition(at);
    const MachineModel model = BuildMachineModel(scene, root, info.index, dims);
    *cams[i] = ShowroomCamera(scene, model, at, i);
  }
}

// A line of the panel, written by the controller.
Ref<UiText> Line(const MenuBuilder& b, SceneObject* card, const char* name, float y, float size,
                 Vec4 color, Vec2 box = {480, 56}) {
  return b.Text(b.At(card, name, {0, y}, box), "", size, color);
}

}  // namespace

void BuildUpgradeScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* m) {
  BuildShowroom(b.scene, m);

  SceneObject* layer = b.Layer(canvas, "UpgradePanel", false);
  UiRect* side = b.Rect(layer, "Side", {1, 0.5f}, {1, 0.5f}, {-20, 0}, {546, 626});
  SceneObject* card = b.Card(&side->gameObject(), {0, 0}, {540, 620});
  b.Band(card, "upgradesButton", 76, kPurple);
  b.CloseButton(card, "UpgradeCloseButton", [m] { m->OnClickCloseUpgradePanel(); });

  m->earnedXpText = Line(b, card, "EarnedXpText", 196, 28, kAmber);
  // Between the arrows.
  m->vehicleText = Line(b, card, "VehicleText", 108, 40, kText, {300, 100});
  m->vehicleText->wrap = true;
  for (float side : {-1.0f, 1.0f}) {
    MenuBuilder::ButtonParts p =
        b.Button(card, side < 0 ? "PreviousVehicleButton" : "NextVehicleButton", {side * 205, 108},
                 {90, 96}, kSlate, nullptr, 10,
                 side < 0 ? std::function<void()>([m] { m->PreviousVehicle(); })
                          : std::function<void()>([m] { m->NextVehicle(); }));
    UiRect* arrow = b.At(&p.face->gameObject(), "Arrow", {0, 0}, {44, 44});
    arrow->transform().setLocalEulerAngles({0, 0, side > 0 ? -90.0f : 90.0f});
    MenuBuilder::Fill(arrow, kText, 0)->shape = UiImage::Shape::Arrow;
  }
  m->maxSpeedText = Line(b, card, "MaxSpeedText", 20, 32, kText);

  // The level bar: a track with a handle whose share of it is the level (a quarter a level).
  UiRect* track = b.At(card, "LevelBar", {0, -44}, {440, 34});
  MenuBuilder::Fill(track, kRow, 17);
  auto* bar = track->gameObject().AddComponent<UiScrollbar>();
  bar->interactable = false;
  UiRect* area = b.Stretch(&track->gameObject(), "Area");
  area->sizeDelta = {-8, -8};
  UiRect* handle = b.Stretch(&area->gameObject(), "Handle");
  MenuBuilder::Fill(handle, kGreen, 13);
  bar->handleRect = handle;
  bar->SetValueWithoutNotify(0);
  bar->SetSize(0.25f);
  m->upgradeScrollbar = bar;

  m->upgradeSpeedText = Line(b, card, "UpgradeSpeedText", -104, 32, kGreen);
  m->upgradeCostText = Line(b, card, "UpgradeCostText", -156, 28, kText);
  m->upgradeCostText->wrap = true;
  m->upgradeButton =
      b.Button(card, "UpgradeVehicleButton", {0, -240}, {340, 90}, kGreen, "buyButton", 34, [m] {
         m->OnClickUpgradeVehicleButton();
       }).button;
  m->upgradePanel = layer;
  layer->SetActive(false);
}

}  // namespace qs

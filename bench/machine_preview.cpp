// Pictures of the machine models, for looking at: each machine built from assets/machines on a
// concrete floor, a 40 ft box standing beside it, a box hanging at its spreader's spawn pivot
// and a person for scale, seen at three-quarters and straight from the front; the port truck
// with its trailer and a box on the trailer's pivot; then a hand-made stretch of yard with the
// quay, the moored ship under the ship-to-shore crane, and the train; and, when the yard file
// loads, the whole yard as it lays things out.
//
//   machine_preview --png DIR     (SDL_VIDEODRIVER=offscreen draws without a display)
//
// Prints each model's overall size and its spreader's rest height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/obb.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "game/flow/display_texts.h"
#include "game/levels/yard_data.h"
#include "game/scenes/render_yard.h"
#include "game/scenes/yard_scenery.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"

namespace {

using qs::Vec3;
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kGround = -69.57f;

struct Stage {
  qs::Scene scene{"preview"};
  qs::Camera* camera = nullptr;
  std::vector<std::shared_ptr<qs::Material>> liveries = qs::ContainerLiveryMaterials();
  std::shared_ptr<qs::Mesh> box = qs::ContainerBoxMesh(true);

  Stage() {
    qs::SceneObject* cam = scene.CreateObject("Preview Camera");
    camera = cam->AddComponent<qs::Camera>();
    camera->fieldOfView = 40.0f;
    camera->farClipPlane = 3000.0f;
    camera->nearClipPlane = 0.5f;
    scene.system<qs::RenderWorld>().settings.groundHeight = kGround;
  }
  void Floor(float size) {
    auto m = std::make_shared<qs::Material>("floor", qs::Vec4(0.9f, 0.9f, 0.88f, 1));
    m->mainTexture = qs::textures::Concrete();
    qs::SceneObject* f = scene.CreateObject("Floor");
    f->transform().setPosition({0, kGround, 0});
    f->AddComponent<qs::MeshRenderer>(qs::meshes::Plane(size, size, 16.0f), m)->castShadows = false;
  }
  qs::SceneObject* Box(const Vec3& centre, float yaw, int livery) {
    qs::SceneObject* b = scene.CreateObject("Box");
    b->transform().setPositionAndRotation(centre, qs::AngleAxis(yaw, qs::kUp));
    b->AddComponent<qs::MeshRenderer>(box, liveries[size_t(livery) % liveries.size()]);
    return b;
  }
  void Person(const Vec3& feet) {
    auto m = std::make_shared<qs::Material>("hi-vis", qs::Vec4(1.0f, 0.45f, 0.05f, 1));
    qs::SceneObject* p = scene.CreateObject("Person");
    p->transform().setPosition(feet + Vec3(0, 0.9f, 0));
    p->AddComponent<qs::MeshRenderer>(qs::meshes::Box({0.5f, 1.8f, 0.3f}), m);
  }
  // Looks at `at` from the direction `from` (need not be unit) so that a sphere of `radius`
  // fills the view.
  void Look(const Vec3& at, const Vec3& from, float radius) {
    const float dist = radius / std::sin(camera->fieldOfView * 0.5f * qs::kDeg2Rad) * 0.8f;
    qs::Transform& t = camera->gameObject().transform();
    t.setPosition(at + glm::normalize(from) * dist);
    t.lookAt(at);
  }
};

bool Shoot(qs::GlRenderer& r, Stage& s, const std::string& dir, const std::string& name) {
  if (dir.empty()) return true;
  const std::string path = dir + "/" + name + ".png";
  r.CaptureNextFrame(path);
  r.OnRender(s.scene);
  if (!r.captureError().empty()) {
    std::fprintf(stderr, "machine_preview: %s: %s\n", path.c_str(), r.captureError().c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

// World bounds of everything drawn under root, and of `also`.
qs::Bounds WorldBounds(qs::SceneObject* root, qs::SceneObject* also) {
  std::vector<qs::MeshRenderer*> rs;
  root->GetComponentsInChildren(rs);
  if (also) rs.push_back(also->GetComponent<qs::MeshRenderer>());
  qs::Bounds b{Vec3(1e9f), Vec3(-1e9f)};
  for (qs::MeshRenderer* r : rs) {
    const qs::Mat4& m = r->gameObject().transform().localToWorld();
    const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
    for (int i = 0; i < 8; ++i) {
      const Vec3 p(m * qs::Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1));
      b.min = glm::min(b.min, p);
      b.max = glm::max(b.max, p);
    }
  }
  return b;
}

void Report(const char* name, const qs::MachineModel& m) {
  std::vector<qs::MeshRenderer*> rs;
  m.root->GetComponentsInChildren(rs, true);
  std::printf(
      "%-12s size %6.2f x %6.2f x %6.2f m (w x h x l), centre (%.2f, %.2f, %.2f), "
      "spreader at rest %.2f m, %zu wheels, %zu drawn parts\n",
      name, m.size.x, m.size.y, m.size.z, m.centre.x, m.centre.y, m.centre.z, m.spreaderRestHeight,
      m.wheels.size(), rs.size());
}

// One machine on its floor with a box beside it and a box at its spreader.
bool PreviewMachine(qs::GlRenderer& r, const qs::MachineDimensions& dims, int index,
                    const std::string& dir) {
  Stage s;
  const qs::MachineInfo& info = *qs::MachineByIndex(index);
  s.Floor(600.0f);
  qs::SceneObject* root = s.scene.CreateObject(std::string(info.rootName));
  root->transform().setPosition({0, kGround, 0});
  qs::MachineModel m = qs::BuildMachineModel(s.scene, root, index, dims);
  Report(std::string(info.key).c_str(), m);
  if (index == qs::kPortTruck) {
    qs::SceneObject* trailer = s.scene.CreateObject("trailerObj");
    const float back = dims.truck.fifthWheelZ - dims.trailer.kingpinZ;
    trailer->transform().setPosition({0, kGround, back});
    qs::MachineModel t = qs::BuildTrailerModel(s.scene, trailer, dims);
    Report("trailer", t);
    qs::SceneObject* pivot = t.part("containerPivot");
    s.Box(pivot->transform().position(), qs::Yaw(pivot->transform().rotation()), 2);
    m.centre.z += back * 0.5f;
    m.size.z -= back;
  }
  // A 40 ft box needs the reachstacker's arms run out.
  for (const char* arm : {"armLeft", "armRight"})
    if (qs::SceneObject* a = m.part(arm)) {
      const qs::PartMotion& mo = m.motions.at(arm);
      a->transform().setLocalPosition(a->transform().localPosition() + mo.axis * mo.max);
    }
  qs::SceneObject* carried = nullptr;
  if (qs::SceneObject* spawn = m.part("spawnPivot"))
    carried = s.Box(spawn->transform().position(), qs::Yaw(spawn->transform().rotation()), 3);
  // The box on the ground on the far side from the cameras (which look from +X and +Z), and a
  // person by it.
  const float halfWidth =
      std::max(m.size.x * 0.5f - m.centre.x, 6.1f * (index == qs::kReachstacker));
  const Vec3 boxAt(-halfWidth - 3.0f - 1.22f, kGround + 1.295f, m.centre.z);
  s.Box(boxAt, 0.0f, 1);
  s.Person(Vec3(boxAt.x - 2.0f, kGround, boxAt.z + 7.5f));
  s.scene.StartPending();

  const Vec3 c = root->transform().transformPoint(m.centre);
  const float radius = glm::length(m.size) * 0.5f + 3.0f;
  s.Look(c, {1.0f, 0.55f, 1.3f}, radius);
  bool ok = Shoot(r, s, dir, std::string(info.key) + "_three_quarter");
  s.Look(c, {0.0f, 0.12f, 1.0f}, radius);
  ok &= Shoot(r, s, dir, std::string(info.key) + "_front");
  s.Look(c, {1.0f, 0.12f, 0.0f}, radius);
  ok &= Shoot(r, s, dir, std::string(info.key) + "_side");
  // At work: each motion to the end the levels use most, the box following the spawn pivot.
  std::vector<std::pair<const char*, bool>> work;  // motion, to its max (else its min)
  if (index == qs::kReachstacker) work = {{"luff", false}, {"level", true}, {"telescope", true}};
  if (index == qs::kSideloader)
    work = {{"slide", true}, {"lift", false}, {"stabiliserFront", true}, {"stabiliserRear", true}};
  if (index == qs::kPortalCrane) work = {{"luff", true}, {"level", true}, {"slew", false}};
  if (index == qs::kRtgCrane || index == qs::kShipCrane) work = {{"trolley", true}};
  if (work.empty()) return ok;
  for (const auto& [name, toMax] : work) {
    const qs::PartMotion& mo = m.motions.at(name);
    qs::Transform& t = m.part(mo.part)->transform();
    const float v = toMax ? mo.max : mo.min;
    if (!mo.rotation)
      t.setLocalPosition(t.localPosition() + mo.axis * v);
    else
      t.setLocalRotation(qs::AngleAxis(std::string(name) == "slew" ? -70.0f : v, mo.axis) *
                         t.localRotation());
  }
  // The cylinder halves face each other again, as the machine keeps them every frame.
  for (const char* side : {"Left", "Right"}) {
    qs::SceneObject* up = m.part(std::string("lift") + side + "Up");
    qs::SceneObject* down = m.part(std::string("lift") + side + "Down");
    if (!up || !down) continue;
    up->transform().lookAt(down->transform().position());
    down->transform().lookAt(up->transform().position());
  }
  if (qs::SceneObject* up = m.part("upperArm")) {
    qs::SceneObject* ext = m.part("extensionArm");
    up->transform().lookAt(ext->transform().position());
    ext->transform().lookAt(up->transform().position());
  }
  if (qs::SceneObject* spawn = m.part("spawnPivot"))
    carried->transform().setPositionAndRotation(spawn->transform().position(),
                                                spawn->transform().rotation());
  const qs::Bounds posed = WorldBounds(root, carried);
  s.Look(posed.center(), {1.0f, 0.45f, 1.1f}, glm::length(posed.size()) * 0.5f + 3.0f);
  ok &= Shoot(r, s, dir, std::string(info.key) + "_at_work");
  return ok;
}

// A stretch of quay by hand, as the yard file will give it: the quay and its rails, the water
// beyond, a lane along the quay, the ship moored at the quay edge and the train inland.
qs::YardData HandYard(const qs::MachineDimensions& dims) {
  qs::YardData y;
  y.groundY = kGround;
  const float railX = 0.0f;  // the crane's root between its rails
  const float quayEdge = railX + dims.ship.quayEdgeX;
  auto surf = [&](const char* name, const char* kind, Vec3 at, Vec3 size) {
    qs::SurfaceData s;
    s.name = name;
    s.kind = kind;
    s.area.pose.position = at;
    s.area.size = size;
    y.surfaces.push_back(s);
  };
  surf("quay", "quay", {quayEdge - 35.0f, kGround, 0}, {70.0f, 0, 400.0f});
  surf("water", "water", {quayEdge + 300.0f, kGround, 0}, {600.0f, 0, 600.0f});
  for (float sx : {-1.0f, 1.0f})
    surf("sts rail", "rail", {railX + sx * dims.ship.gauge * 0.5f, kGround, 0}, {1.0f, 0, 380.0f});
  surf("quay lane", "lane", {railX + dims.ship.trolleyRestX, kGround, 0}, {8.0f, 0, 380.0f});
  surf("yard lane", "lane", {railX - 60.0f, kGround, 0}, {12.0f, 0, 380.0f});
  surf("cross lane", "lane", {railX - 100.0f, kGround, -120.0f}, {160.0f, 0, 12.0f});
  surf("pad", "pad", {railX - 110.0f, kGround, 40.0f}, {50.0f, 0, 120.0f});

  // The ship: its first column 1.5 m of fenders and its side margin off the quay edge.
  qs::Pose ship;
  ship.position = {quayEdge + 1.5f + qs::SceneryMeasures::kShipSideMargin, kGround + 6.0f + 1.295f,
                   -50.0f};
  y.corners["containerShip"] = ship;
  qs::YardArea sa;
  sa.name = "ship";
  sa.corners = {"containerShip"};
  sa.w = 15, sa.l = 9, sa.h = 8;
  y.areas.push_back(sa);
  // The train on a track inland, its rails 0.15 m over the ground.
  qs::Pose train;
  train.position = {railX - 80.0f,
                    kGround + 0.15f + qs::SceneryMeasures::kWagonDeckAboveRail + 1.295f, -80.0f};
  y.corners["containerTrain"] = train;
  qs::YardArea ta;
  ta.name = "train";
  ta.corners = {"containerTrain"};
  ta.w = 1, ta.l = 8, ta.h = 1, ta.z = qs::SceneryMeasures::kWagonPitch;
  y.areas.push_back(ta);
  y.machines[qs::kShipCrane].start.position = {railX, kGround, 0};
  y.outOfArea.pose.position = {railX - 60.0f, kGround, 0};
  y.outOfArea.size = {300.0f, 50.0f, 400.0f};
  return y;
}

bool PreviewYard(qs::GlRenderer& r, const qs::MachineDimensions& dims, const std::string& dir) {
  Stage s;
  const qs::YardData y = HandYard(dims);
  qs::BuildYardScenery(s.scene, y);
  qs::SceneObject* crane = s.scene.CreateObject("shipCraneObj");
  crane->transform().setPosition(y.machines[qs::kShipCrane].start.position);
  qs::MachineModel sts = qs::BuildMachineModel(s.scene, crane, qs::kShipCrane, dims);
  // Boxes on the ship: a few stacks of uneven height across the bays, and one on each wagon.
  const qs::Pose& sc = *y.corner("containerShip");
  int n = 0;
  for (int row = 0; row < 9; ++row)
    for (int col = 0; col < 15; ++col) {
      const int h = (row * 7 + col * 3) % 6;
      for (int t = 0; t < h; ++t)
        s.Box(sc.position + Vec3(col * 2.53f, t * 2.62f, row * 12.77f), 0.0f, n++);
    }
  const qs::Pose& tc = *y.corner("containerTrain");
  for (int w = 0; w < 8; ++w)
    if (w != 3) s.Box(tc.position + Vec3(0, 0, w * qs::SceneryMeasures::kWagonPitch), 0.0f, w);
  // A truck under the crane, waiting.
  qs::SceneObject* truck = s.scene.CreateObject("truckObj");
  truck->transform().setPosition({dims.ship.trolleyRestX, kGround, 10.0f});
  qs::BuildMachineModel(s.scene, truck, qs::kPortTruck, dims);
  qs::SceneObject* trailer = s.scene.CreateObject("trailerObj");
  trailer->transform().setPosition(
      {dims.ship.trolleyRestX, kGround, 10.0f + dims.truck.fifthWheelZ - dims.trailer.kingpinZ});
  qs::BuildTrailerModel(s.scene, trailer, dims);
  s.scene.StartPending();
  Report("ship crane", sts);

  const Vec3 shipMid = sc.position + Vec3(7 * 2.53f, 0, 4 * 12.77f);
  s.camera->fieldOfView = 45.0f;
  s.Look(shipMid + Vec3(-10, 0, -10), {-0.9f, 0.7f, -1.0f}, 110.0f);
  bool ok = Shoot(r, s, dir, "yard_quay");
  s.Look(shipMid, {0.3f, 0.5f, -1.0f}, 90.0f);
  ok &= Shoot(r, s, dir, "ship_from_stern");
  s.Look(shipMid + Vec3(0, 0, 0), {1.0f, 0.35f, 0.25f}, 95.0f);
  ok &= Shoot(r, s, dir, "ship_from_sea");
  const Vec3 trainMid = tc.position + Vec3(0, 0, 3.5f * qs::SceneryMeasures::kWagonPitch);
  s.Look(trainMid, {1.0f, 0.45f, 0.6f}, 60.0f);
  ok &= Shoot(r, s, dir, "train");
  s.Look(tc.position + Vec3(0, 0, 2 * qs::SceneryMeasures::kWagonPitch), {1.0f, 0.25f, 0.2f},
         16.0f);
  ok &= Shoot(r, s, dir, "train_close");
  return ok;
}

// The level scene's yard as the yard file lays it: the scenery, every machine at its start pose
// with the trailers, from above and at the quay, the RTG block and the train.
bool PreviewRealYard(qs::GlRenderer& r, const qs::MachineDimensions& dims, const std::string& dir) {
  qs::YardData y;
  std::string error;
  if (!qs::LoadYard(qs::AssetDir() + "/yard.json", &y, &error)) {
    std::printf("no yard file to picture (%s)\n", error.c_str());
    return true;
  }
  Stage s;
  qs::BuildYardScenery(s.scene, y);
  for (const qs::MachineInfo& m : qs::kMachines) {
    qs::SceneObject* root = s.scene.CreateObject(std::string(m.rootName));
    const qs::Pose& p = y.machines[size_t(m.index)].start;
    root->transform().setPositionAndRotation(p.position, p.rotation());
    qs::BuildMachineModel(s.scene, root, m.index, dims);
  }
  for (const qs::Pose* p : {&y.trailerStart, &y.autoTrailerStart}) {
    qs::SceneObject* t = s.scene.CreateObject("trailerObj");
    t->transform().setPositionAndRotation(p->position, p->rotation());
    qs::BuildTrailerModel(s.scene, t, dims);
  }
  qs::SceneObject* auto_ = s.scene.CreateObject("truckAutoObj");
  auto_->transform().setPositionAndRotation(y.autoTruck.start.position,
                                            y.autoTruck.start.rotation());
  qs::BuildMachineModel(s.scene, auto_, qs::kPortTruck, dims);
  // Every corner object as a box, so the areas show where their stacks begin.
  int n = 0;
  for (const auto& [name, pose] : y.corners) s.Box(pose.position, pose.euler.y, n++);
  s.scene.StartPending();
  const Vec3 mid = y.outOfArea.pose.position;
  s.camera->fieldOfView = 50.0f;
  s.Look(mid + Vec3(0, -30.0f, 0), {-0.6f, 1.1f, -0.8f}, 260.0f);
  bool ok = Shoot(r, s, dir, "real_yard_overview");
  const Vec3 sts = y.machines[qs::kShipCrane].start.position;
  s.Look(sts + Vec3(20, 10, 0), {-1.0f, 0.55f, -0.7f}, 85.0f);
  ok &= Shoot(r, s, dir, "real_yard_quay");
  const Vec3 rtg = y.machines[qs::kRtgCrane].start.position;
  s.Look(rtg + Vec3(0, 8, 10), {-0.8f, 0.6f, -1.0f}, 40.0f);
  ok &= Shoot(r, s, dir, "real_yard_rtg");
  if (const qs::Pose* t = y.corner("containerTrain")) {
    s.Look(t->position + Vec3(0, 0, 30), {1.0f, 0.5f, -0.6f}, 45.0f);
    ok &= Shoot(r, s, dir, "real_yard_train");
  }
  const Vec3 portal = y.machines[qs::kPortalCrane].start.position;
  s.Look(portal + Vec3(-15, 10, 0), {0.8f, 0.6f, -1.0f}, 50.0f);
  ok &= Shoot(r, s, dir, "real_yard_portal");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: machine_preview [--png DIR]\n");
      return 2;
    }
  qs::MachineDimensions dims;
  std::string error;
  if (!qs::LoadMachineDimensions(qs::AssetDir() + "/machines", &dims, &error)) {
    std::fprintf(stderr, "machine_preview: %s\n", error.c_str());
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  qs::Window window;
  if (!window.Open("machine preview", kWidth, kHeight, &error)) {
    std::fprintf(stderr, "machine_preview: %s\n", error.c_str());
    return 1;
  }
  window.SetVsync(false);
  qs::GlRenderer renderer(&window);
  if (!renderer.Init(&error)) {
    std::fprintf(stderr, "machine_preview: %s\n", error.c_str());
    return 1;
  }
  bool ok = true;
  for (int i = 0; i < qs::kVehicleCount; ++i) ok &= PreviewMachine(renderer, dims, i, dir);
  ok &= PreviewYard(renderer, dims, dir);
  ok &= PreviewRealYard(renderer, dims, dir);
  return ok ? 0 : 1;
}

#include "game/levels/container_templates.h"

#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/scenes/render_yard.h"

namespace qs {
namespace {

// Four liveries beside the operators' own six, so the ten plain templates all differ.
const Livery kExtraLiveries[] = {
    {"HARBOURGATE", {0.16f, 0.50f, 0.62f, 1}, {0.98f, 0.98f, 0.96f, 1}, 2},
    {"OSTRAVEN", {0.62f, 0.30f, 0.18f, 1}, {0.95f, 0.88f, 0.55f, 1}, 0},
    {"MERIDIAN", {0.20f, 0.22f, 0.26f, 1}, {0.90f, 0.55f, 0.10f, 1}, 1},
    {"CALDERA", {0.78f, 0.78f, 0.74f, 1}, {0.10f, 0.30f, 0.60f, 1}, 3},
};
// The marked boxes: safety lime with black stripes, a colour no operator paints its boxes in,
// so the box to move reads at a glance even from a crane cab 40 m up.
const Livery kMarked{"MOVE", {0.78f, 1.0f, 0.05f, 1}, {0.05f, 0.05f, 0.05f, 1}, 3};
// The liveries' sheet holds each box at 512 x 256 texels: 2.4 cm a texel along a 40 ft wall.
constexpr int kContainerSheetShrink = 2;

std::shared_ptr<Material> Lit(const char* name, const Vec4& c, std::shared_ptr<Texture> tex,
                              float specular = 0.25f) {
  auto m = std::make_shared<Material>(name, c);
  m->mainTexture = std::move(tex);
  m->specular = specular;
  return m;
}

std::shared_ptr<Material> Unlit(const char* name, const Vec4& c, bool transparent = false) {
  auto m = std::make_shared<Material>(name, c);
  m->unlit = true;
  m->transparent = transparent;
  return m;
}

SceneObject* MakeContainer(Scene& s, Transform* parent, const std::string& name,
                           std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
  SceneObject* c = s.CreateObject(name, parent);
  c->tag = "Container";
  c->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  auto* body = c->AddComponent<RigidBody>(kContainerMass);
  // Stacked boxes are spawned exactly at rest; asleep they cost nothing until touched.
  body->startAsleep = true;
  c->AddComponent<BoxCollider>(kContainerLocalSize);
  // Standing, a box can only move straight up and down.
  c->AddComponent<ConfigurableJoint>()->yMotion = JointMotion::Free;
  // The spreader's corner sensors look for this: the top of the box with its corner castings.
  SceneObject* top = s.CreateObject("ContainerCollider", &c->transform());
  top->tag = "ContainerCollider";
  top->transform().setLocalPosition({0, kContainerSize.y * 0.5f - 0.3f, 0});
  top->AddComponent<BoxCollider>(Vec3(kContainerLocalSize.x, 0.6f, kContainerLocalSize.z));
  return c;
}

void Part(Scene& s, const char* name, Transform* parent, const Vec3& pos,
          std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, bool shadows = true) {
  SceneObject* o = s.CreateObject(name, parent);
  o->transform().setLocalPosition(pos);
  auto* r = o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  r->castShadows = shadows;
}

// A 40 ft box with its length along its own x, textured with the container atlas.
std::shared_ptr<Mesh> LengthAlongXBoxMesh() {
  BoxUv uv;
  using A = textures::ContainerAtlas;
  uv.face[4] = uv.face[5] = A::kSide;
  uv.face[2] = uv.face[3] = A::kRoof;
  uv.face[0] = A::kFront;
  uv.face[1] = A::kDoors;
  return meshes::Box(kContainerLocalSize, uv);
}

// The container liveries never change, so they are painted once per process and shared by
// every build of the scene: all twenty boxes in one sheet at half the size of a lone box's
// texture (a quarter of the memory and of the upload a level's first frame waits for; from any
// camera the full size only showed in the first mipmap level anyway).
const textures::ContainerSheet& ContainerTextures() {
  static const textures::ContainerSheet sheet = [] {
    std::vector<textures::ContainerSheet::Box> boxes;
    std::vector<Livery> plain = textures::Liveries();
    for (const Livery& l : kExtraLiveries) plain.push_back(l);
    uint32_t seed = 101;
    for (int i = 0; i < kPlainTemplates; ++i)
      boxes.push_back({plain[size_t(i) % plain.size()], seed++});
    for (int i = 0; i < kMarkedTemplates; ++i) boxes.push_back({kMarked, seed++});
    return textures::ContainerSheetFor(boxes, kContainerSheetShrink);
  }();
  return sheet;
}

}  // namespace

SceneObject* MakeArrow(Scene& s, const char* name, const Vec4& color, Transform* parent) {
  SceneObject* a = s.CreateObject(name, parent);
  SceneObject* mesh = s.CreateObject("ArrowMesh", &a->transform());
  // The arrow mesh points along +Z; tipped down it points at the box below.
  mesh->transform().setLocalPositionAndRotation({0, 2.0f, 0}, QuatFromEuler(90, 0, 0));
  auto* r = mesh->AddComponent<MeshRenderer>(meshes::Arrow(4.0f, 2.2f, 0.5f), Unlit(name, color));
  r->castShadows = false;
  a->AddComponent<MoveAndRotateArrow>();
  return a;
}

LevelTemplates BuildLevelTemplates(Scene& s, GameController* gameRoot) {
  LevelTemplates t;
  SceneObject* root = s.CreateObject("Templates");
  Transform* tr = &root->transform();
  auto box = LengthAlongXBoxMesh();
  const textures::ContainerSheet& sheet = ContainerTextures();
  for (int i = 0; i < kPlainTemplates + kMarkedTemplates; ++i) {
    const bool marked = i >= kPlainTemplates;
    const std::string name = marked ? "MarkedContainer" + std::to_string(i - kPlainTemplates)
                                    : "Container" + std::to_string(i);
    auto mat = Lit(marked ? "marked" : "livery", Vec4(1.0f), sheet.texture, marked ? 0.4f : 0.25f);
    const Vec4 cell = sheet.cells[size_t(i)];
    mat->SetTextureScale("_MainTex", Vec2(cell.x, cell.y));
    mat->SetTextureOffset("_MainTex", Vec2(cell.z, cell.w));
    t.containers.push_back(MakeContainer(s, tr, name, box, std::move(mat)));
  }

  t.arrowGreen = MakeArrow(s, "arrowGreen", {0.1f, 0.95f, 0.2f, 1}, tr);
  t.arrowRed = MakeArrow(s, "arrowRed", {1.0f, 0.15f, 0.1f, 1}, tr);

  // The destination: a glowing frame the size of a box where the carried box must go. Its
  // root has the fixed rotation of every destination, so the frame is drawn in a child turned
  // back to the world's axes.
  SceneObject* d = s.CreateObject("containerDestination", tr);
  d->tag = "ContainerDestination";
  auto* place = d->AddComponent<ContainerAtDestination>();
  place->gameRoot = gameRoot;
  const Quat dRot = QuatFromEuler(kDestinationEuler);
  // Sized in the root's axes: local x runs along world Z, y across, z up (see the rotation).
  d->AddComponent<BoxCollider>(Vec3(kContainerSize.z, kContainerSize.x, kContainerSize.y), Vec3(0),
                               true);
  SceneObject* frame = s.CreateObject("Frame", &d->transform());
  frame->transform().setLocalRotation(glm::inverse(dRot));
  {
    const Vec3 h = kContainerSize * 0.5f;
    const float bar = 0.18f;
    auto mark = Unlit("destination", {1.0f, 0.85f, 0.0f, 1});
    auto ghost = Unlit("destination ghost", {1.0f, 0.8f, 0.1f, 0.22f}, true);
    Transform* f = &frame->transform();
    // The mark's colour is the first renderer's, so the ghost box comes first.
    Part(s, "Ghost", f, {0, 0, 0}, meshes::Box(kContainerSize), ghost, false);
    for (float y : {-h.y + bar * 0.5f, h.y - bar * 0.5f}) {
      for (float x : {-h.x, h.x})
        Part(s, "BarZ", f, {x, y, 0}, meshes::Box({bar, bar, kContainerSize.z + bar}), mark);
      for (float z : {-h.z, h.z})
        Part(s, "BarX", f, {0, y, z}, meshes::Box({kContainerSize.x + bar, bar, bar}), mark);
    }
    for (float x : {-h.x, h.x})
      for (float z : {-h.z, h.z})
        Part(s, "Post", f, {x, 0, z}, meshes::Box({bar, kContainerSize.y, bar}), mark);
  }

  // Stop markers: a yellow and black plate on the ground where the sideloader should stand.
  auto plate = meshes::Box({0.6f, 0.05f, 12.0f});
  auto stripe = Unlit("stop marker", {1.0f, 0.78f, 0.05f, 1});
  for (int i = 0; i < 2; ++i) {
    SceneObject* m = s.CreateObject(i == 0 ? "vehicleStopTargetObj" : "vehicleStopTarget2Obj", tr);
    Part(s, "Plate", &m->transform(), {0, 0.03f, 0}, plate, stripe, false);
    (i == 0 ? t.vehicleStopTargetObj : t.vehicleStopTarget2Obj) = m;
  }
  t.containerDestination = d;
  root->SetActive(false);
  return t;
}

}  // namespace qs

#include "game/scenes/render_yard.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"

namespace qs {
namespace {

// Layout of the blocks: stacks across and bays along each block, the most tiers, and how many
// blocks stand across X and along Z with lanes between them.
constexpr int kRowsPerBlock = 6, kBaysPerBlock = 8, kMaxTiers = 5;
constexpr int kBlocksAcross = 5, kBlocksAlong = 3;
constexpr float kLaneWidth = 20.0f;
constexpr float kBlockWidth = kRowsPerBlock * YardMeasures::kStackAcross;
constexpr float kBlockLength = kBaysPerBlock * YardMeasures::kStackAlong;
constexpr float kPitchX = kBlockWidth + kLaneWidth, kPitchZ = kBlockLength + kLaneWidth;

// A small deterministic generator, so the yard looks the same for the same seed without
// touching the game's shared random source.
struct Lcg {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
  int Range(int a, int b) { return b <= a ? a : a + int(Next() % uint32_t(b - a)); }
};

std::shared_ptr<Material> Lit(const char* name, const Vec4& color,
                              std::shared_ptr<Texture> tex = nullptr, float specular = 0.1f) {
  auto m = std::make_shared<Material>(name, color);
  m->mainTexture = std::move(tex);
  m->specular = specular;
  return m;
}

SceneObject* Part(Scene& scene, const char* name, Transform* parent, const Vec3& pos,
                  std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                  const Quat& rot = Quat(1, 0, 0, 0)) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->transform().setLocalPositionAndRotation(pos, rot);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

void BuildStraddleCarrier(Scene& scene, SceneObject* root, std::shared_ptr<Mesh> box,
                          std::shared_ptr<Material> livery) {
  Transform* t = &root->transform();
  auto frame = Lit("carrier frame", {0.93f, 0.70f, 0.12f, 1}, nullptr, 0.35f);
  auto dark = Lit("carrier dark", {0.18f, 0.19f, 0.2f, 1});
  auto glass = Lit("cab glass", {0.25f, 0.35f, 0.42f, 1}, nullptr, 0.9f);
  const float span = 4.4f, length = 9.0f, height = 14.0f;
  auto leg = meshes::Box({0.6f, height, 0.8f});
  auto beam = meshes::Box({0.7f, 0.9f, length + 0.8f});
  auto cross = meshes::Box({span * 2 + 0.6f, 0.8f, 0.8f});
  auto wheel = meshes::Wheel(0.75f, 0.6f, 0.45f);
  for (float sx : {-1.0f, 1.0f}) {
    Part(scene, "beam", t, {sx * span, 0.75f + 0.45f, 0}, beam, frame);
    Part(scene, "top", t, {sx * span, height + 0.75f, 0}, beam, frame);
    for (float sz : {-1.0f, 1.0f}) {
      Part(scene, "leg", t, {sx * span, 0.75f + height * 0.5f, sz * length * 0.5f}, leg, frame);
      Part(scene, "wheel", t, {sx * (span + 0.2f), 0.75f, sz * length * 0.5f}, wheel, dark);
    }
  }
  for (float sz : {-1.0f, 1.0f})
    Part(scene, "cross", t, {0, height + 0.75f, sz * length * 0.5f}, cross, frame);
  Part(scene, "cab", t, {span - 0.3f, height + 2.0f, length * 0.5f - 0.6f},
       meshes::Box({1.8f, 1.8f, 1.8f}), glass);
  // Spreader on four ropes, holding a box halfway up.
  const float spreaderY = 8.0f;
  auto rope = meshes::Rope(height - spreaderY, 0.03f);
  auto steel = Lit("rope", {0.25f, 0.25f, 0.25f, 1}, nullptr, 0.6f);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      Part(scene, "rope", t, {sx * 1.0f, height + 0.3f, sz * 5.0f}, rope, steel)
          ->GetComponent<MeshRenderer>()
          ->castShadows = false;
  Part(scene, "spreader", t, {0, spreaderY, 0}, meshes::Box({2.44f, 0.35f, 12.19f}), frame);
  Part(scene, "load", t, {0, spreaderY - 0.175f - YardMeasures::kContainer40.y * 0.5f, 0},
       std::move(box), std::move(livery));
}

}  // namespace

std::shared_ptr<Mesh> ContainerBoxMesh(bool withBottom) {
  return ContainerBoxMeshWithFaces(withBottom ? meshes::kBoxAllFaces : meshes::kBoxNoBottom);
}

std::shared_ptr<Mesh> ContainerBoxMeshWithFaces(unsigned faces) {
  BoxUv uv;
  using A = textures::ContainerAtlas;
  uv.face[0] = uv.face[1] = A::kSide;
  uv.face[2] = uv.face[3] = A::kRoof;
  uv.face[4] = A::kFront;
  uv.face[5] = A::kDoors;
  return meshes::Box(YardMeasures::kContainer40, uv, faces);
}

bool StackedBoxShape::operator<(const StackedBoxShape& o) const {
  return std::tie(faces, endReach[0], endReach[1], roofReach[0], roofReach[1]) <
         std::tie(o.faces, o.endReach[0], o.endReach[1], o.roofReach[0], o.roofReach[1]);
}

StackedBoxShape StackedBoxShapeFor(int tier, int here, int plusX, int minusX) {
  constexpr float kRowSeam = YardMeasures::kStackAcross - YardMeasures::kContainer40.x;
  StackedBoxShape s;
  s.faces = meshes::kBoxNoBottom;
  const bool top = tier + 1 >= here;
  if (!top) s.faces &= ~(1u << 2);
  const int beside[2] = {plusX, minusX};
  for (int side = 0; side < 2; ++side) {
    if (beside[side] <= tier) continue;  // nothing next to this side: it shows
    s.faces &= ~(1u << side);
    s.endReach[side] = kRowSeam * 0.5f;  // meets the neighbour's end halfway
    // A neighbour as high meets this roof halfway; a higher one's side stands a whole seam
    // away, down to this roof's height.
    if (top) s.roofReach[side] = beside[side] == here ? kRowSeam * 0.5f : kRowSeam;
  }
  return s;
}

std::shared_ptr<Mesh> StackedBoxMesh(const StackedBoxShape& shape) {
  constexpr float kTierSeam = YardMeasures::kStackUp - YardMeasures::kContainer40.y;
  const Vec3 h = YardMeasures::kContainer40 * 0.5f;
  std::shared_ptr<Mesh> m = ContainerBoxMeshWithFaces(shape.faces);
  for (Vertex& v : m->vertices) {
    const Vec3 n = v.normal;
    // Roofs and ends widen across the seams; sides and ends reach down to the box below.
    const float* reach = n.y > 0.5f              ? shape.roofReach
                         : std::fabs(n.z) > 0.5f ? shape.endReach
                                                 : nullptr;
    if (reach) v.position.x += v.position.x > 0 ? reach[0] : -reach[1];
    if (n.y < 0.5f && v.position.y < 0) v.position.y = -h.y - kTierSeam;
  }
  m->Touch();
  return m;
}

std::vector<std::shared_ptr<Material>> ContainerLiveryMaterials() {
  // One sheet for all the operators' liveries, at the size the level's boxes use.
  std::vector<textures::ContainerSheet::Box> boxes;
  uint32_t texSeed = 11;
  for (const Livery& l : textures::Liveries()) boxes.push_back({l, texSeed++});
  const textures::ContainerSheet sheet = textures::ContainerSheetFor(boxes, 2);
  std::vector<std::shared_ptr<Material>> liveries;
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto m = Lit(boxes[i].livery.name.c_str(), Vec4(1.0f), sheet.texture, 0.25f);
    m->SetTextureScale("_MainTex", Vec2(sheet.cells[i].x, sheet.cells[i].y));
    m->SetTextureOffset("_MainTex", Vec2(sheet.cells[i].z, sheet.cells[i].w));
    liveries.push_back(std::move(m));
  }
  return liveries;
}

RenderYard BuildRenderYard(Scene& scene, const RenderYardOptions& options) {
  RenderYard yard;
  scene.system<RenderWorld>().settings.groundHeight = YardMeasures::kGroundY;
  Lcg rng{options.seed * 2654435761ull + 1};
  const float g = YardMeasures::kGroundY;

  auto concrete = textures::Concrete();
  auto asphalt = textures::Asphalt();
  auto water = textures::Water();
  const float yardX = kBlocksAcross * kPitchX + kLaneWidth;
  const float yardZ = kBlocksAlong * kPitchZ + kLaneWidth;
  const Vec3 origin(-yardX * 0.5f, g, -yardZ * 0.5f);  // corner of the paved area
  yard.centre = Vec3(0, g, 0);

  // Floors: the paved yard, lanes between the blocks, the quay edge and the harbour water.
  auto floor = Lit("yard floor", Vec4(1.0f), concrete, 0.05f);
  floor->SetTextureScale("_MainTex", Vec2(1.0f));
  const float quayX = yardX * 0.5f + 200.0f;
  const float groundW = quayX + 1000.0f;  // from far inland to the quay edge
  Part(scene, "ground", nullptr, {quayX - groundW * 0.5f, g, 0},
       meshes::Plane(groundW, yardZ + 2000, 16.0f, 40.0f), floor)
      ->GetComponent<MeshRenderer>()
      ->castShadows = false;
  auto lane = Lit("lane", Vec4(1.0f), asphalt, 0.08f);
  for (int i = 0; i <= kBlocksAcross; ++i) {
    const float x = origin.x + float(i) * kPitchX + kLaneWidth * 0.5f;
    Part(scene, "lane", nullptr, {x, g + 0.02f, 0}, meshes::Plane(kLaneWidth, yardZ, kLaneWidth),
         lane)
        ->GetComponent<MeshRenderer>()
        ->castShadows = false;
  }
  auto sea = Lit("water", Vec4(1.0f), water, 0.9f);
  sea->shininess = 80.0f;
  sea->SetTextureScale("_MainTex", Vec2(1.0f));
  Part(scene, "water", nullptr, {quayX + 600.0f, g - 2.5f, 0},
       meshes::Plane(1200, 3000, 24.0f, 60.0f), sea)
      ->GetComponent<MeshRenderer>()
      ->castShadows = false;
  Part(scene, "quay edge", nullptr, {quayX, g - 1.25f, 0}, meshes::Box({1.0f, 2.5f, 3000}),
       Lit("quay edge", {0.45f, 0.44f, 0.42f, 1}, concrete));

  // Stacks: every livery is one material, so the whole yard is a handful of instanced draws.
  // Boxes stand on the ground or on each other: their bottoms are never seen.
  auto box = ContainerBoxMesh();
  const std::vector<std::shared_ptr<Material>> liveries = ContainerLiveryMaterials();

  yard.containersRoot = scene.CreateObject("Containers");
  Transform* croot = &yard.containersRoot->transform();
  const int capacity = kBlocksAcross * kBlocksAlong * kRowsPerBlock * kBaysPerBlock * kMaxTiers;
  const int wanted = std::clamp(options.containers, 0, capacity);
  // Heights first: random stacks, then topped up or trimmed to the count asked for.
  const int stacks = capacity / kMaxTiers;
  std::vector<int> tiers(static_cast<size_t>(stacks));
  int total = 0;
  for (int& h : tiers) total += (h = rng.Range(1, kMaxTiers + 1));
  for (size_t i = 0; total < wanted; i = (i + 7) % tiers.size())
    if (tiers[i] < kMaxTiers) ++tiers[i], ++total;
  for (size_t i = 0; total > wanted; i = (i + 7) % tiers.size())
    if (tiers[i] > 0) --tiers[i], --total;
  // One mesh per shape a box can take in a block: a few dozen instanced draws in all.
  std::map<StackedBoxShape, std::shared_ptr<Mesh>> shapes;
  auto height = [&](int stack, int row) {
    return row < 0 || row >= kRowsPerBlock ? 0 : tiers[size_t(stack)];
  };
  int s = 0;
  for (int bx = 0; bx < kBlocksAcross; ++bx)
    for (int bz = 0; bz < kBlocksAlong; ++bz)
      for (int row = 0; row < kRowsPerBlock; ++row)
        for (int bay = 0; bay < kBaysPerBlock; ++bay, ++s)
          for (int tier = 0; tier < tiers[size_t(s)]; ++tier) {
            std::shared_ptr<Mesh> mesh = box;
            if (options.dropCoveredFaces) {
              const StackedBoxShape shape =
                  StackedBoxShapeFor(tier, tiers[size_t(s)], height(s + kBaysPerBlock, row + 1),
                                     height(s - kBaysPerBlock, row - 1));
              std::shared_ptr<Mesh>& cached = shapes[shape];
              if (!cached) cached = StackedBoxMesh(shape);
              mesh = cached;
            }
            const Vec3 p = origin + Vec3(kLaneWidth + float(bx) * kPitchX +
                                             (float(row) + 0.5f) * YardMeasures::kStackAcross,
                                         YardMeasures::kContainer40.y * 0.5f +
                                             float(tier) * YardMeasures::kStackUp,
                                         kLaneWidth + float(bz) * kPitchZ +
                                             (float(bay) + 0.5f) * YardMeasures::kStackAlong);
            SceneObject* c = scene.CreateObject("Container", croot);
            c->tag = "Container";
            c->transform().setLocalPosition(p);
            c->AddComponent<MeshRenderer>(mesh, liveries[rng.Next() % liveries.size()]);
            ++yard.containers;
          }

  // Light masts along the lanes.
  auto mast = meshes::Cylinder(0.25f, 25.0f, 12);
  auto lamp = meshes::Box({2.4f, 0.4f, 1.0f});
  auto grey = Lit("mast", {0.6f, 0.62f, 0.64f, 1}, nullptr, 0.4f);
  auto light = Lit("lamp", {1, 1, 0.9f, 1});
  light->unlit = true;
  for (int i = 0; i <= kBlocksAcross; i += 1)
    for (int j = 0; j <= kBlocksAlong; ++j) {
      const Vec3 p = origin + Vec3(float(i) * kPitchX + 2.0f, 12.5f, float(j) * kPitchZ + 10.0f);
      Part(scene, "mast", nullptr, p, mast, grey);
      Part(scene, "lamp", nullptr, p + Vec3(0, 12.6f, 0), lamp, light);
    }

  // The straddle carrier in the second lane, and an arrow over the box it should fetch.
  yard.vehicle = scene.CreateObject("StraddleCarrier");
  yard.vehicle->tag = "StraddleCarrier";
  yard.vehicle->transform().setPosition(
      origin + Vec3(kPitchX + kLaneWidth * 0.5f, 0, kLaneWidth + kBlockLength * 0.4f));
  BuildStraddleCarrier(scene, yard.vehicle, box, liveries[1]);
  auto arrowMat = Lit("arrow", {1.0f, 0.85f, 0.1f, 1});
  arrowMat->unlit = true;
  Part(scene, "arrow", nullptr,
       origin + Vec3(kPitchX + kLaneWidth + 2.0f, 18.0f, kLaneWidth + kBlockLength * 0.45f),
       meshes::Arrow(6.0f, 2.5f, 0.4f), arrowMat, QuatFromEuler(90, 0, 0));

  // The camera stands over a corner of the yard and takes in every block.
  SceneObject* camObj = scene.CreateObject("Main Camera");
  yard.camera = camObj->AddComponent<Camera>();
  yard.camera->fieldOfView = 50.0f;
  yard.camera->farClipPlane = 900.0f;
  camObj->transform().setPosition(origin + Vec3(-40.0f, 95.0f, -60.0f));
  camObj->transform().lookAt(yard.centre + Vec3(10, 0, 20));
  return yard;
}

}  // namespace qs

// How the scenery is put together: the land (scenery_layout) is everything the yard holds,
// widened to the horizon and cut back wherever a water area borders it, so the quay ends in a
// wall over the harbour. The floors and their paint are a few merged meshes (scenery_ground),
// the quay edge, skyline and clouds a few more (scenery_surroundings); the light masts are one
// mesh over a collider each. What stays here is the furniture that has its own parts: crane
// rails, the railway, the ship and the train.
#include "game/scenes/yard_scenery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"
#include "game/levels/yard_data.h"
#include "game/scenes/scenery_ground.h"
#include "game/scenes/scenery_layout.h"
#include "game/scenes/scenery_surroundings.h"
#include "game/scenes/scenery_textures.h"
#include "game/vehicles/common/machine_models.h"

namespace qs {
namespace {

constexpr float kHalfBox = BoxMeasures::kHalfHeight;
// The harbour's surface drifts slowly across and along the quay, tiles a second.
constexpr Vec2 kWaterDrift{0.011f, 0.004f};
constexpr float kWaterTile = 36.0f;  // metres of harbour one water picture covers
// Per metre, squared-exponential: 1.7e-3 leaves 30% of a colour at 650 m and nothing at 1500.
constexpr float kFogDensity = 0.0017f;
// The yard's floors, paint, quay edge and masts go in square tiles of this many metres: a view
// then sets up only the tiles in it, and the tiles beyond the shadows' reach skip the shadow
// lookup. Smaller tiles cull closer but cost a draw each. The sea stays whole: it lies mostly
// far off, and in tiles it took a hundred draws more for a few per cent of the pixels.
constexpr float kSceneryTile = 80.0f;

std::shared_ptr<Material> Textured(const char* name, std::shared_ptr<Texture> tex,
                                   const Vec4& tint = Vec4(1.0f), float specular = 0.06f) {
  auto m = std::make_shared<Material>(name, tint);
  m->mainTexture = std::move(tex);
  m->specular = specular;
  return m;
}

using scenery::Footprint;
using scenery::Of;
using scenery::Rect;

// A prism standing on an outline (x, z) from y0 to y1, with its top; its sides face outward
// whichever way the outline runs.
std::shared_ptr<Mesh> Prism(const std::vector<Vec2>& outline, float y0, float y1,
                            uint32_t sideColour, uint32_t topColour) {
  auto m = std::make_shared<Mesh>("prism");
  Vec2 mid(0.0f);
  for (const Vec2& p : outline) mid += p;
  mid /= float(outline.size());
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c, const Vec3& n, uint32_t col) {
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(b, c);
    const uint32_t base = uint32_t(m->vertices.size());
    for (const Vec3& p : {a, b, c}) {
      Vertex v;
      v.position = p;
      v.normal = n;
      v.uv = Vec2(p.x, p.z) * 0.1f;
      v.color = col;
      m->vertices.push_back(v);
    }
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
  };
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % n];
    Vec2 e = b - a;
    Vec3 nrm = glm::normalize(Vec3(e.y, 0, -e.x));
    if (glm::dot(Vec2(nrm.x, nrm.z), (a + b) * 0.5f - mid) < 0) nrm = -nrm;
    tri({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, nrm, sideColour);
    tri({a.x, y0, a.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, nrm, sideColour);
    tri({mid.x, y1, mid.y}, {a.x, y1, a.y}, {b.x, y1, b.y}, kUp, topColour);
  }
  m->Touch();
  return m;
}

class SceneryBuilder {
 public:
  SceneryBuilder(Scene& scene, const YardData& yard)
      : scene_(scene), yard_(yard), k_(scene, scratch_), g_(yard.groundY) {
    root_ = scene.CreateObject("YardScenery");
    scratch_.root = root_;
  }

  SceneObject* Build() {
    RenderSettings& rs = scene_.system<RenderWorld>().settings;
    rs.groundHeight = g_;
    rs.shadowDistance = 150.0f;
    // Clear coastal air: the skyline past the land's edge shows as hazy hills, and the fog still
    // takes everything before the far plane, so the horizon has no edge.
    rs.fogDensity = kFogDensity;
    land_ = scenery::LayOutLand(yard_, g_, waterY_);
    waterY_ = land_.waterY;
    Floors();
    Surroundings();
    Surfaces();
    Masts();
    Ship();
    Train();
    return root_;
  }

 private:
  SceneObject* Draw(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                    bool shadows = false) {
    SceneObject* o = k_.Empty(name, root_, Vec3(0.0f));
    o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat))->castShadows = shadows;
    return o;
  }
  // A wide mesh as one object per tile, all of the one name and material.
  void DrawTiled(const char* name, const Mesh& mesh, const std::shared_ptr<Material>& mat,
                 bool shadows = false) {
    for (auto& tile : meshes::SplitIntoTiles(mesh, kSceneryTile))
      Draw(name, std::move(tile), mat, shadows);
  }

  // The floors and their paint: three meshes for the whole yard, drawn in tiles.
  void Floors() {
    const scenery::FloorMeshes f = scenery::BuildFloors(yard_, land_, g_);
    DrawTiled("Asphalt", *f.asphalt,
              Textured("asphalt", scenery::WornAsphalt(), Vec4(1.0f), 0.05f));
    DrawTiled("Concrete", *f.concrete,
              Textured("concrete", scenery::SlabConcrete(), Vec4(1.0f), 0.06f));
    auto paint = Textured("paint", scenery::MarkingPaint(), Vec4(1.0f), 0.1f);
    paint->transparent = true;
    DrawTiled("Paint", *f.paint, paint);
  }

  // The harbour out to the horizon beyond each quay edge, the edge itself, the skyline and
  // the clouds.
  void Surroundings() {
    const Rect& land = land_.land;
    auto sea = Textured("water", scenery::HarbourWater(), Vec4(1.0f), 0.9f);
    sea->shininess = 80.0f;
    for (const scenery::QuayEdge& q : land_.quays) {
      const bool x = q.alongZ();
      const float spanLen = x ? land.z1 - land.z0 : land.x1 - land.x0;
      const float spanMid = x ? (land.z0 + land.z1) * 0.5f : (land.x0 + land.x1) * 0.5f;
      const float reach = 2500.0f;  // out to the horizon
      const Vec3 waterAt = x ? Vec3(q.edge + q.sign() * reach * 0.5f, waterY_, spanMid)
                             : Vec3(spanMid, waterY_, q.edge + q.sign() * reach * 0.5f);
      SceneObject* water = k_.Empty("Water", root_, waterAt);
      water
          ->AddComponent<MeshRenderer>(
              x ? meshes::Plane(reach, spanLen + 2 * reach, kWaterTile, 80.0f)
                : meshes::Plane(spanLen + 2 * reach, reach, kWaterTile, 80.0f),
              sea)
          ->castShadows = false;
      water->AddComponent<scenery::TextureDrift>()->velocity = kWaterDrift;
    }
    DrawTiled("QuayEdge", *scenery::BuildQuayEdge(yard_, land_, g_), k_.Paint({1, 1, 1}, 0.08f));
    auto hills = k_.Paint({1, 1, 1}, 0.0f);
    Draw("Skyline", scenery::BuildSkyline(land_, g_), hills)
        ->GetComponent<MeshRenderer>()
        ->receiveShadows = false;
    auto cloud = Textured("clouds", scenery::CloudPuffs(), Vec4(1.0f), 0.0f);
    cloud->unlit = true;
    cloud->transparent = true;
    Draw("Clouds", scenery::BuildClouds(land_, g_), cloud)
        ->GetComponent<MeshRenderer>()
        ->receiveShadows = false;
  }

  void Surfaces() {
    for (const SurfaceData& s : yard_.surfaces) {
      if (s.kind == "rail") {
        CraneRails(s.area);
      } else if (s.kind == "track") {
        // Under the train, its rails stand where the wagons' wheels do.
        const Pose* train = yard_.corner("containerTrain");
        const bool carries =
            train && Of(s.area).Contains(Vec2(train->position.x, train->position.z));
        Railway(s.area, carries
                            ? train->position.y - kHalfBox - SceneryMeasures::kWagonDeckAboveRail
                            : g_ + 0.15f);
      }
    }
  }

  // Crane rails: steel on a concrete beam along the area's length; one rail down a narrow area,
  // one at each long edge of a wide one.
  void CraneRails(const BoxArea& a) {
    float w = a.size.x, l = a.size.z, yaw = a.pose.euler.y;
    if (w > l) std::swap(w, l), yaw += 90.0f;
    SceneObject* o = k_.Empty("CraneRails", root_, {a.pose.position.x, g_, a.pose.position.z},
                              AngleAxis(yaw, kUp));
    auto beam = k_.Paint({0.40f, 0.40f, 0.39f}, 0.05f);
    std::vector<float> xs =
        w < 2.0f ? std::vector<float>{0.0f} : std::vector<float>{-w * 0.5f + 0.5f, w * 0.5f - 0.5f};
    for (float x : xs) {
      // Set in the quay: the beam's top between the quay's and the lanes', the rail's over both.
      k_.Box("RailBeam", o, {x, 0.04f, 0}, {0.9f, 0.07f, l}, beam);
      k_.Box("Rail", o, {x, 0.11f, 0}, {0.15f, 0.1f, l}, k_.steel);
    }
  }

  // A standard-gauge railway along an area's length: ballast, sleepers (one merged mesh) and
  // two rails whose top is at `railTop`.
  void Railway(const BoxArea& a, float railTop) {
    float w = a.size.x, l = a.size.z, yaw = a.pose.euler.y;
    if (w > l) std::swap(w, l), yaw += 90.0f;
    SceneObject* o =
        k_.Empty("Railway", root_, {a.pose.position.x, 0, a.pose.position.z}, AngleAxis(yaw, kUp));
    // Rails laid flush with the yard are set in a concrete bed, only their heads showing (over
    // the pads, as the lanes are).
    if (railTop < g_ + 0.2f) {
      k_.Box("TrackBed", o, {0, g_ + 0.045f, 0}, {std::max(w, 3.2f), 0.01f, l},
             k_.Paint({0.36f, 0.36f, 0.35f}, 0.02f));
      for (float x : {-0.7175f, 0.7175f})
        k_.Box("Rail", o, {x, std::max(railTop, g_ + 0.07f) - 0.015f, 0}, {0.08f, 0.03f, l},
               k_.steel);
      return;
    }
    const float sleeperTop = railTop - 0.16f;
    const float ballastTop = std::max(g_ + 0.02f, sleeperTop - 0.12f);
    k_.Box("Ballast", o, {0, (g_ + ballastTop) * 0.5f, 0},
           {std::max(w, 3.6f), std::max(ballastTop - g_, 0.04f), l},
           k_.Paint({0.45f, 0.42f, 0.38f}, 0.02f));
    auto sleepers = std::make_shared<Mesh>("sleepers");
    std::shared_ptr<Mesh> one = meshes::Box({2.6f, 0.2f, 0.26f});
    const uint32_t wood = PackColor({0.30f, 0.27f, 0.24f, 1});
    for (float z = -l * 0.5f + 0.3f; z < l * 0.5f; z += 0.65f)
      sleepers->Append(*one, glm::translate(Mat4(1.0f), Vec3(0, sleeperTop - 0.1f, z)), wood);
    sleepers->Touch();
    k_.Empty("Sleepers", o, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(sleepers, k_.Paint({1, 1, 1}, 0.02f))
        ->castShadows = false;
    for (float x : {-0.7175f, 0.7175f})
      k_.Box("Rail", o, {x, railTop - 0.08f, 0}, {0.08f, 0.16f, l}, k_.steel);
  }

  // Light masts: the yard's own and the perimeter's, as two merged meshes (poles and heads
  // lit, lamps unlit) over one collider per mast.
  void Masts() {
    auto poles = std::make_shared<Mesh>("light masts");
    auto lamps = std::make_shared<Mesh>("mast lamps");
    const uint32_t grey = PackColor({0.62f, 0.63f, 0.65f, 1}),
                   dark = PackColor({0.3f, 0.31f, 0.33f, 1});
    auto add = [&](const Vec2& p, float height, float yaw) {
      SceneObject* mast = k_.Empty("LightMast", root_, {p.x, g_ + height * 0.5f, p.y});
      mast->AddComponent<BoxCollider>(Vec3(0.6f, height, 0.6f), Vec3(0.0f), false);
      const Mat4 at =
          glm::translate(Mat4(1.0f), Vec3(p.x, g_, p.y)) * glm::mat4_cast(AngleAxis(yaw, kUp));
      auto put = [&](Mesh& m, const std::shared_ptr<Mesh>& part, const Vec3& c, uint32_t col) {
        m.Append(*part, at * glm::translate(Mat4(1.0f), c), col);
      };
      // A tapering pole on a plinth, a ring platform and a head frame with its floodlights.
      put(*poles, meshes::Cylinder(0.7f, 0.8f, 10), {0, 0.4f, 0}, dark);
      put(*poles, meshes::Cylinder(0.34f, height * 0.5f, 10), {0, height * 0.25f, 0}, grey);
      put(*poles, meshes::Cylinder(0.24f, height * 0.5f, 10), {0, height * 0.75f, 0}, grey);
      put(*poles, meshes::Box({3.8f, 0.25f, 1.6f}), {0, height - 0.9f, 0}, dark);
      put(*poles, meshes::Box({3.6f, 0.35f, 0.3f}), {0, height + 0.15f, 0}, grey);
      for (float lx : {-1.3f, -0.45f, 0.45f, 1.3f}) {
        put(*poles, meshes::Box({0.7f, 0.5f, 0.25f}), {lx, height - 0.2f, 0.35f}, grey);
        put(*lamps, meshes::Box({0.6f, 0.08f, 0.42f}), {lx, height - 0.47f, 0.45f}, 0xffffffffu);
      }
    };
    // The heads face the yard's middle.
    const Vec2 mid((land_.yard.x0 + land_.yard.x1) * 0.5f, (land_.yard.z0 + land_.yard.z1) * 0.5f);
    auto facing = [&](const Vec2& p) {
      const Vec2 d = mid - p;
      return std::atan2(d.x, d.y) / kDeg2Rad;
    };
    for (const Vec2& p : scenery::MastSpots(yard_, land_)) add(p, 25.0f, facing(p));
    const scenery::PerimeterMastRule perimeter;
    for (const Vec2& p : scenery::PerimeterMastSpots(yard_, land_, perimeter))
      add(p, perimeter.height, facing(p));
    poles->Touch();
    lamps->Touch();
    DrawTiled("LightMasts", *poles, k_.Paint({1, 1, 1}, 0.35f), true);
    DrawTiled("MastLamps", *lamps, k_.lamp);
  }

  // The container ship: hull, hatch covers under the nine bays, lashing bridges between them,
  // the accommodation and bridge at the stern (-Z), the forecastle at the bow.
  void Ship() {
    const Pose* c = yard_.corner("containerShip");
    if (!c) return;
    const YardArea* area = yard_.area("ship");
    const int cols = area ? area->w : 15, rows = area ? area->l : 9;
    const float dx = area ? area->x : 2.53f, dz = area ? area->z : 12.77f;
    // The stack builder lays the bays' columns along world X and its rows along world Z
    // whatever the corner box's own yaw (in the yard file a quarter turn, so that the box lies
    // along Z): the ship, built across x and along z, stands square to the world.
    SceneObject* ship = k_.Empty("Ship", root_, c->position);
    const float hatchTop = -kHalfBox;  // tier 0 stands on the hatch covers
    const float x0 = -SceneryMeasures::kShipSideMargin;
    const float x1 = float(cols - 1) * dx + SceneryMeasures::kShipSideMargin;
    const float z0 = -dz * 0.5f - 1.0f, z1 = float(rows - 1) * dz + dz * 0.5f + 1.0f;
    const float beam = x1 - x0, xm = (x0 + x1) * 0.5f;
    const float waterY = waterY_ - c->position.y;
    const float deck = hatchTop - 1.4f;  // main deck under the hatch coamings
    // A "hull" area gives the ship's ends; without one it has a stern and a bow of its own.
    float sternLen = 26.0f, bowLen = 34.0f;
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind == "hull") {
        const Rect h = Of(s.area).Bounds();
        sternLen = std::max(12.0f, z0 - (h.z0 - c->position.z));
        bowLen = std::max(10.0f, (h.z1 - c->position.z) - z1);
      }
    const float zs = z0 - sternLen, zb = z1 + bowLen;
    // Hull outline: a square stern, the parallel body, the bow narrowing to its stem.
    std::vector<Vec2> hull = {{x0 + 2.0f, zs},
                              {x1 - 2.0f, zs},
                              {x1, zs + 8.0f},
                              {x1, z1},
                              {x1 - beam * 0.12f, z1 + bowLen * 0.55f},
                              {xm + 1.2f, zb},
                              {xm - 1.2f, zb},
                              {x0 + beam * 0.12f, z1 + bowLen * 0.55f},
                              {x0, z1},
                              {x0, zs + 8.0f}};
    const uint32_t hullCol = PackColor({0.13f, 0.17f, 0.26f, 1});
    const uint32_t deckCol = PackColor({0.36f, 0.40f, 0.36f, 1});
    auto white = k_.Paint({1, 1, 1}, 0.2f);
    k_.Empty("Hull", ship, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(Prism(hull, waterY - 1.5f, deck, hullCol, deckCol), white);
    // A red boot-top band just over the water.
    k_.Empty("BootTop", ship, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(
            Prism(hull, waterY - 0.2f, waterY + 0.6f, PackColor({0.62f, 0.12f, 0.10f, 1}),
                  PackColor({0.62f, 0.12f, 0.10f, 1})),
            white);

    // Hatch covers, one per bay, a hand's breadth short of the next.
    auto cover = k_.Paint({0.24f, 0.36f, 0.30f}, 0.15f);
    auto lashing = k_.Paint({0.85f, 0.85f, 0.80f}, 0.2f);
    const float coverW = float(cols - 1) * dx + 2.6f;
    for (int r = 0; r < rows; ++r) {
      const float z = float(r) * dz;
      k_.Box("HatchCover", ship, {xm, hatchTop - 0.3f, z}, {coverW, 0.6f, dz - 0.7f}, cover);
      k_.Box("Coaming", ship, {xm, (deck + hatchTop - 0.6f) * 0.5f, z},
             {coverW - 0.6f, hatchTop - 0.6f - deck, dz - 1.2f}, cover);
      if (r + 1 < rows)
        k_.Box("LashingBridge", ship, {xm, hatchTop + 1.0f, z + dz * 0.5f},
               {beam - 1.0f, 2.0f, 0.3f}, lashing);
    }
    // One solid under all the hatch covers: a box set down on the ship rests on it.
    SceneObject* solid = k_.Empty("ShipDeckSolid", ship, {xm, hatchTop - 1.0f, (z0 + z1) * 0.5f});
    solid->AddComponent<BoxCollider>(Vec3(beam, 2.0f, z1 - z0), Vec3(0.0f), false);

    // Accommodation at the stern with the bridge on top (its front orange, so the crane
    // drivers see it), and the funnel behind.
    const float houseFront = z0 - 1.5f, houseLen = 12.0f, houseH = 20.0f;
    SceneObject* house =
        k_.Box("Accommodation", ship, {xm, deck + houseH * 0.5f, houseFront - houseLen * 0.5f},
               {beam - 8.0f, houseH, houseLen}, k_.Paint({0.93f, 0.93f, 0.90f}, 0.2f));
    house->AddComponent<BoxCollider>(Vec3(beam - 8.0f, houseH, houseLen), Vec3(0.0f), false);
    k_.Box("BridgeDeck", ship, {xm, deck + houseH + 1.6f, houseFront - 3.0f}, {beam, 3.2f, 6.0f},
           k_.Paint({0.95f, 0.52f, 0.12f}, 0.25f));
    k_.Box("BridgeWindows", ship, {xm, deck + houseH + 1.9f, houseFront + 0.02f},
           {beam - 2.0f, 1.2f, 0.1f}, k_.glass);
    const float funnelZ = std::max(houseFront - houseLen - 3.0f, zs + 3.0f);
    k_.Box("Funnel", ship, {xm, deck + houseH + 3.0f, funnelZ}, {5.0f, 9.0f, 4.0f},
           k_.Paint({0.15f, 0.15f, 0.17f}, 0.2f));
    k_.Box("Forecastle", ship, {xm, deck + 1.6f, z1 + bowLen * 0.3f},
           {beam * 0.85f, 3.2f, bowLen * 0.45f}, k_.Paint({0.36f, 0.40f, 0.36f}, 0.1f));
  }

  // The train: flat wagons along +Z from the corner, each one merged mesh, on their railway.
  void Train() {
    const Pose* c = yard_.corner("containerTrain");
    if (!c) return;
    const YardArea* area = yard_.area("train");
    const int wagons = area && area->l > 1 ? area->l : SceneryMeasures::kWagons;
    const float pitch = area && area->l > 1 ? area->z : SceneryMeasures::kWagonPitch;
    const float deckTop = -kHalfBox;
    const float railTop = deckTop - SceneryMeasures::kWagonDeckAboveRail;
    // A box's length runs along its own x, so the corner's yaw is the track's plus 90: the
    // wagons, built along the train's own z, take the track's direction.
    SceneObject* train = k_.Empty("Train", root_, c->position, AngleAxis(c->euler.y - 90.0f, kUp));

    auto wagon = std::make_shared<Mesh>("wagon");
    auto box = [&](const Vec3& at, const Vec3& size, const Vec4& col) {
      wagon->Append(*meshes::Box(size), glm::translate(Mat4(1.0f), at), PackColor(col));
    };
    const Vec4 frame{0.28f, 0.20f, 0.16f, 1}, bogie{0.12f, 0.12f, 0.13f, 1},
        steel{0.55f, 0.55f, 0.55f, 1}, yellow{0.92f, 0.76f, 0.12f, 1};
    const float frameLen = pitch - 1.2f;  // buffers make up the rest: the wagons meet
    box({0, deckTop - 0.2f, 0}, {2.9f, 0.4f, frameLen}, frame);
    box({0, deckTop - 0.55f, 0}, {0.5f, 0.4f, frameLen - 1.0f}, frame);
    for (float sz : {-1.0f, 1.0f}) {
      for (float sx : {-1.0f, 1.0f})
        box({sx * 0.87f, deckTop - 0.55f, sz * (frameLen * 0.5f + 0.3f)}, {0.35f, 0.35f, 0.6f},
            steel);
      // Container pins at a 40 ft box's corners.
      for (float sx : {-1.0f, 1.0f})
        box({sx * 1.13f, deckTop + 0.05f, sz * 6.0f}, {0.2f, 0.1f, 0.2f}, yellow);
      const float bz = sz * (frameLen * 0.5f - 3.2f);
      box({0, railTop + 0.55f, bz}, {2.2f, 0.5f, 2.9f}, bogie);
      for (float wz : {-0.9f, 0.9f})
        for (float sx : {-0.72f, 0.72f})
          wagon->Append(*meshes::Cylinder(0.46f, 0.14f, 14),
                        glm::translate(Mat4(1.0f), Vec3(sx, railTop + 0.46f, bz + wz)) *
                            glm::mat4_cast(AngleAxis(90.0f, kForward)),
                        PackColor(bogie));
    }
    wagon->Touch();
    auto mat = k_.Paint({1, 1, 1}, 0.15f);
    for (int i = 0; i < wagons; ++i) {
      SceneObject* w = k_.Empty("Wagon" + std::to_string(i), train, {0, 0, float(i) * pitch});
      w->AddComponent<MeshRenderer>(wagon, mat);
      w->AddComponent<BoxCollider>(Vec3(2.9f, 0.4f, frameLen), Vec3(0, deckTop - 0.2f, 0), false);
    }
    // Its own stretch of railway, unless the yard lays a track under it.
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind == "track" && Of(s.area).Contains(Vec2(c->position.x, c->position.z))) return;
    const float len = float(wagons - 1) * pitch + 80.0f;
    BoxArea a;
    a.pose.position = c->position + Vec3(0, 0, float(wagons - 1) * pitch * 0.5f);
    a.pose.euler = c->euler - Vec3(0.0f, 90.0f, 0.0f);
    a.size = Vec3(3.6f, 0.0f, len);
    Railway(a, c->position.y + railTop);
  }

  Scene& scene_;
  const YardData& yard_;
  MachineModel scratch_;
  modelkit::Kit k_;
  float g_;
  float waterY_ = g_ - SceneryMeasures::kWaterBelowGround;
  SceneObject* root_ = nullptr;
  scenery::LandLayout land_;
};

}  // namespace

SceneObject* BuildYardScenery(Scene& scene, const YardData& yard) {
  SceneryBuilder b(scene, yard);
  return b.Build();
}

}  // namespace qs

// The machine models: their data files load and a broken one is named with its entry; each
// model is the size its data says where the game relies on it (what a straddle carrier and an
// RTG pass over, how far apart the RTG's wheel lanes are, where a box sits on a trailer, what
// each hoist reaches), and it carries the named parts, bodies and spreader triggers the machine
// code expects. The ship's hatch covers and the train's wagons hold boxes at their corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/obb.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/display_texts.h"
#include "game/levels/yard_data.h"
#include "game/scenes/yard_scenery.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"
#include "unit/physics/physics_fixture.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

constexpr float kTier = 2.62f;
const Vec3 kBox = BoxMeasures::k40;

std::string MachinesDir() {
  return AssetDir() + "/machines";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

MachineDimensions Dims() {
  MachineDimensions d;
  std::string error;
  EXPECT_TRUE(LoadMachineDimensions(MachinesDir(), &d, &error)) << error;
  return d;
}

Bounds WorldBounds(const MeshRenderer& r) {
  const Mat4& m = r.gameObject().transform().localToWorld();
  const Vec3 a = r.mesh->boundsMin(), b = r.mesh->boundsMax();
  Bounds out{Vec3(1e9f), Vec3(-1e9f)};
  for (int i = 0; i < 8; ++i) {
    const Vec3 p(m * Vec4(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z, 1));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

// A descendant of o (or o) with the given name, at any depth.
SceneObject* FindUnder(SceneObject* o, const std::string& name) {
  if (o->name == name) return o;
  for (Transform* c : o->transform().children())
    if (SceneObject* f = FindUnder(&c->gameObject(), name)) return f;
  return nullptr;
}

bool Under(const SceneObject& o, const SceneObject* ancestor) {
  return ancestor && (&o == ancestor || o.transform().isChildOf(ancestor->transform()));
}

// What of the machine's own structure (not its spreader, ropes or a part given) reaches into a
// world box: the names of the meshes and solids found there.
std::vector<std::string> StructureIn(const MachineModel& m, const Bounds& space,
                                     const std::vector<const SceneObject*>& except = {}) {
  std::vector<std::string> hits;
  auto skipped = [&](const SceneObject& o) {
    if (Under(o, m.part("spreader")) || Under(o, m.part("ropes"))) return true;
    for (const SceneObject* e : except)
      if (Under(o, e)) return true;
    return false;
  };
  std::vector<MeshRenderer*> rs;
  m.root->GetComponentsInChildren(rs, true);
  for (MeshRenderer* r : rs)
    if (!skipped(r->gameObject()) && WorldBounds(*r).Intersects(space))
      hits.push_back(r->gameObject().name);
  std::vector<BoxCollider*> cs;
  m.root->GetComponentsInChildren(cs);
  for (BoxCollider* c : cs)
    if (!c->isTrigger() && !skipped(c->gameObject()) && c->bounds().Intersects(space))
      hits.push_back(c->gameObject().name + " (solid)");
  return hits;
}

// The world height of the spreader's underside after moving it by `travel` along its hoist.
float UndersideAfter(const MachineModel& m, const std::string& motion, float travel) {
  const PartMotion& mo = m.motions.at(motion);
  Transform& t = m.part(mo.part)->transform();
  const Vec3 was = t.localPosition();
  t.setLocalPosition(was + mo.axis * travel);
  const float y = m.part("spreader")->transform().position().y;
  t.setLocalPosition(was);
  return y;
}

// The roof of a box standing at a spreader's spawn pivot: where its "ContainerCollider" is.
Obb RoofUnder(const SceneObject& spawnPivot) {
  const Transform& t = spawnPivot.transform();
  return Obb{t.transformPoint({0, kBox.y * 0.5f - 0.3f, 0}), t.rotation(),
             Vec3(kBox.x, 0.6f, kBox.z) * 0.5f};
}

struct Built {
  Scene scene{"models"};
  MachineDimensions dims = Dims();
  MachineModel m;
  explicit Built(int index) {
    SceneObject* root = scene.CreateObject(std::string(MachineByIndex(index)->rootName));
    m = BuildMachineModel(scene, root, index, dims);
  }
};

TEST(MachineDimensionsTest, EveryDataFileLoads) {
  MachineDimensions d;
  std::string error;
  ASSERT_TRUE(LoadMachineDimensions(MachinesDir(), &d, &error)) << error;
  EXPECT_FLOAT_EQ(d.rtg.span, 23.47f);
}

// Each broken file is refused with a message that names the file and the entry, and leaves
// what was loaded before as it was.
TEST(MachineDimensionsTest, ABrokenFileNamesTheFileAndTheEntry) {
  struct Case {
    const char* key;
    const char* path;      // JSON pointer to change
    nlohmann::json value;  // null: remove the entry
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"rtg", "/span", nullptr, "m/rtg.json: span: missing"},
      {"straddle", "/innerWidth", "wide", "m/straddle.json: innerWidth: must be a number"},
      {"straddle", "/innerWidth_note", nullptr, "m/straddle.json: innerWidth_note: missing"},
      {"straddle", "/innerWidth", 2.82, "m/straddle.json: innerWidth: must clear"},
      {"reachstacker", "/spreader/bodyTriggerDepth", 2.4,
       "m/reachstacker.json: spreader.bodyTriggerDepth: must stay well under one tier"},
      {"trailer", "/deckHieght", 1.4, "m/trailer.json: deckHieght: unknown entry"},
      {"ship", "/hoistDownGround", 10.0, "m/ship.json: hoistDownGround:"},
      {"portal", "/paint", nlohmann::json::array({1, 2}), "m/portal.json: paint: must be three"},
      {"rtg", "/trolleyTravelPlus", 10.5, "m/rtg.json: trolleyTravelPlus: a carried box"},
      {"sideloader", "/liftDown", 0.5, "m/sideloader.json: liftDown:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + c.path);
    nlohmann::json j = nlohmann::json::parse(ReadText(MachinesDir() + "/" + c.key + ".json"));
    const nlohmann::json::json_pointer p(c.path);
    if (c.value.is_null())
      j.at(p.parent_pointer()).erase(p.back());
    else
      j[p] = c.value;
    MachineDimensions d = Dims();
    const MachineDimensions before = d;
    std::string error;
    EXPECT_FALSE(LoadMachineDimensionsFromString(c.key, j.dump(),
                                                 std::string("m/") + c.key + ".json", &d, &error));
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    EXPECT_EQ(d.rtg.span, before.rtg.span);
    EXPECT_EQ(d.straddle.innerWidth, before.straddle.innerWidth);
  }
  std::string error;
  MachineDimensions d;
  EXPECT_FALSE(LoadMachineDimensionsFromString("truck", "{ not json", "m/truck.json", &d, &error));
  EXPECT_NE(error.find("m/truck.json: not valid JSON"), std::string::npos) << error;
}

// The trailer and its tractor are checked together: the kingpin plate must rest on the fifth
// wheel.
TEST(MachineDimensionsTest, ATrailerThatDoesNotSitOnItsTractorIsRefused) {
  test::TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(MachinesDir()))
    std::filesystem::copy_file(e.path(), dir.file(e.path().filename().string()));
  nlohmann::json j = nlohmann::json::parse(ReadText(dir.file("trailer.json")));
  j["deckHeight"] = 1.7;
  std::ofstream(dir.file("trailer.json")) << j.dump();
  MachineDimensions d;
  std::string error;
  EXPECT_FALSE(LoadMachineDimensions(dir.path(), &d, &error));
  EXPECT_NE(error.find("trailer.json: deckHeight"), std::string::npos) << error;
}

// Every handling machine's spreader: a kinematic body, the four corner triggers and the body
// trigger, the spawn pivot a half box under its underside; gripping a box standing at the spawn
// pivot, every corner trigger lies in the box's roof and the body trigger reaches down into it.
TEST(MachineModelsTest, SpreadersCarryTheirTriggersWhereABoxRoofIs) {
  for (int index : {kStraddle, kReachstacker, kRtgCrane, kPortalCrane, kShipCrane, kSideloader}) {
    SCOPED_TRACE(MachineByIndex(index)->key);
    Built b(index);
    SceneObject* spr = b.m.part("spreader");
    ASSERT_NE(spr, nullptr);
    auto* body = spr->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    SceneObject* pivot = b.m.part("spawnPivot");
    ASSERT_NE(pivot, nullptr);
    EXPECT_NEAR(spr->transform().position().y - pivot->transform().position().y, 1.295f, 1e-3f);
    const Obb roof = RoofUnder(*pivot);
    for (const char* name : {"SprColFL", "SprColFR", "SprColRL", "SprColRR", "SpreaderBody"}) {
      SCOPED_TRACE(name);
      SceneObject* t = FindUnder(spr, name);
      ASSERT_NE(t, nullptr);
      auto* c = t->GetComponent<BoxCollider>();
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(c->isTrigger());
      EXPECT_EQ(c->gameObject().GetComponentInParent<RigidBody>(), body);
      EXPECT_TRUE(Overlaps(c->worldBox(), roof));
    }
    // The corners stand at a box's corners (front = +Z, left = -X of the spawn pivot) and the
    // body trigger sees targets more than half a metre under the underside.
    const Transform& pt = pivot->transform();
    const Vec3 fl = pt.inverseTransformPoint(FindUnder(spr, "SprColFL")->transform().position());
    const Vec3 rr = pt.inverseTransformPoint(FindUnder(spr, "SprColRR")->transform().position());
    EXPECT_LT(fl.x, -1.0f);
    EXPECT_GT(fl.z, 2.5f);
    EXPECT_GT(rr.x, 1.0f);
    EXPECT_LT(rr.z, -2.5f);
    const Bounds sees = FindUnder(spr, "SpreaderBody")->GetComponent<BoxCollider>()->bounds();
    EXPECT_LT(sees.min.y, spr->transform().position().y - 0.5f);
    EXPECT_GT(sees.min.y, spr->transform().position().y - kTier + 0.3f);
  }
}

// Each machine: a kinematic body on its root with solid colliders, its tag, and the parts its
// code moves, each with a motion that names an existing part.
TEST(MachineModelsTest, EveryMachineHasItsBodyTagAndMovingParts) {
  const std::map<int, std::vector<std::string>> wanted = {
      {kStraddle, {"spreader", "ropes", "cab"}},
      {kReachstacker,
       {"boom", "telescope", "spreaderHead", "spreader", "armLeft", "armRight", "cab", "liftLeftUp",
        "liftLeftDown", "liftRightUp", "liftRightDown"}},
      {kRtgCrane, {"trolley", "spreader", "ropes", "cab"}},
      {kPortTruck, {"cab", "fifthWheel"}},
      {kPortalCrane,
       {"upperBody", "mainArm", "jibHead", "spreaderPivot", "spreader", "ropes", "cab", "upperArm",
        "extensionArm", "lookatBase", "lookatPivot"}},
      {kShipCrane,
       {"trolley", "spreader", "ropes", "cab", "boom", "outCamPivot", "legCollider", "bridgeArm",
        "sprDummy"}},
      {kSideloader, {"carriage", "lift", "spreader", "cab", "stabiliserFront", "stabiliserRear"}},
  };
  for (const auto& [index, parts] : wanted) {
    SCOPED_TRACE(MachineByIndex(index)->key);
    Built b(index);
    EXPECT_EQ(b.m.root->tag, MachineByIndex(index)->tag);
    auto* body = b.m.root->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    std::vector<BoxCollider*> cs;
    b.m.root->GetComponentsInChildren(cs);
    int solids = 0;
    for (BoxCollider* c : cs)
      solids += !c->isTrigger() && c->gameObject().GetComponentInParent<RigidBody>() == body;
    EXPECT_GE(solids, 2);
    for (const std::string& p : parts) EXPECT_NE(b.m.part(p), nullptr) << p;
    for (const auto& [name, mo] : b.m.motions) EXPECT_NE(b.m.part(mo.part), nullptr) << name;
    if (MachineByIndex(index)->wheeled) {
      EXPECT_GE(b.m.wheels.size(), 4u);
      for (const ModelWheel& w : b.m.wheels) {
        ASSERT_NE(w.visual, nullptr);
        EXPECT_EQ(w.anchor->transform().child(0), &w.visual->transform());
        EXPECT_NEAR(w.anchor->transform().position().y, w.radius, 1e-4f);  // on the ground
      }
    }
  }
}

// The straddle carrier drives over a line of boxes three high and lifts one from the ground:
// nothing of its frame stands in the space of that line (with 0.25 m to spare each side), and
// its hoist runs from a carried box clearing two tiers down to a box's roof on the ground.
TEST(MachineModelsTest, StraddleCarrierClearsTheLineItStraddles) {
  Built b(kStraddle);
  const Bounds line{{-kBox.x * 0.5f - 0.25f, 0, -40},
                    {kBox.x * 0.5f + 0.25f, 2 * kTier + kBox.y, 40}};
  EXPECT_TRUE(StructureIn(b.m, line).empty()) << StructureIn(b.m, line).front();
  // The clear width between the side frames.
  float left = -1e9f, right = 1e9f;
  std::vector<BoxCollider*> cs;
  b.m.root->GetComponentsInChildren(cs);
  for (BoxCollider* c : cs) {
    if (c->isTrigger() || c->bounds().min.y > 2 * kTier + kBox.y) continue;
    const Bounds bb = c->bounds();
    if (bb.center().x < 0)
      left = std::max(left, bb.max.x);
    else
      right = std::min(right, bb.min.x);
  }
  EXPECT_GE(right - left, kBox.x + 0.8f);
  EXPECT_NEAR(right - left, b.dims.straddle.innerWidth, 1e-3f);
  EXPECT_GE(b.m.spreaderRestHeight - kBox.y, 2 * kTier + 0.5f);  // 1-over-2 carrying
  EXPECT_GE(b.m.spreaderRestHeight, 2 * kTier + kBox.y + 0.5f);  // 3 high straddled empty
  const PartMotion& hoist = b.m.motions.at("hoist");
  EXPECT_NEAR(UndersideAfter(b.m, "hoist", hoist.min), kBox.y, 0.02f);
}

// The RTG: its wheel lanes 23.47 m apart; six rows of boxes six high and the truck lane with a
// loaded trailer stand under it clear of its structure, the trolley reaches each row and the
// lane, and the hoist reaches a box on the ground and lifts one clear of five tiers.
TEST(MachineModelsTest, RtgSpansSixRowsAndATruckLane) {
  Built b(kRtgCrane);
  const RtgDims& d = b.dims.rtg;
  float l = 0, r = 0;
  int nl = 0, nr = 0;
  for (const ModelWheel& w : b.m.wheels) {
    const float x = w.anchor->transform().position().x;
    (x < 0 ? l : r) += x;
    (x < 0 ? nl : nr) += 1;
  }
  ASSERT_EQ(nl, 4);
  ASSERT_EQ(nr, 4);
  EXPECT_NEAR(r / float(nr) - l / float(nl), 23.47f, 1e-3f);
  const float rowsFrom = d.firstRowX - kBox.x * 0.5f,
              rowsTo = d.firstRowX + 5 * 2.53f + kBox.x * 0.5f;
  const Bounds block{{rowsFrom, 0, -30}, {rowsTo, 5 * kTier + kBox.y, 30}};
  EXPECT_TRUE(StructureIn(b.m, block).empty()) << StructureIn(b.m, block).front();
  const Bounds lane{{d.truckLaneX - 1.6f, 0, -30}, {d.truckLaneX + 1.6f, 4.3f, 30}};
  EXPECT_TRUE(StructureIn(b.m, lane).empty()) << StructureIn(b.m, lane).front();
  const PartMotion& trolley = b.m.motions.at("trolley");
  EXPECT_LE(trolley.min, d.truckLaneX);
  EXPECT_GE(trolley.max, d.truckLaneX);
  EXPECT_LE(trolley.min, d.firstRowX);
  EXPECT_GE(trolley.max, d.firstRowX + 5 * 2.53f);
  EXPECT_NEAR(UndersideAfter(b.m, "hoist", b.m.motions.at("hoist").min), kBox.y, 0.02f);
  EXPECT_GE(b.m.spreaderRestHeight - kBox.y, 5 * kTier + kBox.y);
  // The crane's code re-seats a box at the spreader's yaw less a quarter: square to the crane,
  // as the spawn pivot stands.
  const float spreaderYaw = Yaw(b.m.part("spreader")->transform().rotation());
  EXPECT_NEAR(std::fabs(DeltaAngle(spreaderYaw - 90.0f, 0.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(AngleBetween(b.m.part("spawnPivot")->transform().rotation(), Quat(1, 0, 0, 0)), 0.0f,
              1e-3f);
}

// The trailer: tag "Trailer", its "ContainerPivot" at the deck plus half a box, turned like the
// trailer, and the deck's solid top exactly under a box standing on the pivot. Coupled at the
// documented offset, its kingpin sits on the tractor's fifth wheel.
TEST(MachineModelsTest, TrailerCarriesABoxOnItsPivot) {
  Scene scene("trailer");
  const MachineDimensions dims = Dims();
  SceneObject* truck = scene.CreateObject("truckObj");
  truck->transform().setPositionAndRotation({10, -69.57f, 5}, AngleAxis(30, kUp));
  MachineModel t = BuildMachineModel(scene, truck, kPortTruck, dims);
  SceneObject* root = scene.CreateObject("trailerObj");
  root->transform().setPositionAndRotation(
      truck->transform().transformPoint({0, 0, dims.truck.fifthWheelZ - dims.trailer.kingpinZ}),
      AngleAxis(30, kUp));
  MachineModel m = BuildTrailerModel(scene, root, dims);
  EXPECT_EQ(root->tag, "Trailer");
  Transform* pivot = root->transform().find("ContainerPivot");
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(&pivot->gameObject(), m.part("containerPivot"));
  EXPECT_NEAR(pivot->position().y - root->transform().position().y,
              dims.trailer.deckHeight + 1.295f, 1e-4f);
  // Turned a quarter: a box takes the pivot's yaw and its length runs along its own x, so it
  // lies along the trailer.
  EXPECT_NEAR(Yaw(pivot->rotation()), 30.0f + 90.0f, 1e-3f);
  float deckTop = -1e9f;
  std::vector<BoxCollider*> cs;
  root->GetComponentsInChildren(cs);
  for (BoxCollider* c : cs) {
    if (c->isTrigger()) {
      EXPECT_EQ(&c->gameObject(), root);  // the tagged trigger is the root's
      continue;
    }
    deckTop = std::max(deckTop, c->bounds().max.y);
  }
  EXPECT_NEAR(deckTop, pivot->position().y - 1.295f, 1e-3f);
  EXPECT_LT(glm::length(m.part("kingpin")->transform().position() -
                        t.part("fifthWheel")->transform().position()),
            0.02f);
}

// The hoists and booms reach what the levels ask of them, moved only by their motions: the
// reachstacker takes a box off the ground at rest and, raised and run out, sets one on a
// 3-high stack; the portal crane, the ship-to-shore crane and the sideloader reach a box's
// roof on the ground; the portal's jib head keeps the spreader level however it luffs.
TEST(MachineModelsTest, MotionsReachTheGroundAndTheStacks) {
  {
    Built b(kReachstacker);
    EXPECT_LE(b.m.spreaderRestHeight, kBox.y);
    Transform& boom = b.m.part("boom")->transform();
    Transform& tele = b.m.part("telescope")->transform();
    Transform& head = b.m.part("spreaderHead")->transform();
    const PartMotion& luff = b.m.motions.at("luff");
    boom.setLocalRotation(AngleAxis(luff.min, luff.axis));
    head.setLocalRotation(AngleAxis(b.m.motions.at("level").max, b.m.motions.at("level").axis));
    tele.setLocalPosition(b.m.motions.at("telescope").axis * b.m.motions.at("telescope").max);
    EXPECT_GE(b.m.part("spawnPivot")->transform().position().y - 1.295f, 3 * kTier);
    EXPECT_NEAR(AngleBetween(b.m.part("spreader")->transform().up(), kUp), 0.0f, 1e-3f);
    // The box is taken from its long side: across the machine.
    EXPECT_NEAR(std::fabs(b.m.part("spawnPivot")->transform().forward().x), 1.0f, 1e-4f);
  }
  {
    Built b(kPortalCrane);
    const PartMotion& luff = b.m.motions.at("luff");
    const PartMotion& level = b.m.motions.at("level");
    b.m.part("mainArm")->transform().setLocalRotation(AngleAxis(luff.max, luff.axis));
    b.m.part("jibHead")->transform().setLocalRotation(AngleAxis(luff.max, level.axis));
    EXPECT_NEAR(AngleBetween(b.m.part("spreader")->transform().up(), kUp), 0.0f, 1e-3f);
    EXPECT_LE(UndersideAfter(b.m, "hoist", b.m.motions.at("hoist").min), kBox.y + 0.01f);
    for (const char* path :
         {"PCMainBody/PCUpperBodyPivot/PCUpperBody/PCMainArmPivot/PCMainArm/PCExtensionArmPivot/"
          "PCExtensionArm/PCExtensionArmUpDummy",
          "PCMainBody/PCUpperBodyPivot/PCUpperBody/PCUpperArmPivot/PCUpperArm/PCUpperArmUpDummy"})
      EXPECT_NE(b.scene.Find("PortalCrane3")->transform().find(path), nullptr) << path;
  }
  {
    Built b(kShipCrane);
    EXPECT_LE(UndersideAfter(b.m, "hoist", -b.dims.ship.hoistDownGround), kBox.y + 0.01f);
    for (const char* path : {"ShipCraneBody/WbDummy/WinchBed/SprDummy",
                             "ShipCraneBody/BridgePivot/SCBridgeArmDownDummy/BridgeArmLeftHinge"})
      EXPECT_NE(b.scene.Find("shipcrane")->transform().find(path), nullptr) << path;
    // The trolley runs out over the far row of a ship moored off the quay edge.
    const PartMotion& trolley = b.m.motions.at("trolley");
    EXPECT_LE(trolley.min, 0.0f);
    EXPECT_GE(b.m.part("trolley")->transform().position().x + trolley.max,
              b.dims.ship.quayEdgeX + 15 * 2.53f);
  }
  {
    Built b(kSideloader);
    EXPECT_NEAR(b.m.spreaderRestHeight, b.dims.sideloader.deckHeight + kBox.y, 1e-4f);
    Transform& carriage = b.m.part("carriage")->transform();
    carriage.setLocalPosition(carriage.localPosition() + kRight * b.m.motions.at("slide").max);
    EXPECT_LE(UndersideAfter(b.m, "lift", b.m.motions.at("lift").min), kBox.y + 0.01f);
    // Slid out, a box at the spawn pivot clears the truck's side.
    const float boxInner = b.m.part("spawnPivot")->transform().position().x - kBox.x * 0.5f;
    EXPECT_GT(boxInner, b.dims.sideloader.width * 0.5f + 0.3f);
  }
}

// Through the physics world: lowering the straddle carrier's spreader onto a box on the ground,
// the body trigger meets the box first (early enough for the approach to slow down) and the
// four corners then each enter its "ContainerCollider" before the spreader reaches its roof;
// carrying a box down onto a trailer, the body trigger meets the trailer's "Trailer" while the
// box is still more than half a metre above the deck.
TEST(MachineModelsTest, LoweredSpreaderMeetsABoxAndATrailerInTime) {
  for (bool trailer : {false, true}) {
    SCOPED_TRACE(trailer ? "onto a trailer" : "onto a box");
    test::PhysicsScene p;
    const MachineDimensions dims = Dims();
    p.Ground(0.0f);
    float roof = kBox.y;  // where the spreader's underside stops
    if (trailer) {
      SceneObject* t = p.scene.CreateObject("trailerObj");
      BuildTrailerModel(p.scene, t, dims);
      roof = dims.trailer.deckHeight + kBox.y;
    } else {
      SceneObject* box = p.Container({0, kBox.y * 0.5f, 0});
      SceneObject* top = p.scene.CreateObject("ContainerCollider", &box->transform());
      top->tag = "ContainerCollider";
      top->transform().setLocalPosition({0, kBox.y * 0.5f - 0.3f, 0});
      top->AddComponent<BoxCollider>(Vec3(kBox.x, 0.6f, kBox.z));
    }
    SceneObject* root = p.scene.CreateObject("straddleObj");
    MachineModel m = BuildMachineModel(p.scene, root, kStraddle, dims);
    SceneObject* spr = m.part("spreader");
    std::vector<test::TriggerLog*> logs;
    for (const char* n : {"SprColFL", "SprColFR", "SprColRL", "SprColRR", "SpreaderBody"})
      logs.push_back(FindUnder(spr, n)->AddComponent<test::TriggerLog>());
    const char* wanted = trailer ? "enter:trailerObj:Trailer" : "enter:Container:Container";
    auto heard = [](const test::TriggerLog* l, const std::string& e) {
      return std::find(l->events.begin(), l->events.end(), e) != l->events.end();
    };
    p.Steps(2);
    // Onto a trailer the spreader carries a box 2.59 m tall: it stops that much over the deck.
    const float stop = roof;
    float bodyAt = -1, cornersAt = -1;
    for (float y = spr->transform().position().y; y > stop - 0.3f; y -= 0.02f) {
      spr->transform().setPosition({0, y, 0});
      p.Steps(1);
      if (bodyAt < 0 && heard(logs[4], wanted)) bodyAt = y;
      bool all = !trailer;
      for (int i = 0; i < 4 && all; ++i)
        all = heard(logs[size_t(i)], "enter:ContainerCollider:ContainerCollider");
      if (cornersAt < 0 && all) cornersAt = y;
    }
    ASSERT_GT(bodyAt, 0.0f);
    EXPECT_GT(bodyAt - stop, 0.5f);  // seen before the last half metre, where it slows
    EXPECT_LT(bodyAt - stop, 2.0f);  // but not from a tier away
    if (!trailer) {
      ASSERT_GT(cornersAt, 0.0f);
      EXPECT_GE(cornersAt, stop + 0.05f);  // gripped where the straddle carrier stops, 5 cm up
      EXPECT_LT(cornersAt, stop + 0.3f);
    }
  }
}

// The ropes are as long as their rig says, from the hoist point down to the spreader's head.
// The driver's view of each machine that is driven (its cab camera in the yard file) is from behind
// the glass of its cab: a camera on the roof or down in the body shows the player a wall instead of
// the yard. (The cranes' operator views look down onto the spreader from where a cab would be
// in the way, so they are placed by eye.)
TEST(MachineModelsTest, EveryDriversCameraSitsInsideItsCab) {
  YardData yard;
  std::string error;
  ASSERT_TRUE(LoadYard(AssetDir() + "/yard.json", &yard, &error)) << error;
  std::vector<std::pair<int, const CameraRig*>> rigs;
  for (int i : {kStraddle, kReachstacker, kPortTruck, kSideloader})
    rigs.push_back({i, &yard.machines[size_t(i)].cab});
  rigs.push_back({kPortTruck, &yard.autoTruck.cab});
  for (const auto& [index, rig] : rigs) {
    SCOPED_TRACE(MachineByIndex(index)->key);
    Built b(index);
    SceneObject* parent = rig->attachTo.empty() ? b.m.root : b.m.part(rig->attachTo);
    ASSERT_NE(parent, nullptr) << rig->attachTo;
    SceneObject* glass = b.m.part("cab") ? FindUnder(b.m.part("cab"), "CabGlass") : nullptr;
    ASSERT_NE(glass, nullptr);
    const Bounds inside = WorldBounds(*glass->GetComponent<MeshRenderer>());
    const Vec3 eye = parent->transform().transformPoint(rig->local.position);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GT(eye[axis], inside.min[axis]) << "axis " << axis;
      EXPECT_LT(eye[axis], inside.max[axis]) << "axis " << axis;
    }
  }
}

TEST(MachineModelsTest, RopesReachFromTheHoistToTheSpreaderHead) {
  for (int index : {kStraddle, kRtgCrane, kPortalCrane, kShipCrane}) {
    SCOPED_TRACE(MachineByIndex(index)->key);
    Built b(index);
    const RopeRig& rig = b.m.rope;
    ASSERT_NE(rig.object, nullptr);
    EXPECT_NEAR(rig.object->transform().localScale()[rig.axis], rig.restScale, 1e-5f);
    const Bounds rb = WorldBounds(*rig.object->GetComponent<MeshRenderer>());
    EXPECT_NEAR(rb.max.y - rb.min.y, rig.restLength(), 0.01f);
    const Bounds head =
        WorldBounds(*FindUnder(b.m.part("spreader"), "SpreaderHead")->GetComponent<MeshRenderer>());
    EXPECT_NEAR(rb.min.y, head.max.y, 0.01f);
  }
}

// The ship's hatch covers hold tier 0 of every column and row at the "containerShip" corner's
// height; the train's eight wagons, 21.6 m apart, hold a box at the "containerTrain" corner's.
TEST(YardSceneryTest, ShipAndWagonsHoldBoxesAtTheirCorners) {
  YardData y;
  y.groundY = -69.57f;
  Pose ship, train;
  ship.position = {40, -69.57f + 7.3f, -30};
  train.position = {-50, -69.57f + 2.6f, 10};
  // As in the yard file: a box's length runs along its own x, so a corner box on a track along
  // z has a yaw of 90; the wagons must follow the track, not the box's own axes.
  train.euler = {0, 90, 0};
  y.corners["containerShip"] = ship;
  y.corners["containerTrain"] = train;
  Scene scene("scenery");
  BuildYardScenery(scene, y);
  auto solidTopUnder = [&](const Vec3& p) {
    float top = -1e9f;
    for (BoxCollider* c : scene.FindObjectsOfType<BoxCollider>()) {
      const Bounds b = c->bounds();
      if (!c->isTrigger() && p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z &&
          b.max.y <= p.y)
        top = std::max(top, b.max.y);
    }
    return top;
  };
  for (int col : {0, 14})
    for (int row : {0, 8})
      EXPECT_NEAR(solidTopUnder(ship.position + Vec3(col * 2.53f, 0, row * 12.77f)),
                  ship.position.y - 1.295f, 1e-3f)
          << col << " " << row;
  for (int w = 0; w < 8; ++w)
    EXPECT_NEAR(solidTopUnder(train.position + Vec3(0, 0, w * 21.6f)), train.position.y - 1.295f,
                1e-3f)
        << w;
  EXPECT_LT(solidTopUnder(train.position + Vec3(0, 0, 8 * 21.6f)), train.position.y - 1.5f);
}

}  // namespace
}  // namespace qs

// The stack builder on a small scene of its own: where boxes stand, which get colliders, where
// targets may fall, and that a seed repeats a yard.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/place_mark.h"
#include "game/levels/container_templates.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {
namespace {

// Builds yards from one corner object through the GameController and reads them back out of
// gc->objectRefList. The fixture's helpers pick objects from that list by component, tag or name
// prefix. The build tests seed the global Random first, because stack heights and target cells
// vary with it, then divide positions by the column, tier and row pitches kX, kY and kZ to recover
// grid cells. List and target pointers outlive a build, so tests that build repeatedly call
// Clear() in between.
constexpr float kX = 2.53f, kY = 2.62f, kZ = 12.77f;

class StackBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<Scene>("builder");
    gc = scene->CreateObject("GameRoot")->AddComponent<GameController>();
    LevelTemplates t = BuildLevelTemplates(*scene, gc);
    gc->containerObjects = t.containers;
    gc->arrowGreen = t.arrowGreen;
    gc->arrowRed = t.arrowRed;
    gc->containerDestination = t.containerDestination;
    gc->vehicleStopTargetObj = t.vehicleStopTargetObj;
    gc->vehicleStopTarget2Obj = t.vehicleStopTarget2Obj;
    // The corner is the bottom box of column 0, row 0, and every expected position is measured
    // from it. It never enters objectRefList, so Boxes() leaves it out and Clear() keeps it for
    // the next build. It starts hidden so that a test can see a build show it again.
    corner = scene->Instantiate(*t.containers[0], {10, kGroundY + 1.295f, 20}, Quat(1, 0, 0, 0));
    corner->SetActive(false);
  }
  // The boxes a build made (arrows, markers and destinations left out).
  std::vector<SceneObject*> Boxes() const {
    std::vector<SceneObject*> out;
    for (auto& o : gc->objectRefList)
      if (o && o->GetComponent<RigidBody>()) out.push_back(o.get());
    return out;
  }
  std::vector<SceneObject*> Tagged(const char* tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : gc->objectRefList)
      if (o && o->tag == tag) out.push_back(o.get());
    return out;
  }
  // rfind with start position 0 can match only at the beginning, so this is a prefix test that
  // accepts MarkedContainer0, MarkedContainer9 and so on.
  int Marked() const {
    int n = 0;
    for (auto& o : gc->objectRefList)
      if (o && o->name.rfind("MarkedContainer", 0) == 0) ++n;
    return n;
  }
  // Counts only non-trigger box colliders among the object's own components; colliders on child
  // objects are not included.
  static int Solids(SceneObject* o) {
    int n = 0;
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<BoxCollider*>(c.get()); b && !b->isTrigger()) ++n;
    return n;
  }
  // The list must be walked before it is emptied, since it is the only record of what a build
  // made. The targets are reset so that no pointer to a destroyed object remains, and the flush
  // completes the removal before the next build.
  void Clear() {
    for (auto& o : gc->objectRefList)
      if (o) scene->Destroy(o.get());
    gc->objectRefList.clear();
    gc->target1 = gc->target2 = nullptr;
    scene->FlushDestroyed();
  }
  // Owns every object in the test; gc and corner are plain pointers into it and are valid only
  // while it lives.
  std::unique_ptr<Scene> scene;
  GameController* gc = nullptr;
  SceneObject* corner = nullptr;
};

TEST_F(StackBuilderTest, BoxesStandOnTheGridWithColliderOnTheBottomTierOnly) {
  Random::Seed(3);
  gc->CreateObject3DArray(corner, gc->containerObjects, false, 1, 12, 2, 1, kX, kY, kZ, 0, 0);
  EXPECT_TRUE(corner->activeSelf()) << "the corner is shown again";
  const Vec3 o = corner->transform().position();
  std::map<int, int> perRow;
  // Without this entry a corner stack of one box would leave row 0 out of the map, and the count
  // of 12 rows below would fail.
  perRow[0] = 1;  // the corner object itself
  for (SceneObject* b : Boxes()) {
    const Vec3 p = b->transform().position();
    EXPECT_FLOAT_EQ(p.x, o.x) << "w = 1: every stack at X0";
    // Rounding finds the nearest cell: a z offset of 25.54 / 12.77 gives row 2. It would also hide
    // a box standing off the grid, so the exact offsets are checked next.
    const int row = int(std::lround((p.z - o.z) / kZ));
    const int tier = int(std::lround((p.y - o.y) / kY));
    EXPECT_NEAR(p.z, o.z + float(row) * kZ, 1e-3f);
    EXPECT_NEAR(p.y, o.y + float(tier) * kY, 1e-3f);
    EXPECT_FALSE(row == 0 && tier == 0) << "nothing is copied onto the corner cell";
    // The template's own box plus, on the bottom tier, the builder's solid collider.
    EXPECT_EQ(Solids(b), tier == 0 ? 2 : 1) << "row " << row << " tier " << tier;
    EXPECT_EQ(b->tag, "Container") << "no target: tags as the template has them";
    ++perRow[row];
  }
  ASSERT_EQ(perRow.size(), 12u);
  for (auto [row, n] : perRow) EXPECT_TRUE(n >= 1 && n <= 2) << row;
}

TEST_F(StackBuilderTest, RowGapsComeBeforeEveryMultipleOfTheSplitCount) {
  struct Case {
    int splitCount;
    float distance;
    std::vector<float> gapsBefore;  // extra metres of each row beyond r * z
  };
  const std::vector<float> none(15, 0.0f);
  std::vector<float> fives;
  // Integer division groups the rows in threes: rows 0 to 2 get 0 m, rows 3 to 5 get 6 m, rows 12
  // to 14 get 24 m. Row 14 therefore stands at 14 * 12.77 + 24 = 202.78 m.
  for (int r = 0; r < 15; ++r) fives.push_back(6.0f * float(r / 3));
  // A gap needs both a distance and a split count above 1; the other three cases must give evenly
  // spaced rows.
  for (const Case& c :
       {Case{3, 0.0f, none}, Case{3, 6.0f, fives}, Case{1, 6.0f, none}, Case{0, 6.0f, none}}) {
    Random::Seed(9);
    gc->CreateObject3DArray(corner, gc->containerObjects, false, 2, 15, 1, 1, kX, kY, kZ,
                            c.splitCount, c.distance);
    const Vec3 o = corner->transform().position();
    // The set merges the two columns of a row into one entry and sorts the rows by z. This relies
    // on both columns having exactly the same z; the corner's own 0 is added by hand.
    std::set<float> zs;
    for (SceneObject* b : Boxes()) zs.insert(b->transform().position().z - o.z);
    zs.insert(0.0f);
    ASSERT_EQ(zs.size(), 15u);
    int r = 0;
    for (float z : zs) {
      EXPECT_NEAR(z, float(r) * kZ + c.gapsBefore[size_t(r)], 1e-3f) << "row " << r;
      ++r;
    }
    Clear();
  }
}

TEST_F(StackBuilderTest, ASingleTargetNeverFallsInTheLastRowOrColumn) {
  std::set<std::pair<int, int>> seen;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    Random::Seed(seed);
    SceneObject* m =
        gc->CreateObject3DArray(corner, gc->containerObjects, true, 4, 6, 3, 1, kX, kY, kZ, 0, 0);
    // No box comes back when the target cell is the corner cell and that stack is only one high,
    // so such seeds are skipped.
    if (m) {
      const Vec3 d = m->transform().position() - corner->transform().position();
      const int c = int(std::lround(d.x / kX)), r = int(std::lround(d.z / kZ));
      EXPECT_LT(c, 3);
      EXPECT_LT(r, 5);
      seen.insert({c, r});
      EXPECT_EQ(gc->target1.get(), m);
      // The marked box: no collider added, tag kept, an arrow 8 m above as its child.
      EXPECT_EQ(Solids(m), 1);
      EXPECT_EQ(m->tag, "Container");
      ASSERT_EQ(m->transform().childCount(), 2);  // its ContainerCollider and the arrow
      EXPECT_NEAR(m->transform().child(1)->position().y, m->transform().position().y + 8, 1e-3f);
      // Plain boxes of a build with a target are untagged, so only the marked one counts.
      EXPECT_EQ(Tagged("Container").size(), 1u);
      // The single-target builder never takes the first marked template.
      EXPECT_NE(m->name, "MarkedContainer0");
    }
    Clear();
  }
  // Four columns by six rows, less the last of each, leaves 3 * 5 = 15 cells. The corner cell is
  // among them, reached when its stack is tall enough to carry a box above the corner.
  EXPECT_EQ(seen.size(), 15u) << "every cell but the last row and column can hold it";
}

TEST_F(StackBuilderTest, ATargetOnACornerStackOfOneIsNotMadeAndLeavesTheLastTarget) {
  SceneObject* previous = scene->CreateObject("earlier target");
  int misses = 0;
  for (uint64_t seed = 1; seed <= 400 && misses < 3; ++seed) {
    // Set anew on each pass because Clear() nulls target1. The earlier target is not in
    // objectRefList, so it survives Clear().
    gc->target1 = previous;
    Random::Seed(seed);
    // One column, two rows: the target cell is always the corner cell.
    SceneObject* m =
        gc->CreateObject3DArray(corner, gc->containerObjects, true, 1, 2, 2, 1, kX, kY, kZ, 0, 0);
    if (!m) {
      ++misses;
      EXPECT_EQ(gc->target1.get(), previous);
      EXPECT_EQ(Marked(), 0);
    } else {
      // The corner itself fills the bottom tier and the stack is at most two high, so one tier up
      // is the only place left.
      EXPECT_NEAR(m->transform().position().y, corner->transform().position().y + kY, 1e-3f);
    }
    Clear();
  }
  EXPECT_GT(misses, 0);
}

TEST_F(StackBuilderTest, MultiTargetBuildsMakeExactlyTheirCount) {
  struct Case {
    int w, l, h, count;
    bool destinations;
  };
  // The 2x2x1 case is the tightest: the corner takes one of four single-box cells, so three
  // targets need all the others. Here the last row and column must therefore be usable, unlike in
  // the single-target builder.
  for (const Case& c : {Case{6, 12, 6, 5, false}, Case{6, 12, 6, 5, true}, Case{5, 4, 6, 3, true},
                        Case{15, 9, 8, 5, false}, Case{2, 2, 1, 3, false}}) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      Random::Seed(seed);
      if (c.destinations)
        gc->CreateMultiObject3DArrayWithDestination(corner, gc->containerObjects, true, c.count,
                                                    c.w, c.l, c.h, 1, kX, kY, kZ, 0, 0);
      else
        gc->CreateMultiObject3DArray(corner, gc->containerObjects, true, c.count, c.w, c.l, c.h, 1,
                                     kX, kY, kZ, 0, 0);
      // Destinations are counted by tag, marked boxes by name prefix.
      const int made = c.destinations ? int(Tagged("ContainerDestination").size()) : Marked();
      ASSERT_EQ(made, c.count) << c.w << "x" << c.l << " seed " << seed;
      Clear();
    }
  }
}

TEST_F(StackBuilderTest, DestinationsTakeTheTopOfTheirStack) {
  Random::Seed(5);
  gc->CreateMultiObject3DArrayWithDestination(corner, gc->containerObjects, true, 3, 3, 4, 3, 1, kX,
                                              kY, kZ, 0, 0);
  const auto dests = Tagged("ContainerDestination");
  ASSERT_EQ(dests.size(), 3u);
  for (SceneObject* d : dests) {
    const Vec3 p = d->transform().position();
    const Vec3 e = d->transform().eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-2f);
    EXPECT_NEAR(e.y, 90, 1e-2f);
    auto* place = d->GetComponent<ContainerAtDestination>();
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->targetActive);
    EXPECT_EQ(place->gameRoot.get(), gc);
    // Nothing stands above a destination; the box below it got a further solid collider.
    for (SceneObject* b : Boxes()) {
      const Vec3 q = b->transform().position();
      // Skips boxes of other stacks; 1 cm is far below the column and row pitch.
      if (std::fabs(q.x - p.x) > 0.01f || std::fabs(q.z - p.z) > 0.01f) continue;
      EXPECT_LT(q.y, p.y);
      if (std::fabs(q.y - (p.y - kY)) < 0.01f) {
        // A lower bound, since a box on the bottom tier may carry the builder's collider as well
        // as the one added for the destination.
        EXPECT_GE(Solids(b), 2);
      }
    }
  }
  // Tagged() keeps list order, so back() is the destination registered last.
  EXPECT_EQ(gc->target2.get(), dests.back());
}

TEST_F(StackBuilderTest, StopMarkersFlankTheMarkedBoxWhenCenteringIsOn) {
  gc->vehicleCenteringActive = true;
  Random::Seed(11);
  SceneObject* m = nullptr;
  // Tries seeds until a target is made. Boxes from failed tries stay in the scene, but only the
  // children of m are read afterwards.
  for (uint64_t seed = 11; !m; ++seed) {
    Random::Seed(seed);
    m = gc->CreateObject3DArray(corner, gc->containerObjects, true, 1, 12, 2, 1, kX, kY, kZ, 0, 0);
  }
  std::vector<Vec3> markers;
  for (Transform* c : m->transform().children())
    if (c->gameObject().name.rfind("vehicleStopTarget", 0) == 0) markers.push_back(c->position());
  ASSERT_EQ(markers.size(), 2u);
  const Vec3 p = m->transform().position();
  EXPECT_NEAR(markers[0].x, p.x - 3.65f, 1e-3f);
  EXPECT_NEAR(markers[1].x, p.x + 3.65f, 1e-3f);
  for (const Vec3& q : markers) {
    // The markers lie on the ground whichever tier the marked box is on.
    EXPECT_NEAR(q.y, kGroundY, 1e-3f);
    EXPECT_NEAR(q.z, p.z, 1e-3f);
  }
}

TEST_F(StackBuilderTest, ASeedRepeatsTheYard) {
  auto build = [&](uint64_t seed) {
    Random::Seed(seed);
    gc->CreateObject3DArray(corner, gc->containerObjects, true, 4, 12, 4, 1, kX, kY, kZ, 3, 6);
    std::vector<std::pair<std::string, Vec3>> out;
    // Names show which template was picked and positions show the layout, so a change in either
    // kind of random choice makes two yards differ.
    for (auto& o : gc->objectRefList) out.push_back({o->name, o->transform().position()});
    Clear();
    return out;
  };
  EXPECT_EQ(build(42), build(42));
  // Guards against a builder that ignores the seed, which would pass the equality check alone.
  EXPECT_NE(build(42), build(43));
}

TEST_F(StackBuilderTest, TheAutomaticTrailerTogglesItsContainer) {
  SceneObject* trailer = scene->CreateObject("trailerAutoObj");
  trailer->AddComponent<RigidBody>(8000.0f)->setIsKinematic(true);
  SceneObject* pivot = scene->CreateObject("ContainerPivot", &trailer->transform());
  pivot->transform().setLocalPosition({0, 2.8f, 0});
  auto* ctl = trailer->AddComponent<TrailerController>();
  ctl->gameRoot = gc;
  ctl->containerPivot = pivot;
  ctl->trailerRigidbody = trailer->GetComponent<RigidBody>();
  gc->trailerAutoController = ctl;

  gc->truckAutoDriveContainerSpawn = false;
  gc->InstantiateTrailerContainer();
  EXPECT_FALSE(ctl->containerObject) << "a loading level's truck only ever loses a box";

  gc->truckAutoDriveContainerSpawn = true;
  gc->InstantiateTrailerContainer();
  ASSERT_TRUE(ctl->containerObject);
  SceneObject* box = ctl->containerObject.get();
  EXPECT_EQ(box->name.rfind("MarkedContainer", 0), 0u);
  EXPECT_NE(box->name, "MarkedContainer9") << "the last template is never taken";
  EXPECT_NEAR(glm::length(box->transform().position() - pivot->transform().position()), 0, 1e-4f);
  auto* joint = box->GetComponent<ConfigurableJoint>();
  EXPECT_EQ(joint->yMotion, JointMotion::Locked);
  EXPECT_EQ(joint->connectedBody.get(), ctl->trailerRigidbody.get());
  EXPECT_EQ(gc->objectRefList.back().get(), box) << "registered with the level";

  // The spawn flag is still true here, so it is the box already on the trailer that makes this
  // call remove instead of add.
  gc->InstantiateTrailerContainer();
  EXPECT_FALSE(ctl->containerObject) << "the second call removes it";
}

}  // namespace
}  // namespace qs

// The built level scene against the level catalogue, and the level controller's flow: retry,
// next level, pause and resume, game over, the rebuild cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/time.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/levels/level_catalogue.h"
#include "game/levels/yard_data.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

// What the catalogue says of each level, written out again here from the level tables, so a
// slip in either shows.
struct Expect {
  int level;
  int start;
  // Compared element by element with the controller's list, so order counts: {6, 3} and {3, 6} are
  // different expectations. The rows for levels 19 to 26 leave it empty.
  std::vector<int> allowed;
  // One entry per fly-over point, in fly-over order. A key may come twice, like the truck in level
  // 11, which is visited before and after the rtg.
  std::vector<std::string> cams;  // machine keys, or marked / loose / destination / drop /
                                  // trailer / autocam
  int count;
  float limit;
  // An empty name is an expectation too: the level must then hold no target of that kind inside a
  // yard area.
  std::string markedIn, destIn;  // area names, "" for none
  // Whether the portal crane's drop object and its destination object are active in the built
  // level.
  bool drop, trailerPlace;
};

// The rows are filled by position, so their values must keep the order of the fields in Expect.
// The table is built on the first call and lives until the program ends, which lets callers keep
// the reference.
const std::vector<Expect>& Catalogue() {
  static const std::vector<Expect> v = {
      {1, 6, {6}, {"sideloader", "marked", "drop"}, 1, 300, "lines", "", true, false},
      {2, 6, {6}, {"sideloader", "drop", "destination"}, 1, 300, "", "lines", false, false},
      {3,
       6,
       {6, 3},
       {"sideloader", "marked", "truck", "trailer"},
       1,
       300,
       "lines",
       "portalCraneArea",
       false,
       true},
      {4,
       3,
       {6, 3},
       {"truck", "trailer", "sideloader", "destination"},
       1,
       300,
       "",
       "lines",
       false,
       true},
      {5,
       0,
       {0, 3},
       {"straddle", "marked", "truck", "trailer"},
       1,
       300,
       "lines",
       "portalCraneArea",
       false,
       true},
      {6,
       3,
       {0, 3},
       {"truck", "trailer", "straddle", "destination"},
       1,
       195,
       "",
       "lines",
       false,
       true},
      {7, 6, {6}, {"sideloader", "loose", "destination"}, 1, 126, "", "train", false, false},
      {8, 6, {6}, {"sideloader", "marked", "drop"}, 1, 110, "train", "", true, false},
      {9,
       6,
       {6, 3},
       {"sideloader", "marked", "truck", "trailer"},
       1,
       185,
       "train",
       "portalCraneArea",
       false,
       true},
      {10,
       3,
       {6, 3},
       {"truck", "trailer", "sideloader", "destination"},
       1,
       184,
       "",
       "train",
       false,
       true},
      {11,
       3,
       {3, 2},
       {"truck", "rtg", "marked", "truck", "trailer"},
       1,
       200,
       "rtgBlock",
       "portalCraneArea",
       false,
       true},
      {12,
       3,
       {3, 2},
       {"truck", "trailer", "rtg", "destination"},
       1,
       175,
       "",
       "rtgBlock",
       false,
       true},
      {13,
       6,
       {6, 3, 2},
       {"sideloader", "marked", "truck", "rtg", "destination"},
       1,
       173,
       "train",
       "rtgBlock",
       false,
       false},
      {14,
       3,
       {6, 3, 2},
       {"truck", "rtg", "marked", "truck", "sideloader", "destination"},
       1,
       167,
       "rtgBlock",
       "train",
       false,
       false},
      {15,
       3,
       {3, 2, 5},
       {"truck", "rtg", "marked", "truck", "ship", "destination"},
       1,
       169,
       "rtgBlock",
       "ship",
       false,
       false},
      {16,
       3,
       {3, 2, 5},
       {"truck", "ship", "marked", "truck", "rtg", "destination"},
       1,
       195,
       "ship",
       "rtgBlock",
       false,
       false},
      {17,
       6,
       {6, 3, 5},
       {"sideloader", "marked", "truck", "ship", "destination"},
       1,
       181,
       "train",
       "ship",
       false,
       false},
      {18,
       3,
       {6, 3, 2, 5},
       {"truck", "ship", "marked", "truck", "sideloader", "destination"},
       1,
       230,
       "ship",
       "train",
       false,
       false},
      {19, 2, {}, {"autocam"}, 5, 370, "", "rtgBlock", false, false},
      {20, 2, {}, {"autocam"}, 5, 320, "rtgBlock", "", false, false},
      {21, 4, {}, {"autocam"}, 3, 275, "", "portalCraneArea", false, false},
      {22, 4, {}, {"autocam"}, 3, 230, "portalCraneArea", "", false, false},
      {23, 5, {}, {"autocam"}, 5, 495, "", "ship", false, false},
      {24, 5, {}, {"autocam"}, 5, 474, "ship", "", false, false},
      {25, 1, {}, {"reachstacker", "marked", "drop"}, 1, 98, "outerReachLines", "", true, false},
      {26,
       1,
       {},
       {"reachstacker", "drop", "destination"},
       1,
       122,
       "",
       "outerReachLines",
       false,
       false},
      {27,
       1,
       {1, 3},
       {"reachstacker", "marked", "truck", "trailer"},
       1,
       208,
       "outerReachLines",
       "portalCraneArea",
       false,
       true},
      {28,
       3,
       {1, 3},
       {"truck", "trailer", "reachstacker", "destination"},
       1,
       174,
       "",
       "outerReachLines",
       false,
       true},
      {29,
       1,
       {1, 3, 2},
       {"reachstacker", "marked", "truck", "rtg", "destination"},
       1,
       171,
       "outerReachLines",
       "rtgBlock",
       false,
       false},
      {30,
       3,
       {1, 3, 2},
       {"truck", "rtg", "marked", "reachstacker", "destination"},
       1,
       231,
       "rtgBlock",
       "outerReachLines",
       false,
       false},
      {31,
       1,
       {1, 3, 5},
       {"reachstacker", "marked", "truck", "ship", "destination"},
       1,
       175,
       "outerReachLines",
       "ship",
       false,
       false},
      {32,
       3,
       {1, 3, 5},
       {"truck", "ship", "marked", "reachstacker", "destination"},
       1,
       283,
       "ship",
       "outerReachLines",
       false,
       false},
  };
  return v;
}

// The area whose grid holds a position, by the yard data.
std::string AreaOf(const YardData& yard, const Vec3& p) {
  // The first grid that holds the point wins, in the order of the yard data.
  for (const YardArea& a : yard.areas) {
    if (a.name == "unbuilt") continue;
    // Each corner is the low x, low z origin of a grid of its own, so an area with several corners
    // is tested once for each.
    for (const std::string& c : a.corners) {
      const Pose* pose = yard.corner(c);
      if (!pose) continue;
      const Vec3 o = pose->position;
      // Extra length from the gaps between groups of rows. The division is on whole numbers: l =
      // 10 with splitCount = 3 gives 9 / 3 = 3 gaps. The test for more than 1 also keeps a count
      // of 0 from being divided by.
      const float gaps = a.splitCount > 1 ? float((a.l - 1) / a.splitCount) * a.splitDistance : 0;
      // w boxes in a row span only w - 1 pitches from first to last centre, hence the - 1. The 0.1
      // absorbs rounding at the edges. Height has a lower bound only, so a stack that is too tall
      // still belongs to its area and can fail the height check in the level test.
      if (p.x > o.x - 0.1f && p.x < o.x + float(a.w - 1) * a.x + 0.1f && p.z > o.z - 0.1f &&
          p.z < o.z + float(a.l - 1) * a.z + gaps + 0.1f && p.y > o.y - 0.1f)
        return a.name;
    }
  }
  // Callers compare with this word to leave out boxes that stand on no grid, so no yard area may
  // bear it as its name.
  return "nowhere";
}

class LevelSetupTest : public testing::Test {
 protected:
  test::LevelFixture fx;
};

TEST_F(LevelSetupTest, EveryLevelIsBuiltAsTheCatalogueSays) {
  for (const Expect& e : Catalogue()) {
    // Sanitized builds run nine of the levels: 1, 5, 9 and so on up to 29, plus 32, the last.
    if (test::kSanitized && e.level % 4 != 1 && e.level != 32) continue;
    SCOPED_TRACE("level " + std::to_string(e.level));
    GameController* gc = fx.Load(e.level, 100 + uint64_t(e.level));
    ASSERT_TRUE(gc);
    // A failed build leaves the object list empty, as the rebuild cap test shows, so comparing it
    // with the catalogue would only add noise.
    ASSERT_FALSE(gc->buildFailed);
    EXPECT_EQ(gc->activeVehicle, e.start);
    std::vector<int> allowed;
    // The list holds scene objects, not indexes. Each is matched by identity against the machines
    // to get its index back, which keeps the list's order for the comparison.
    for (auto& o : gc->allowedVehiclesList)
      for (const MachineInfo& m : kMachines)
        if (o && gc->vehicles[size_t(m.index)].obj == o) allowed.push_back(m.index);
    EXPECT_EQ(allowed, e.allowed);
    EXPECT_EQ(gc->destinationCount, e.count);
    EXPECT_FLOAT_EQ(gc->levelTimeLimit, e.limit);
    EXPECT_EQ(gc->portalCraneDrop->activeSelf(), e.drop);
    EXPECT_EQ(gc->portalCraneDestination->activeSelf(), e.trailerPlace);

    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(gc->followCamObjList.size(), e.cams.size());
    for (size_t i = 0; i < e.cams.size(); ++i) {
      SceneObject* o = gc->followCamObjList[i].get();
      ASSERT_TRUE(o) << "point " << i;
      const std::string& c = e.cams[i];
      // Machine keys are looked up first; the other words are tried only when no machine has that
      // key.
      if (const MachineInfo* m = MachineByKey(c))
        EXPECT_EQ(o, gc->vehicles[size_t(m->index)].obj.get());
      else if (c == "marked")
        EXPECT_EQ(o, gc->target1.get());
      else if (c == "destination")
        EXPECT_EQ(o, gc->target2.get());
      else if (c == "drop")
        EXPECT_EQ(o, gc->portalCraneDrop.get());
      else if (c == "trailer")
        EXPECT_EQ(o, gc->portalCraneDestination.get());
      else if (c == "autocam")
        EXPECT_EQ(o, gc->autoTruckCamObject.get());
      else if (c == "loose") {
        // The loose box is compared with no controller member, so it is recognised by its name
        // prefix and by lying outside every grid.
        EXPECT_EQ(o->name.rfind("MarkedContainer", 0), 0u);
        EXPECT_EQ(AreaOf(*gc->yard, o->transform().position()), "nowhere");
      }
    }

    // Where the targets are, and how many.
    int marked = 0, dests = 0;
    std::set<std::string> markedAreas, destAreas;
    // Destinations are told by their tag and marked boxes by their name prefix. A marked box with
    // a parent is not counted, since it is being carried and does not stand in the yard.
    for (auto& o : gc->objectRefList) {
      if (!o) continue;
      if (o->tag == "ContainerDestination") {
        ++dests;
        destAreas.insert(AreaOf(*gc->yard, o->transform().position()));
      } else if (o->name.rfind("MarkedContainer", 0) == 0 && !o->transform().parent()) {
        const std::string a = AreaOf(*gc->yard, o->transform().position());
        if (a == "nowhere") continue;  // the loose box or one hanging from a crane
        ++marked;
        markedAreas.insert(a);
      }
    }
    // Level 21 gives 3 here and level 25 gives 1. Only one of the two kinds is present in levels
    // 19 to 24, so for level 19 the checks below want 0 marked boxes and 5 destinations.
    const int n = e.level >= 19 && e.level <= 24 ? e.count : 1;
    EXPECT_EQ(marked, e.markedIn.empty() ? 0 : n);
    EXPECT_EQ(dests, e.destIn.empty() ? 0 : n);
    if (!e.markedIn.empty()) {
      // The set folds equal names together, so five targets in one area leave one entry, and a
      // single stray target adds a second.
      EXPECT_EQ(markedAreas, std::set<std::string>{e.markedIn});
    }
    if (!e.destIn.empty()) {
      EXPECT_EQ(destAreas, std::set<std::string>{e.destIn});
    }

    // The areas built, and no stack above its area's greatest height.
    std::map<std::string, float> top;
    // Keeps the highest box centre of each area. An area gets a key only when a box stands in it,
    // so the keys also tell which areas were built.
    for (auto& o : gc->objectRefList)
      if (o && o->tag != "ContainerDestination" && !o->transform().parent()) {
        const std::string a = AreaOf(*gc->yard, o->transform().position());
        const float y = o->transform().position().y;
        // Asking count first keeps a missing key from being read as height 0, which would hide a
        // first box below 0. The right side is evaluated before top[a] on the left inserts the
        // key.
        top[a] = top.count(a) ? std::max(top[a], y) : y;
      }
    for (auto& [area, y] : top) {
      if (area == "nowhere") continue;
      const YardArea* a = gc->yard->area(area);
      ASSERT_TRUE(a);
      int h = a->h;
      // From level 25 on, this area is held to three layers whatever height the yard data gives.
      if (area == "outerReachLines" && e.level >= 25) h = 3;
      const float base = gc->yard->corner(a->corners[0])->position.y;
      // The limit lies 0.1 under the first layer that is too high. With h = 3 and a pitch of 2.5
      // it is base + 7.4: a third layer at base + 5 passes, a fourth at base + 7.5 fails.
      EXPECT_LT(y, base + float(h) * a->y - 0.1f) << area;
    }
    // The ship carries boxes only in levels that have a target on it, unlike the portal crane
    // area, which is also filled in levels such as 1 that have no target there.
    const bool ship = top.count("ship") > 0;
    EXPECT_EQ(ship, e.markedIn == "ship" || e.destIn == "ship");
    const bool portal = top.count("portalCraneArea") > 0;
    EXPECT_EQ(portal, e.level <= 12 || e.level == 21 || e.level == 22 || e.level >= 25);
    EXPECT_EQ(top.count("outerReachLines") > 0, !(e.level >= 19 && e.level <= 24));
  }
}

TEST_F(LevelSetupTest, TheTestLevelFillsTheYardWithMarkedBoxesAndHasOneCameraPoint) {
  // Pairs a machine index with the name of its camera object; an empty name means no camera point
  // is expected. Deduction turns the literals into plain char pointers, so names of different
  // lengths share one pair type.
  for (auto [vehicle, camera] :
       {std::pair{1, "reachObj"}, std::pair{2, "rtgObj"}, std::pair{4, "portalCraneDrop"},
        std::pair{5, "shipCraneObj"}, std::pair{0, ""}, std::pair{3, ""}}) {
    GameController* gc = fx.Load(-1, 7, vehicle);
    ASSERT_TRUE(gc);
    EXPECT_EQ(gc->activeVehicle, vehicle);
    EXPECT_EQ(gc->destinationCount, 0);
    EXPECT_FLOAT_EQ(gc->levelTimeLimit, 300);
    EXPECT_TRUE(gc->allowedVehiclesList.empty());
    // True when the name has a first character, so the empty name takes the other branch.
    if (*camera) {
      ASSERT_EQ(gc->followCamObjList.size(), 1u);
      EXPECT_EQ(gc->followCamObjList[0]->name, camera);
    } else {
      EXPECT_TRUE(gc->followCamObjList.empty());
    }
    int marked = 0, dests = 0;
    // No area or parent is looked at here, so every object with the prefix counts, wherever it is.
    for (auto& o : gc->objectRefList) {
      if (o && o->tag == "ContainerDestination") ++dests;
      if (o && o->name.rfind("MarkedContainer", 0) == 0) ++marked;
    }
    EXPECT_EQ(dests, 0);
    EXPECT_LE(marked, 20);
    EXPECT_GE(marked, 15) << "5 RTG + 5 portal + 5 ship + the lines and train, bar corners";
  }
}

TEST_F(LevelSetupTest, RetryMovesTheTargetAndLeavesNothingOfTheOldLevel) {
  GameController* gc = fx.Load(1, 1);
  ASSERT_TRUE(gc);
  int moved = 0, tries = 0;
  const int rounds = test::kSanitized ? 30 : 90;
  for (int i = 0; i < rounds; ++i) {
    const Vec3 before = gc->target1->transform().position();
    // A copy of the references, because the retry refills the controller's own list. A reference
    // to a destroyed object tests false, which is how the loop below sees that the old level is
    // gone.
    std::vector<Ref<SceneObject>> old = gc->objectRefList;
    gc->OnRetryClick();
    fx.Step(1);
    for (const Ref<SceneObject>& o : old) ASSERT_FALSE(o) << "destroyed by the retry";
    ASSERT_TRUE(gc->target1);
    const Vec3 after = gc->target1->transform().position();
    // Only a change in x counts as a new line; a move along z within the same line does not.
    if (std::fabs(after.x - before.x) > 0.5f) ++moved;
    ++tries;
  }
  // A new line with a probability of 17 in 18.
  EXPECT_GT(moved, tries * 80 / 100);
  // With 90 rounds about 85 moves are expected and the floor is 72; with 30 rounds about 28 and
  // 24. At least one round must draw the old line again, which shows that the retry does not
  // exclude it.
  EXPECT_LT(moved, tries);
}

TEST_F(LevelSetupTest, NextLevelBuildsTheNextAndLevel32GoesToTheMenu) {
  GameController* gc = fx.Load(7, 3);
  ASSERT_TRUE(gc);
  const int coins = SecurePrefs::GetInt(keys::kCoins);
  gc->OnNextLevelClick();
  EXPECT_EQ(GameSceneLoader::LevelNumber, 8);
  // 110 is the limit in the row for level 8. It is read with no frame in between, so the click
  // itself must have set up the level.
  EXPECT_FLOAT_EQ(gc->levelTimeLimit, 110);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), coins + 20);

  gc = fx.Load(32, 3);
  ASSERT_TRUE(gc);
  // The panel is opened by hand because the second 20 coins are paid for leaving through it.
  gc->levelEndPanel->SetActive(true);
  const int before = SecurePrefs::GetInt(keys::kCoins);
  gc->OnNextLevelClick();
  // The number runs one past the last catalogue row, and that sends the game to the menu.
  EXPECT_EQ(GameSceneLoader::LevelNumber, 33);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), before + 40)
      << "20 for next level, 20 for leaving the panel through the menu";
  fx.Step(1);
  EXPECT_EQ(fx.scene().name(), kMenuSceneName);
}

TEST_F(LevelSetupTest, PauseResumeAndGameOverSetTheTimeScale) {
  GameController* gc = fx.Load(1, 2);
  ASSERT_TRUE(gc);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  fx.Feed("keydown 27");
  fx.Step(1);
  EXPECT_TRUE(gc->pausePanel->activeSelf());
  // Paused is a tiny scale and not 0, which keeps it distinct from game over, where the scale is
  // exactly 0.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_EQ(gc->TouchCameraDisabled, 1);
  const float clock = gc->timeElapsed;
  fx.Feed("keyup 27");
  fx.Feed("keydown 27");  // escape again while paused does nothing
  fx.Step(3);
  // Still 1 after a second press, so the pause was not entered twice and a single resume is enough
  // to bring it back to 0.
  EXPECT_EQ(gc->TouchCameraDisabled, 1);
  EXPECT_FLOAT_EQ(gc->timeElapsed, clock) << "the clock runs only at time scale 1";
  gc->OnResumeClick();
  EXPECT_FALSE(gc->pausePanel->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(gc->TouchCameraDisabled, 0);
  fx.Step(2);
  EXPECT_GT(gc->timeElapsed, clock);

  // Game over twice in a row: the second call finds the game already over.
  int panels = 0;
  // Counts how often the game over hook runs, so that the repeated call below can be seen to do
  // nothing.
  gc->onGameOver = [&] { ++panels; };
  gc->InitGameOverCondition();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(gc->gameOverPanelObj->activeSelf());
  gc->InitGameOverCondition();
  EXPECT_EQ(panels, 1);
  // Retry from game over adds no coins and plays again.
  const int coins = SecurePrefs::GetInt(keys::kCoins);
  gc->OnRetryClick();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(gc->gameOverPanelObj->activeSelf());
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), coins);
}

TEST_F(LevelSetupTest, MachinesGoBackToTheirStartPoses) {
  GameController* gc = fx.Load(5, 4);
  ASSERT_TRUE(gc);
  std::vector<Vec3> start;
  for (auto& v : gc->vehicles) start.push_back(v.obj->transform().position());
  // Shifts every machine by about 7.6, far beyond the tolerance of 0.001, so a machine that the
  // reset passes over cannot go unnoticed.
  for (auto& v : gc->vehicles)
    v.obj->transform().setPosition(v.obj->transform().position() + Vec3(7, 0, 3));
  gc->ResetVehicles();
  for (size_t i = 0; i < start.size(); ++i)
    EXPECT_NEAR(glm::length(gc->vehicles[i].obj->transform().position() - start[i]), 0, 1e-3f) << i;
}

TEST_F(LevelSetupTest, ARebuildCapEndsALevelThatCanNeverComeOutWhole) {
  GameController* gc = fx.Load(1, 5);
  ASSERT_TRUE(gc);
  // A fly-over point that no rebuild can make: the cap ends the loop, the level is cleared and
  // the game goes back to the menu instead of starting a level without its container.
  gc->onLevelBuilt = [](const GameController& c, int) {
    // The hook is handed a const controller, so the cast is needed to add the null point. It runs
    // for each built level, which spoils every new attempt.
    const_cast<GameController&>(c).followCamObjList.push_back(nullptr);
  };
  // The level loaded above came out whole, so it needs a null point of its own before the loop has
  // a reason to rebuild at all.
  gc->followCamObjList.push_back(nullptr);
  const int rebuilds = gc->RebuildUntilValid();
  // The count equals the cap exactly: the loop used every attempt and then stopped.
  EXPECT_EQ(rebuilds, GameController::kMaxRebuilds);
  EXPECT_TRUE(gc->buildFailed);
  EXPECT_TRUE(gc->objectRefList.empty());
  fx.Step(1);
  EXPECT_EQ(fx.scene().name(), kMenuSceneName);
}

}  // namespace
}  // namespace qs

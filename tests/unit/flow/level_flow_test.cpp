// The level controller as a player meets it: switching machines by distance, C and V during
// and after the fly-over, the double tap that skips it, and the portal-crane countdown.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/hud/scroll_text_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

// Fed input lines drive the keys and taps, while machines are put in place by writing their
// transforms, so a test can set up a distance without driving there. gtest builds a new fixture,
// and with it a new fx, for each test.
class LevelFlowTest : public testing::Test {
 protected:
  // Puts machine n at `metres` along +X from the active machine's root.
  void PlaceNear(GameController* gc, int n, float metres) {
    // Measured from where the active machine stands now, so call this after activeVehicle is set
    // and that machine is in place. Only x differs, so the straight distance equals metres.
    const Vec3 at = gc->vehicles[size_t(gc->activeVehicle)].obj->transform().position();
    gc->vehicles[size_t(n)].obj->transform().setPosition(at + Vec3(metres, 0, 0));
  }
  void Allow(GameController* gc, std::initializer_list<int> machines) {
    gc->allowedVehiclesList.clear();
    for (int m : machines) gc->allowedVehiclesList.push_back(gc->vehicles[size_t(m)].obj);
  }
  // The frames after the feeds give the controller time to act before the test reads its state.
  void Press(int key) {
    fx.Feed("keydown " + std::to_string(key));
    fx.Feed("keyup " + std::to_string(key));
    fx.Step(2);
  }
  // No frame is stepped between the two taps, which keeps them close enough to count as a double
  // tap. The five frames that follow leave time for the hand-over.
  void SkipFlyover() {
    fx.Feed("fingerdown 1 640 360");
    fx.Feed("fingerup 1 640 360");
    fx.Feed("fingerdown 1 640 360");
    fx.Feed("fingerup 1 640 360");
    fx.Step(5);
  }
  test::LevelFixture fx;
};

TEST_F(LevelFlowTest, TheNearestAllowedMachineWithinItsRadiusIsChosen) {
  GameController* gc = fx.Load(18, 1);
  ASSERT_TRUE(gc);
  struct Case {
    int active;
    std::vector<std::pair<int, float>> others;  // machine, metres away
    int expected;
  };
  // The nearest candidate is picked first and only then held against its radius. In the third row
  // the straddle at 12 m is nearest and misses its 10 m, so the answer is -1 although the portal
  // crane at 20 m is within its own 25 m. In the last row both are in reach and 6 m beats 8 m.
  const Case cases[] = {
      {kPortTruck, {{kSideloader, 9.9f}}, kSideloader},  // default radius 10
      {kPortTruck, {{kSideloader, 10.1f}}, -1},
      {kPortTruck, {{kStraddle, 12}, {kPortalCrane, 20}}, -1},  // the nearest decides the radius
      {kPortTruck, {{kRtgCrane, 19.9f}}, kRtgCrane},            // 20 for the RTG crane
      {kPortTruck, {{kRtgCrane, 20.1f}}, -1},
      {kPortTruck, {{kPortalCrane, 24.9f}}, kPortalCrane},  // 25 for the portal crane
      {kPortTruck, {{kShipCrane, 40}}, kShipCrane},         // 50 for the ship-to-shore crane
      {kSideloader, {{kShipCrane, 40}}, -1},                // boarded only from the truck
      {kReachstacker, {{kStraddle, 15}}, kStraddle},        // 20 from the reachstacker
      {kPortTruck, {{kSideloader, 8}, {kStraddle, 6}}, kStraddle},
  };
  for (const Case& c : cases) {
    gc->ResetVehicles();
    gc->activeVehicle = c.active;
    // Away from every other machine, so only the case's machines are candidates.
    gc->vehicles[size_t(c.active)].obj->transform().setPosition({-400, -69.57f, -400});
    std::vector<int> allowed;
    // Parks the rest over 1,100 m from the active machine, far beyond the largest radius of 50 m.
    // This must come before PlaceNear, which then brings the case's own machines back.
    for (int n = 0; n < kVehicleCount; ++n)
      if (n != c.active)
        gc->vehicles[size_t(n)].obj->transform().setPosition({400, -69.57f, 400.0f + 60 * n});
    for (auto [n, d] : c.others) {
      PlaceNear(gc, n, d);
      allowed.push_back(n);
    }
    gc->allowedVehiclesList.clear();
    for (int n : allowed) gc->allowedVehiclesList.push_back(gc->vehicles[size_t(n)].obj);
    EXPECT_EQ(gc->NearestVehicle(), c.expected) << "active " << c.active;
  }
}

TEST_F(LevelFlowTest, CAndVWaitForTheFlyoverAndWorkAfterIt) {
  GameController* gc = fx.Load(3, 2);
  ASSERT_TRUE(gc);
  ASSERT_TRUE(gc->cameraFollowerRunning);
  // At this same 6 m C does switch machines later in the test, so distance does not explain the
  // refusal here.
  PlaceNear(gc, kPortTruck, 6);
  Press(99);
  EXPECT_EQ(gc->activeVehicle, kSideloader) << "C during the fly-over does nothing";
  Press(118);
  EXPECT_TRUE(GameController::cameraOut) << "V during the fly-over does nothing";

  SkipFlyover();
  ASSERT_FALSE(gc->cameraFollowerRunning);
  EXPECT_TRUE(gc->vehicles[kSideloader].outCamera->enabled());
  EXPECT_FALSE(gc->cameraFollower->targetCamera->enabled());
  // SkipFlyover alone steps five frames, 5/60 s, so a clock that ran from the taps onward would
  // already be past this bound.
  EXPECT_LT(gc->timeElapsed, 4 / 60.0f) << "the clock starts at the hand-over";

  Press(118);
  EXPECT_FALSE(GameController::cameraOut);
  EXPECT_TRUE(gc->vehicles[kSideloader].cabCamera->enabled());
  EXPECT_FALSE(gc->vehicles[kSideloader].outCamera->enabled());
  PlaceNear(gc, kPortTruck, 6);
  Press(99);
  EXPECT_EQ(gc->activeVehicle, kPortTruck);
  EXPECT_TRUE(gc->vehicles[kPortTruck].outCamera->enabled());
  EXPECT_FALSE(gc->vehicles[kSideloader].cabCamera->enabled());
  // V had chosen the cab view, yet changing machines brings back the outside view.
  EXPECT_TRUE(GameController::cameraOut);
}

TEST_F(LevelFlowTest, TheSpaceBarOrAGamepadButtonSkipsTheFlyover) {
  for (const char* skip : {"keydown 32", "paddown 0 0"}) {
    GameController* gc = fx.Load(2, 6);
    ASSERT_TRUE(gc);
    // The pad is announced before its button is fed. The keyboard pass does the same, so both
    // passes differ only in the skipping line.
    fx.Feed("padadded 0");
    fx.Step(10);
    ASSERT_TRUE(gc->cameraFollowerRunning) << skip;
    // One press is enough here, whereas the screen needs two taps.
    fx.Feed(skip);
    fx.Step(2);
    EXPECT_FALSE(gc->cameraFollowerRunning) << skip;
    EXPECT_EQ(gc->activeVehicle, kSideloader);
    EXPECT_TRUE(gc->vehicles[kSideloader].outCamera->enabled()) << skip;
  }
}

TEST_F(LevelFlowTest, TwoTapsFarApartDoNotSkipTheFlyover) {
  GameController* gc = fx.Load(1, 3);
  ASSERT_TRUE(gc);
  fx.Feed("fingerdown 1 640 360");
  fx.Feed("fingerup 1 640 360");
  fx.Step(36);  // 0.6 s
  fx.Feed("fingerdown 1 640 360");
  fx.Feed("fingerup 1 640 360");
  fx.Step(2);
  EXPECT_TRUE(gc->cameraFollowerRunning);
  EXPECT_TRUE(gc->cameraFollower->active);
}

TEST_F(LevelFlowTest, TheFlyoverVisitsEveryPointHoldsAndHandsOver) {
  GameController* gc = fx.Load(1, 4);
  ASSERT_TRUE(gc);
  FollowCameraTransformer* f = gc->cameraFollower.get();
  EXPECT_FLOAT_EQ(f->stopDuration, 3.0f);
  EXPECT_EQ(f->messageString, GameSceneLoader::dropContainerName);
  // Gives up after 7,200 frames, two minutes at 60 a second, so a fly-over that never ends fails
  // the test instead of hanging it.
  ASSERT_TRUE(fx.runUntil([&] { return !gc->cameraFollowerRunning; }, 60 * 120));
  // Ended on the last point (the drop place), seen from its offset.
  const Vec3 last = gc->portalCraneDrop->transform().position() + Vec3(10, 10, 20);
  EXPECT_LT(glm::length(f->transform().position() - last), 0.5f);
  EXPECT_EQ(gc->activeVehicle, kSideloader);
  EXPECT_TRUE(gc->vehicles[kSideloader].outCamera->enabled());
  EXPECT_LT(gc->timeElapsed, 0.05f);
}

TEST_F(LevelFlowTest, TheCountdownShowsItsDigitsThenTheCraneTakesOver) {
  GameController* gc = fx.Load(3, 5);
  ASSERT_TRUE(gc);
  SkipFlyover();
  GameController::countdownTime = 3.5f;
  std::vector<std::pair<std::string, int>> shown;  // digit, frames
  // Ends when countdownTime reads exactly -5, or after 300 frames if it never does.
  for (int i = 0; i < 60 * 5 && GameController::countdownTime != -5.0f; ++i) {
    fx.Step(1);
    const bool on = gc->countdownText->gameObject().activeSelf();
    const std::string d = on ? gc->countdownText->text : "";
    if (!on) continue;
    // Counts runs of equal digits. A digit that came back later would open a fifth entry and fail
    // the size check.
    if (shown.empty() || shown.back().first != d) shown.push_back({d, 0});
    ++shown.back().second;
  }
  ASSERT_EQ(shown.size(), 4u);
  const char* digits[] = {"3", "2", "1", "0"};
  // Each digit is the whole part of the time left: from 3.5 the 3 lasts half a second, 30 frames,
  // and 2, 1 and 0 last a full second each. The tolerance of two frames covers rounding at the
  // changes.
  const int frames[] = {30, 60, 60, 60};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].first, digits[i]);
    EXPECT_NEAR(shown[i].second, frames[i], 2) << digits[i];
  }
  fx.Step(1);
  EXPECT_EQ(gc->activeVehicle, kPortalCrane);
  EXPECT_FALSE(gc->countdownText->gameObject().activeSelf());
  EXPECT_TRUE(gc->scrollTextScript->running);
}

}  // namespace
}  // namespace qs

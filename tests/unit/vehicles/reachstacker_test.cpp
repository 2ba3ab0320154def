// The reachstacker in the real level scene, worked through the platform input as a player works
// it: the boom's and the telescope's ends, the floor the boom stops at over open ground, a box
// taken off the third tier of an outer reach line, set on the port truck's trailer (the
// telescope held back over it, the lowering blocked until the spreader has left it), the
// spreader's arms and their button through a retry, the top speed of the driving model, and the
// autoplay's test drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/services/secure_prefs.h"
#include "game/autoplay/autoplay_result.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/flow/game_controller.h"
#include "game/flow/stored_keys.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr float kBoxHeight = 2.59f, kBoxHalf = 1.295f, kTier = 2.62f;
constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s

class ReachPlay {
 public:
  ReachPlay(int level, uint64_t seed) { Start(level, seed); }

  void Start(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    ASSERT_TRUE(gc);
    rs = gc->reachScript.get();
    ASSERT_TRUE(rs);
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    ASSERT_TRUE(fx.runUntil([&] { return rs->controlEnabled; }, 600));
    UniInput::targeting = false;
  }

  void Down(int key) {
    fx.Feed("keydown " + std::to_string(key));
    fx.Step(1);
  }
  void Up(int key) {
    fx.Feed("keyup " + std::to_string(key));
    fx.Step(1);
  }
  void Tap(int key) {
    Down(key);
    Up(key);
  }
  bool HoldUntil(int key, const std::function<bool()>& done, int maxFrames = 900) {
    Down(key);
    const bool ok = done() || fx.runUntil(done, maxFrames);
    Up(key);
    fx.Step(kRampFrames);
    return ok;
  }
  void Hold(int key, int frames) {
    HoldUntil(
        key, [] { return false; }, frames);
  }
  // Holds the key until the value stops changing (the motion met its end or a rule).
  void HoldToStop(int key, const std::function<float()>& value, int maxFrames = 1200) {
    float last = value();
    int still = 0;
    HoldUntil(
        key,
        [&] {
          const float now = value();
          still = std::fabs(now - last) < 1e-5f ? still + 1 : 0;
          last = now;
          return still >= 20;
        },
        maxFrames);
  }

  float Ground() const { return gc->yard->groundY; }
  Vec3 Pivot() const { return rs->coupling.spawnPivot->transform().position(); }
  float PivotAboveRoot() const { return Pivot().y - rs->transform().position().y; }

  // Stands the machine at `yaw` so that the spawn pivot (at the boom's present pose) is over
  // `spot`; whatever it carries comes along.
  void StandWithPivotOver(const Vec3& spot, float yaw) {
    Transform& t = rs->transform();
    const Vec3 local = t.inverseTransformPoint(Pivot());
    const Quat r = QuatFromEuler(0, yaw, 0);
    Vec3 to = spot - r * Vec3(local.x, 0, local.z);
    to.y = Ground();
    const Quat turn = r * glm::inverse(t.rotation());
    if (SceneObject* carried = rs->coupling.CarriedContainer()) {
      Transform& c = carried->transform();
      c.setPositionAndRotation(to + turn * (c.position() - t.position()), turn * c.rotation());
    }
    t.setPositionAndRotation(to, r);
    if (RigidBody* body = rs->RSRigidbody.get(); body && !body->isKinematic()) {
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
    fx.Step(2);
  }
  // Metres the spreader moves out per metre the boom lowers it, at the boom's present angle.
  float ArcDrift() const {
    const Transform& t = rs->transform();
    const Vec3 tip = t.inverseTransformPoint(rs->RSSpreaderTrans->transform().position()) -
                     t.inverseTransformPoint(rs->RSMainBoomTrans->transform().position());
    return tip.y / tip.z;
  }
  // Raises the boom until the spawn pivot stands at least `y` (world) and runs the telescope out
  // by `out` metres, then stands the spreader over `spot` and lowers until the boom stops.
  void ComeDownOver(const Vec3& spot, float yaw, float clearY, float out) {
    if (Pivot().y < clearY) HoldUntil(UniInput::keycodeZ, [&] { return Pivot().y >= clearY; });
    if (rs->TelescopeOut() < out)
      HoldUntil(UniInput::keycodeQ, [&] { return rs->TelescopeOut() >= out; });
    // Lowering on the boom's arc carries the spreader out, toward the row behind: a player
    // stands short by the drift the rest of the way down will bring, and closes in once more.
    const Vec3 fwd = QuatFromEuler(0, yaw, 0) * kForward;
    StandWithPivotOver(spot - fwd * ((Pivot().y - spot.y) * ArcDrift()), yaw);
    HoldUntil(UniInput::keycodeX, [&] { return Pivot().y - spot.y < 0.6f; });
    StandWithPivotOver(spot - fwd * ((Pivot().y - spot.y) * ArcDrift()), yaw);
    HoldToStop(UniInput::keycodeX, [&] { return rs->LuffAngle(); });
  }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  ReachstackerController* rs = nullptr;
};

// A box standing on the third tier of an outer reach line and the yaw a machine in the lane
// beside that line faces it with; nullptr when none stands there.
struct OuterTop {
  SceneObject* box = nullptr;
  float yaw = 0.0f;
};
OuterTop FindThirdTierBox(ReachPlay& p) {
  const YardData& yard = *p.gc->yard;
  const float tier3 = p.Ground() + kBoxHalf + 2 * kTier;
  // Outer lines and their inner neighbours: the lane lies on the outer side.
  const std::pair<const char*, const char*> lines[] = {{"container12_1", "container12_2"},
                                                       {"container12_4", "container12_3"},
                                                       {"container13_1", "container13_2"},
                                                       {"container13_4", "container13_3"}};
  for (auto [outer, inner] : lines) {
    const float x = yard.corners.at(outer).position.x;
    const float side = x - yard.corners.at(inner).position.x;  // toward the lane
    for (ConfigurableJoint* j : p.fx.scene().FindObjectsOfType<ConfigurableJoint>()) {
      const Vec3 at = j->transform().position();
      if (std::fabs(at.x - x) < 0.3f && std::fabs(at.y - tier3) < 0.2f)
        return {&j->gameObject(), side < 0 ? 90.0f : 270.0f};
    }
  }
  return {};
}

class ReachstackerTest : public testing::Test, public ReachPlay {
 protected:
  ReachstackerTest() : ReachPlay(25, 3) {}
};

// Each motion run against its end takes its full stroke's time (the controls' tuning, whatever
// the model's travel), stops there within one frame's step and stays.
TEST_F(ReachstackerTest, TheBoomAndTelescopeStopAtTheirEnds) {
  struct Case {
    const char* what;
    int key;
    std::function<float()> value;
    float end, step;
    float seconds;  // a full stroke, with the key's ramp up
  };
  const Case cases[] = {
      {"boom up", UniInput::keycodeZ, [&] { return rs->LuffAngle(); }, -rs->luffRange, 0.15f, 5.0f},
      {"telescope out", UniInput::keycodeQ, [&] { return rs->TelescopeOut(); }, rs->telescopeTravel,
       0.03f, 4.19f},
      {"telescope in", UniInput::keycodeE, [&] { return rs->TelescopeOut(); }, 0.0f, 0.03f, 4.19f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int frames = 0;
    HoldUntil(c.key, [&] {
      ++frames;
      return std::fabs(c.value() - c.end) < c.step;
    });
    // The ramp's first 0.625 s give half a second's travel less.
    EXPECT_NEAR(frames / 60.0f, c.seconds + 0.31f, 0.15f);
    HoldToStop(c.key, c.value);
    EXPECT_NEAR(c.value(), c.end, c.step);
    // Past its end by no more than a step: held on, it does not creep further.
    const float at = c.value();
    Hold(c.key, 60);
    EXPECT_FLOAT_EQ(c.value(), at);
  }
}

TEST_F(ReachstackerTest, OverOpenGroundTheBoomStopsWithThePivotJustAboveTheGround) {
  ASSERT_FALSE(rs->coupling.body->inContainerDestination);
  Hold(UniInput::keycodeZ, 120);
  ASSERT_GT(PivotAboveRoot(), rs->controls.lowestPivot + 0.5f);
  HoldToStop(UniInput::keycodeX, [&] { return rs->LuffAngle(); });
  EXPECT_NEAR(PivotAboveRoot(), rs->controls.lowestPivot, 0.03f);
  // The floor stopped it, not the boom's lowest angle: at 0 the pivot would be lower still.
  EXPECT_LT(rs->LuffAngle(), -0.1f);
}

TEST_F(ReachstackerTest, ABoxComesOffTheThirdTierSquareAndCentred) {
  const OuterTop top = FindThirdTierBox(*this);
  ASSERT_TRUE(top.box) << "no outer line is three high with this seed";
  const Vec3 at = top.box->transform().position();
  // Off to one side by 0.15 m and turned by 2 degrees, as a player stops.
  const Vec3 right = QuatFromEuler(0, top.yaw, 0) * kRight;
  ComeDownOver(at + right * 0.15f, top.yaw + 2.0f, at.y + 2.0f, 2.0f);
  ASSERT_TRUE(rs->coupling.colliderEntered)
      << "the spreader stopped " << Pivot().y - at.y << " over the box's centre";
  // Gripped off centre and askew: what follows is the attach's doing.
  const float wasYaw = Yaw(top.box->transform().rotation());
  ASSERT_GT(glm::length(Vec2(Pivot().x - at.x, Pivot().z - at.z)), 0.1f);
  Tap(UniInput::keycodeT);
  ASSERT_TRUE(rs->coupling.containerConnected);
  SceneObject* carried = rs->coupling.CarriedContainer();
  ASSERT_TRUE(carried);
  EXPECT_FALSE(rs->coupling.body->inContainerDestination);
  // The copy stands centred under the spreader and square to its yaw.
  const Vec3 c = carried->transform().position(), pv = Pivot();
  EXPECT_NEAR(c.x, pv.x, 0.01f);
  EXPECT_NEAR(c.z, pv.z, 0.01f);
  const float spreaderYaw = Yaw(rs->coupling.spreaderRigidbody->transform().rotation());
  EXPECT_NEAR(DeltaAngle(Yaw(carried->transform().rotation()), spreaderYaw + 90.0f), 0.0f, 0.01f);
  EXPECT_NEAR(DeltaAngle(spreaderYaw, top.yaw + 2.0f + 90.0f), 0.0f, 0.5f);
  // ... which turned it from the yaw it stood at (a box's two ends alike).
  const float turned = std::fabs(DeltaAngle(Yaw(carried->transform().rotation()), wasYaw));
  EXPECT_NEAR(std::min(turned, 180.0f - turned), 2.0f, 0.5f);
  // It rises with the boom, off the stack.
  ASSERT_TRUE(HoldUntil(UniInput::keycodeZ,
                        [&] { return c.y + 0.5f < carried->transform().position().y; }));
  EXPECT_TRUE(rs->coupling.containerConnected);
  EXPECT_NEAR(carried->transform().position().x, Pivot().x, 0.05f);
  EXPECT_NEAR(carried->transform().position().z, Pivot().z, 0.05f);
}

// A box taken off the stack and set on the port truck's trailer: lowered to 0.05 above the
// trailer's pivot and no further, the telescope held back there, and after the release the box
// the trailer's load and the lowering blocked until the spreader has left the trailer.
TEST_F(ReachstackerTest, OnTheTrailerTheTelescopeAndTheBoomWaitForClearance) {
  const OuterTop top = FindThirdTierBox(*this);
  ASSERT_TRUE(top.box);
  const Vec3 at = top.box->transform().position();
  ComeDownOver(at, top.yaw, at.y + 2.0f, 2.0f);
  Tap(UniInput::keycodeT);
  ASSERT_TRUE(rs->coupling.containerConnected);
  SceneObject* box = rs->coupling.CarriedContainer();

  TrailerController* trailer = gc->trailerController.get();
  ASSERT_TRUE(trailer && trailer->containerPivot);
  const Vec3 pivot = trailer->containerPivot->transform().position();
  // Across the trailer, facing along the truck's right side.
  const float yaw = Yaw(trailer->transform().rotation()) - 90.0f;
  HoldUntil(UniInput::keycodeZ, [&] { return Pivot().y > pivot.y + 4.0f; });
  StandWithPivotOver(pivot + Vec3(0, 3.0f, 0), yaw);
  HoldUntil(UniInput::keycodeX, [&] { return Pivot().y - pivot.y < 0.3f; });
  StandWithPivotOver(pivot, yaw);
  HoldToStop(UniInput::keycodeX, [&] { return rs->LuffAngle(); });
  ASSERT_TRUE(rs->coupling.body->colliderInTrailer);
  const float d = Pivot().y - pivot.y;
  EXPECT_LE(d, 0.05f);
  EXPECT_GT(d, 0.03f);
  const float out = rs->TelescopeOut();
  ASSERT_GT(out, 0.5f);
  Hold(UniInput::keycodeE, 60);
  EXPECT_FLOAT_EQ(rs->TelescopeOut(), out) << "the telescope ran in over the trailer";
  // A little higher, it runs in again (and brings the box back down to the clearance).
  Hold(UniInput::keycodeZ, 20);
  ASSERT_GT(Pivot().y - pivot.y, 0.05f);
  Hold(UniInput::keycodeE, 20);
  EXPECT_LT(rs->TelescopeOut(), out);
  EXPECT_GT(Pivot().y - pivot.y, 0.045f);

  Tap(UniInput::keycodeT);
  ASSERT_FALSE(rs->coupling.containerConnected);
  EXPECT_TRUE(rs->coupling.blockSpreaderDown);
  EXPECT_EQ(box->GetComponent<ConfigurableJoint>()->connectedBody.get(),
            trailer->gameObject().GetComponent<RigidBody>());
  // The trailer knows its load: the truck's driver and the crane that takes it off look there.
  EXPECT_EQ(trailer->containerObject.get(), box);
  // X held right after: the boom does not come down onto the box just set down.
  const float angle = rs->LuffAngle();
  Hold(UniInput::keycodeX, 90);
  EXPECT_FLOAT_EQ(rs->LuffAngle(), angle);
  EXPECT_FALSE(rs->coupling.colliderEntered) << "the grip was reported over the set-down box";
  // Up until the spreader is off the trailer: the block goes, X lowers again.
  ASSERT_TRUE(HoldUntil(UniInput::keycodeZ, [&] { return !rs->coupling.body->colliderInTrailer; }));
  EXPECT_FALSE(rs->coupling.blockSpreaderDown);
  const float up = rs->LuffAngle();
  Hold(UniInput::keycodeX, 20);
  EXPECT_GT(rs->LuffAngle(), up);
}

TEST_F(ReachstackerTest, TheArmsStayOutWhileABoxIsCarried) {
  ASSERT_TRUE(gc->openSprButtonText);
  gc->OnClickOpenSpreader();
  EXPECT_EQ(gc->openSprButtonText->text, "< Close");
  fx.runUntil([&] { return false; }, 120);
  EXPECT_NEAR(rs->ArmsOut(), rs->armTravel, 0.05f);

  const OuterTop top = FindThirdTierBox(*this);
  ASSERT_TRUE(top.box);
  const Vec3 at = top.box->transform().position();
  ComeDownOver(at, top.yaw, at.y + 2.0f, 2.0f);
  Tap(UniInput::keycodeT);
  ASSERT_TRUE(rs->coupling.containerConnected);
  const float out = rs->ArmsOut();
  gc->OnClickOpenSpreader();
  fx.Step(60);
  EXPECT_TRUE(gc->reachSprOpen);
  EXPECT_TRUE(rs->openSpreader);
  EXPECT_EQ(gc->openSprButtonText->text, "< Close");
  EXPECT_FLOAT_EQ(rs->ArmsOut(), out);
  // Set down, the button closes them.
  Hold(UniInput::keycodeZ, 30);
  Tap(UniInput::keycodeT);
  ASSERT_FALSE(rs->coupling.containerConnected);
  gc->OnClickOpenSpreader();
  EXPECT_EQ(gc->openSprButtonText->text, "< Open");
  fx.Step(120);
  EXPECT_NEAR(rs->ArmsOut(), 0.0f, 1e-4f);
}

// Through a retry the button's label and the arms keep telling the same story: the retry closes
// the arms and labels the button "< Open", and every press after it leaves label and arms
// agreeing; two presses at most run them out again.
TEST_F(ReachstackerTest, TheSpreaderButtonAndTheArmsAgreeThroughARetry) {
  auto agree = [&] {
    return gc->openSprButtonText->text == (rs->openSpreader ? "< Close" : "< Open");
  };
  gc->OnClickOpenSpreader();
  fx.Step(120);
  ASSERT_TRUE(rs->openSpreader);
  ASSERT_GT(rs->ArmsOut(), 1.0f);
  gc->OnRetryClick();
  fx.Step(2);
  EXPECT_FALSE(rs->openSpreader);
  EXPECT_FLOAT_EQ(rs->ArmsOut(), 0.0f);
  EXPECT_EQ(gc->openSprButtonText->text, "< Open");
  int presses = 0;
  while (!rs->openSpreader && presses < 3) {
    gc->OnClickOpenSpreader();
    ++presses;
    EXPECT_TRUE(agree()) << "after press " << presses;
  }
  EXPECT_LE(presses, 2);
  EXPECT_TRUE(rs->openSpreader);
}

// At walking pace and full lock the machine swings round its front axle on its rear steering
// axle: the outer rear wheel, the widest of its wheels, runs on about 8-9 m, and it stays level.
TEST_F(ReachstackerTest, AtWalkingPaceAtFullLockItTurnsTightAndLevel) {
  SimpleCarController* car = rs->vehicleScript.get();
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->axleInfos[0].steering) << "the rear axle is listed first";
  const WheelCollider* outer = car->axleInfos[0].leftWheel.get();  // left: outside a right turn
  ASSERT_TRUE(outer);
  Down(UniInput::keycodeD);
  bool pedal = false;
  float path = 0, turned = 0, worstUp = 1;
  Vec3 last = outer->transform().position();
  float lastYaw = Yaw(rs->transform().rotation());
  for (int frame = 0; frame < 60 * 60 && turned < 90.0f; ++frame) {
    const bool want = car->speedInKmH < 3.0f;
    if (want != pedal) {
      pedal = want;
      want ? Down(UniInput::keycodeW) : Up(UniInput::keycodeW);
    } else {
      fx.Step(1);
    }
    const Vec3 at = outer->transform().position();
    const float yaw = Yaw(rs->transform().rotation());
    path += glm::length(Vec2(at.x - last.x, at.z - last.z));
    turned += DeltaAngle(lastYaw, yaw);
    worstUp = std::min(worstUp, rs->transform().up().y);
    last = at;
    lastYaw = yaw;
  }
  if (pedal) Up(UniInput::keycodeW);
  Up(UniInput::keycodeD);
  ASSERT_GE(turned, 90.0f) << "it turned right a quarter";
  const float radius = path / (turned * kDeg2Rad);
  EXPECT_GT(radius, 7.5f);
  EXPECT_LT(radius, 9.5f);
  EXPECT_GT(worstUp, 0.99f) << "it leaned";
}

// The speed the machine really runs at, not only the field the level sets: the stored speed
// plus 5, at the first upgrade as at the last.
TEST_F(ReachstackerTest, TheTopSpeedIsTheStoredUpgradePlusFive) {
  SimpleCarController* car = rs->vehicleScript.get();
  ASSERT_TRUE(car);
  const float stored = float(SecurePrefs::GetInt(keys::kReachstackerSpeed));
  EXPECT_FLOAT_EQ(car->maxSpeed, stored + 5.0f);
  EXPECT_FLOAT_EQ(car->topSpeed(), stored + 5.0f);
  car->maxSpeed = 65.0f + 5.0f;  // what the level sets after the showroom's last upgrade
  EXPECT_FLOAT_EQ(car->topSpeed(), 70.0f);
}

// ---- The autoplay's test drive --------------------------------------------------------------

// Where the containers stand (a gripped box may be re-seated as a new object, so boxes are
// compared by place, not followed).
constexpr float kNearbyMetres = 40.0f;

std::vector<Vec3> ContainerPlaces(Scene& scene) {
  std::vector<Vec3> at;
  for (ConfigurableJoint* j : scene.FindObjectsOfType<ConfigurableJoint>())
    at.push_back(j->transform().position());
  return at;
}

// The test drive: the autoplay takes a marked box off an outer reach line and sets it down in
// the lane; the rest of the yard is left as it stood, and the run reports the drive a success.
TEST(ReachstackerTestDriveTest, TakesAMarkedBoxOffAReachLineAndSetsItDownInTheLane) {
  for (uint64_t seed : {2, 4}) {
    if (test::kSanitized && seed != 4) continue;
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::LevelFixture fx;
    GameController* gc = fx.Load(-1, seed, kReachstacker);
    ASSERT_TRUE(gc && gc->yard);
    const std::optional<AutoplayLevel> row = TestDriveRow(kReachstacker);
    ASSERT_TRUE(row);
    AutoplayRunner runner(*row, &fx.input);
    FrameLoop::AddModule(&runner);
    ASSERT_TRUE(fx.runUntil([&] { return !gc->cameraFollowerRunning; }, 60 * 30));
    const std::vector<Vec3> before = ContainerPlaces(fx.scene());
    const bool ended = fx.runUntil([&] { return runner.done(); }, 60 * 120);
    FrameLoop::RemoveModule(&runner);
    ASSERT_TRUE(ended) << "still at it after 120 s";
    const AutoplayResult r = runner.result();
    EXPECT_EQ(r.outcome, AutoplayOutcome::kTestDrive);
    EXPECT_EQ(ExitCodeFor(r.outcome), kAutoplayExitFinished);
    EXPECT_EQ(FormatResultLine(r).rfind("test drive reachstacker testdrive time ", 0), 0u)
        << FormatResultLine(r);
    fx.Step(60);  // let what was set down settle
    // Far off, the ship's and the train's boxes ride on what carries them; near the machine
    // every box but the one it moved stands where a box stood.
    std::vector<std::pair<Vec3, float>> now;
    for (const Vec3& p : ContainerPlaces(fx.scene())) {
      float nearest = 1e30f;
      for (const Vec3& q : before) nearest = std::min(nearest, glm::length(p - q));
      now.emplace_back(p, nearest);
    }
    int moved = 0;
    Vec3 down(0.0f);
    for (const auto& [p, off] : now)
      if (off > AutoplayRunner::kMovedMetres) ++moved, down = p;
    ASSERT_EQ(moved, 1) << "one box moved";
    EXPECT_NEAR(down.y, gc->yard->groundY + kBoxHalf, 0.05f)
        << "not on the ground: " << down.x << ", " << down.y << ", " << down.z;
    // Stacks settle by a few centimetres under their own weight; a knock moves a box sideways.
    for (const auto& [p, off] : now)
      if (off <= AutoplayRunner::kMovedMetres && glm::length(p - down) < kNearbyMetres) {
        float sideways = 1e30f;
        for (const Vec3& q : before)
          if (std::fabs(q.y - p.y) < 0.5f)
            sideways = std::min(sideways, glm::length(Vec2(p.x - q.x, p.z - q.z)));
        EXPECT_LT(sideways, 0.03f) << "knocked: the box at " << p.x << ", " << p.y << ", " << p.z;
      }
    std::printf("test drive seed %llu: set down at %.1f s, %.2f m from any place a box stood\n",
                static_cast<unsigned long long>(seed), r.time, r.moved);
  }
}

// A test drive the game ends first (back to the menu) has moved nothing: the run fails.
TEST(ReachstackerTestDriveTest, ATestDriveEndedBeforeTheBoxIsDownFails) {
  test::LevelFixture fx;
  GameController* gc = fx.Load(-1, 1, kReachstacker);
  ASSERT_TRUE(gc);
  AutoplayRunner runner(*TestDriveRow(kReachstacker), &fx.input);
  FrameLoop::AddModule(&runner);
  ASSERT_TRUE(fx.runUntil([&] { return !gc->cameraFollowerRunning; }, 60 * 30));
  fx.Step(60 * 10);
  gc->OnMainMenuClick();
  const bool ended = fx.runUntil([&] { return runner.done(); }, 60 * 5);
  FrameLoop::RemoveModule(&runner);
  ASSERT_TRUE(ended);
  EXPECT_EQ(runner.result().outcome, AutoplayOutcome::kUnfinished);
  EXPECT_EQ(ExitCodeFor(runner.result().outcome), kAutoplayExitFailed);
}

}  // namespace
}  // namespace qs

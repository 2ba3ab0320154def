// The sideloader truck in the real level scene, worked through the platform input as a player
// works it: the torque cut with its empty arms out, T on the move, the rules that keep a low box
// off the deck's edge and a carried box resting on the deck, what taking the marked box does to
// the guidance, the reset, and whole cycles of the four sideloader levels: a box taken from a
// line, a wagon or the ground onto the deck and set down beside the truck on its place.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr float kBoxHeight = 2.59f;
constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s

// A sideloader level, loaded and handed to the player, and a player's ways with the machine.
class SideloaderPlay {
 public:
  SideloaderPlay(int level, uint64_t seed) { Start(level, seed); }

  void Start(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    ASSERT_TRUE(gc);
    sl = gc->sideloaderTruckScript.get();
    ASSERT_TRUE(sl);
    car = sl->vehicleScript.get();
    ASSERT_TRUE(car);
    // Past the fly-over: a double tap skips it and hands the sideloader over.
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    ASSERT_TRUE(fx.runUntil([&] { return sl->controlEnabled; }, 600));
    // The keyboard scheme (a first run starts in the touch scheme): keys drive the ramps.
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
  // Holds the key until `done` holds (or maxFrames pass), lets go and waits for its ramp to end.
  bool HoldUntil(int key, const std::function<bool()>& done, int maxFrames = 900) {
    Down(key);
    const bool ok = done() || fx.runUntil(done, maxFrames);
    Up(key);
    fx.Step(kRampFrames);
    return ok;
  }
  bool Hold(int key, int frames) {
    return HoldUntil(
        key, [] { return false; }, frames);
  }

  // The truck placed at `yaw` so that a box at `box` lies `reach` out on its lifting side (+X),
  // alongside the deck; whatever it carries comes along.
  void StandBeside(const Vec3& box, float reach, float yaw = 0.0f) {
    Transform& t = sl->transform();
    const Vec3 deck = t.inverseTransformPoint(sl->SLForkliftMainTrans->transform().position());
    const Quat r = QuatFromEuler(0, yaw, 0);
    Vec3 to = box - r * Vec3(reach, 0, deck.z);
    to.y = Ground();
    SceneObject* carried = sl->coupling.CarriedContainer();
    const Quat turn = r * glm::inverse(t.rotation());
    if (carried) {
      Transform& c = carried->transform();
      c.setPositionAndRotation(to + turn * (c.position() - t.position()), turn * c.rotation());
    }
    t.setPositionAndRotation(to, r);
    if (auto* body = sl->SLRigidbody.get(); body && !body->isKinematic()) {
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
    fx.Step(2);
  }
  float Underside() const { return sl->SLSpreaderTrans->transform().position().y; }
  float Ground() const { return gc->yard->groundY; }
  float DeckTop() const { return sl->SLForkliftMainTrans->transform().position().y; }
  SceneObject* Box() const { return gc->target1.get(); }
  float BoxBottom(const SceneObject* box) const {
    return box->transform().position().y - kBoxHeight * 0.5f;
  }

  // Holds `key` until the value `at()`, moving at its present pace, would run on to `y` once
  // the key is let go: the key's scale then falls by 0.01 per unit of time-scaled input, so a
  // motion running at v a frame goes on for about v x scale / (2 x that fall a frame).
  void MoveTo(int key, const std::function<float()>& at, float y) {
    const float sign = at() < y ? 1.0f : -1.0f;
    float last = at();
    const ScaledKey sk = key == UniInput::keycodeQ   ? ScaledKey::kQ
                         : key == UniInput::keycodeE ? ScaledKey::kE
                         : key == UniInput::keycodeZ ? ScaledKey::kZ
                                                     : ScaledKey::kX;
    HoldUntil(key, [&] {
      const float now = at(), v = std::fabs(now - last);
      last = now;
      const float fall = UniInput::timeScale * 0.01f;
      const float runOn = fall > 0.0f ? v * UniInput::scale(sk) / (2.0f * fall) : 0.0f;
      return sign * (y - now) <= runOn;
    });
  }
  void SlideTo(float out) {
    for (int i = 0; i < 4 && std::fabs(sl->SlideOut() - out) > 0.03f; ++i)
      MoveTo(
          sl->SlideOut() < out ? UniInput::keycodeQ : UniInput::keycodeE,
          [&] { return sl->SlideOut(); }, out);
  }
  // Raises the lift until the spreader's underside is at least `y` (world).
  void RaiseTo(float y) {
    if (Underside() < y) HoldUntil(UniInput::keycodeZ, [&] { return Underside() >= y; });
  }
  // Lowers until `level()` comes to rest at `y`, closing in as a player does.
  void LowerTo(const std::function<float()>& level, float y) {
    for (int i = 0; i < 4 && level() - y > 0.02f; ++i) MoveTo(UniInput::keycodeX, level, y);
  }
  // Stands beside a box and takes it as a player would: lift clear of its roof, slide out over
  // it, lower onto it, T.
  void TakeBox(SceneObject* box, float yaw = 0.0f) {
    ASSERT_TRUE(box);
    const Vec3 at = box->transform().position();
    const float roof = at.y + kBoxHeight * 0.5f;
    StandBeside(at, kStopMarkerOffset, yaw);
    RaiseTo(roof + 0.3f);
    SlideTo(kStopMarkerOffset);
    EXPECT_NEAR(sl->SlideOut(), kStopMarkerOffset, 0.1f);
    LowerTo([&] { return Underside(); }, roof);
    ASSERT_TRUE(sl->coupling.GripHolds()) << "underside " << Underside() << " roof " << roof;
    Tap(UniInput::keycodeT);
    ASSERT_TRUE(sl->coupling.containerConnected);
    ASSERT_EQ(sl->coupling.CarriedContainer(), box);
  }
  void TakeMarkedBox() { TakeBox(Box()); }
  // Lifts the carried box to the deck's height, brings it in and sets it on the deck.
  void BringOnDeck() {
    RaiseTo(DeckTop() + kBoxHeight + 0.1f);
    Hold(UniInput::keycodeE, 300);
    Hold(UniInput::keycodeX, 300);
  }
  // Stands beside `spot` (where a box's centre is to be) and sets the carried box down there.
  void SetDownAt(const Vec3& spot, float yaw = 0.0f) {
    SceneObject* box = sl->coupling.CarriedContainer();
    ASSERT_TRUE(box);
    const float bottom = spot.y - kBoxHeight * 0.5f;
    StandBeside(spot, kStopMarkerOffset, yaw);
    RaiseTo(std::max(Underside(), bottom + kBoxHeight) + 0.3f);
    SlideTo(kStopMarkerOffset);
    LowerTo([&] { return BoxBottom(box); }, bottom + 0.03f);
    EXPECT_LT(BoxBottom(box) - bottom, 0.3f);
    Tap(UniInput::keycodeT);
    ASSERT_FALSE(sl->coupling.containerConnected);
  }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  SideloaderTruckController* sl = nullptr;
  SimpleCarController* car = nullptr;
};

// Level 1 on a seed whose marked box stands on a line's second tier.
class SideloaderTest : public testing::Test, public SideloaderPlay {
 protected:
  SideloaderTest() : SideloaderPlay(1, 11) {}
};

TEST_F(SideloaderTest, EmptyArmsOutCutTheTorqueToAThird) {
  const float full = sl->initialTorque;
  ASSERT_GT(full, 0.0f);
  const float cut = sl->controls.torqueCutSlide * sl->slideTravel;
  ASSERT_TRUE(HoldUntil(UniInput::keycodeQ, [&] { return sl->SlideOut() > cut - 0.5f; }));
  EXPECT_LT(sl->SlideOut(), cut);
  EXPECT_FLOAT_EQ(car->maxMotorTorque, full);
  ASSERT_TRUE(HoldUntil(UniInput::keycodeQ, [&] { return sl->SlideOut() > cut + 0.1f; }));
  fx.Step(1);
  EXPECT_FLOAT_EQ(car->maxMotorTorque, full / 3.0f);
  // Back in, full torque again.
  Hold(UniInput::keycodeE, 400);
  EXPECT_LE(sl->SlideOut(), 0.01f);
  EXPECT_FLOAT_EQ(car->maxMotorTorque, full);
}

TEST_F(SideloaderTest, TakingTheMarkedBoxPointsOnAndClearsItsStopMarkers) {
  ASSERT_TRUE(gc->vehicleCenteringActive);
  auto markers = [&] {
    int shown = 0;
    for (Transform* c : Box()->transform().children())
      for (const Ref<SceneObject>& t : {gc->vehicleStopTargetObj, gc->vehicleStopTarget2Obj})
        if (c->gameObject().name == t->name && c->gameObject().activeSelf()) ++shown;
    return shown;
  };
  ASSERT_EQ(markers(), 2);
  ASSERT_NE(sl->lookAtScript->path.get(), gc->target4.get());
  TakeMarkedBox();
  EXPECT_EQ(markers(), 0);
  EXPECT_EQ(sl->lookAtScript->path.get(), gc->target4.get());
  EXPECT_EQ(gc->naviImage->color.x, 1.0f);  // red: now to the drop place
  EXPECT_EQ(gc->naviImage->color.y, 0.0f);
}

// A retry puts the machine back as it stood: arms in, lift at rest, nothing held, and the box
// it held let go where it was.
TEST_F(SideloaderTest, AResetPutsTheCranesBackAndLetsTheBoxGo) {
  TakeMarkedBox();
  const Vec3 start = sl->initialPosition;
  gc->ResetVehicles();
  fx.Step(2);
  EXPECT_FALSE(sl->coupling.containerConnected);
  EXPECT_FALSE(sl->controlEnabled);
  EXPECT_TRUE(sl->forkliftOnDeck);
  EXPECT_TRUE(sl->forkliftLifted);
  EXPECT_FLOAT_EQ(sl->SlideOut(), 0.0f);
  EXPECT_FLOAT_EQ(sl->LiftHeight(), 0.0f);
  EXPECT_FLOAT_EQ(sl->SLForkliftMainTrans->transform().localPosition().x,
                  sl->forkliftMainMoveAmount);
  EXPECT_LT(glm::length(sl->transform().position() - start), 0.2f);
}

TEST_F(SideloaderTest, ABoxHeldLowBesideTheTruckCannotComeOverTheDeck) {
  TakeMarkedBox();
  if (sl->LiftHeight() >= 0.0f) {
    // A box off a second tier: lower it below the deck's height first.
    LowerTo([&] { return sl->LiftHeight(); }, -0.3f);
  }
  ASSERT_LT(sl->LiftHeight(), 0.0f);
  Hold(UniInput::keycodeE, 300);
  const float free = sl->controls.freeSlideIn * sl->slideTravel;
  EXPECT_GE(sl->SlideOut(), free - 0.05f);
  EXPECT_GT(Box()->transform().position().x - sl->transform().position().x - 1.22f, 1.25f)
      << "the box's inner side is over the deck";
  // Raised to the deck's height it comes in.
  RaiseTo(DeckTop() + kBoxHeight + 0.05f);
  Hold(UniInput::keycodeE, 300);
  EXPECT_LE(sl->SlideOut(), 0.01f);
  EXPECT_TRUE(sl->forkliftOnDeck);
}

TEST_F(SideloaderTest, OnTheDeckTheLiftSetsABoxDownOnlyToItsRest) {
  TakeMarkedBox();
  RaiseTo(DeckTop() + kBoxHeight + 0.3f);
  Hold(UniInput::keycodeE, 300);
  ASSERT_TRUE(sl->forkliftOnDeck);
  Hold(UniInput::keycodeX, 400);
  // It stops at most one frame's step below the rest height, the box on the deck.
  EXPECT_NEAR(sl->LiftHeight(), 0.0f, 0.03f);
  EXPECT_NEAR(BoxBottom(Box()), DeckTop(), 0.05f);
  EXPECT_TRUE(sl->coupling.containerConnected);
  // Empty, the lift goes on down past it.
  Tap(UniInput::keycodeT);
  ASSERT_FALSE(sl->coupling.containerConnected);
  Hold(UniInput::keycodeX, 200);
  EXPECT_LT(sl->LiftHeight(), -1.0f);
}

TEST_F(SideloaderTest, TOnTheMoveKeepsTheBoxAndAtRestSetsItDown) {
  TakeMarkedBox();
  RaiseTo(DeckTop() + kBoxHeight + 0.3f);
  Hold(UniInput::keycodeE, 300);
  ASSERT_TRUE(fx.runUntil([&] { return sl->coupling.containerConnected; }, 1));
  Down(UniInput::keycodeW);
  ASSERT_TRUE(fx.runUntil([&] { return car->speedInKmH >= 3.0f; }, 600)) << car->speedInKmH;
  Tap(UniInput::keycodeT);
  EXPECT_TRUE(sl->coupling.containerConnected) << "released at " << car->speedInKmH << " km/h";
  Up(UniInput::keycodeW);
  Down(UniInput::keycodeS);
  ASSERT_TRUE(fx.runUntil([&] { return car->speedInKmH < 0.5f; }, 900));
  Up(UniInput::keycodeS);
  Tap(UniInput::keycodeT);
  EXPECT_FALSE(sl->coupling.containerConnected);
}

// The four sideloader levels as a player plays them, the truck put beside each place (driving
// it there is the driving model's part): a box from a stack line or a wagon, or the loose one,
// taken onto the deck and set down on the drop place, on a wagon or on a line. The stacks are
// one or two high, so the boxes come off and go onto either tier.
TEST(SideloaderLevelsTest, EachSideloaderLevelCanBeFinished) {
  enum class From { Marked, Loose };
  enum class To { DropPlace, Destination };
  struct Case {
    int level;
    uint64_t seed;
    From from;
    float takeYaw;  // the train's lane is on its east side: the truck faces south there
    To to;
    float putYaw;
  };
  const Case cases[] = {
      {1, 11, From::Marked, 0, To::DropPlace, 0},     // off the second tier of a line
      {1, 6, From::Marked, 0, To::DropPlace, 0},      // off the ground
      {8, 11, From::Marked, 180, To::DropPlace, 0},   // off the second box on a wagon
      {8, 1, From::Marked, 180, To::DropPlace, 0},    // off a wagon
      {7, 11, From::Loose, 0, To::Destination, 180},  // onto the box on a wagon
      {2, 11, From::Loose, 0, To::Destination, 0},    // onto the box of a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
    SideloaderPlay p(c.level, c.seed);
    if (::testing::Test::HasFatalFailure()) return;
    SceneObject* box =
        c.from == From::Marked ? p.gc->target1.get() : p.sl->lookAtScript->path.get();
    ASSERT_TRUE(box);
    p.TakeBox(box, c.takeYaw);
    if (::testing::Test::HasFatalFailure()) return;
    p.BringOnDeck();
    ASSERT_TRUE(p.sl->forkliftOnDeck);
    EXPECT_NEAR(p.BoxBottom(box), p.DeckTop(), 0.05f);
    // On the deck it keeps to the truck's centre line.
    EXPECT_NEAR(p.sl->transform().inverseTransformPoint(box->transform().position()).x, 0.0f, 0.1f);
    const SceneObject* place =
        c.to == To::DropPlace ? p.gc->portalCraneDrop.get() : p.gc->target2.get();
    ASSERT_TRUE(place);
    const Vec3 spot = place->transform().position();
    p.SetDownAt(spot, c.putYaw);
    if (::testing::Test::HasFatalFailure()) return;
    // Set down square on its place, the level is won (and the world all but stops there).
    EXPECT_TRUE(p.fx.runUntil([&] { return p.gc->levelCompletedObj->activeInHierarchy(); }, 600))
        << "box at " << box->transform().position().x << " " << p.BoxBottom(box) << " "
        << box->transform().position().z << ", place at " << spot.x << " " << spot.y << " "
        << spot.z;
    EXPECT_NEAR(box->transform().position().x, spot.x, 0.5f);
    EXPECT_NEAR(box->transform().position().z, spot.z, 0.5f);
  }
}

}  // namespace
}  // namespace qs

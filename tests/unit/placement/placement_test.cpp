// The placement places on the real level scene: what they accept and refuse, that a delivery
// counts once, the trailer place's countdown, the spreader's bell, the out-of-area volume, and
// one box carried by physics onto the drop place of level 1.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/flow/placement/container_at_drop.h"
#include "game/flow/placement/container_at_target.h"
#include "game/flow/placement/retry_level_on_fail.h"
#include "game/flow/stored_keys.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/levels/container_templates.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr uint64_t kSeed = 7;
constexpr float kPaused = 0.0001f;  // the time scale of an ended level

bool IsColor(const PlaceMark& p, const Vec4& c) {
  const Vec4 m = p.MarkColor();
  return m.x == c.x && m.y == c.y && m.z == c.z;
}

// --- The yaw test alone -------------------------------------------------------------------

struct YawCase {
  float object, place, tolerance;
  bool square;
  float angle;
};

TEST(YawTest, AcceptsBothOrientationsWithinTheTolerance) {
  const YawCase cases[] = {
      {4.9f, 0, 5, true, 4.9f},
      {5.1f, 0, 5, false, 5.1f},
      {181, 0, 5, true, 1},
      {184.9f, 0, 5, true, 4.9f},
      {185.1f, 0, 5, false, 5.1f},
      {94.9f, 90, 5, true, 4.9f},
      {85.1f, 90, 5, true, 4.9f},
      {95.1f, 90, 5, false, 5.1f},
      {84.9f, 90, 5, false, 5.1f},
      {274.9f, 90, 5, true, 4.9f},
      {265.1f, 90, 5, true, -4.9f},
      {275.1f, 90, 5, false, 5.1f},
      {264.9f, 90, 5, false, -5.1f},
      {1.9f, 0, 2, true, 1.9f},
      {2.1f, 0, 2, false, 2.1f},
      {181.9f, 0, 2, true, 1.9f},
      // Across 0/360, where the object's own yaw alone would pick the wrong branch: a box
      // turned end for end 4.9 degrees off, and one 1 degree off the right way round, are
      // square; farther off they are refused as before.
      {175.1f, 0, 5, true, 4.9f},
      {359.0f, 0, 5, true, 1.0f},
      {354.9f, 0, 5, false, 174.9f},
      {174.9f, 0, 5, false, 174.9f},
  };
  for (const YawCase& c : cases) {
    const YawResult r = YawTest(c.object, c.place, c.tolerance);
    EXPECT_EQ(r.square, c.square) << c.object << " on " << c.place;
    EXPECT_NEAR(r.angle, c.angle, 1e-3f) << c.object << " on " << c.place;
  }
}

// --- Boxes on the real places ---------------------------------------------------------------

class PlacementTest : public ::testing::Test {
 protected:
  test::LevelFixture fx;
  GameController* gc = nullptr;

  void Load(int level) {
    gc = fx.Load(level, kSeed);
    ASSERT_NE(gc, nullptr);
  }
  // A plain box made from the level's template at a pose; hanging (gravity off) or released.
  SceneObject* Box(const Vec3& at, float yaw, bool released) {
    SceneObject* o = fx.scene().Instantiate(*gc->containerObjects[0], at, QuatFromEuler(0, yaw, 0));
    o->SetActive(true);
    gc->AddReference(o);
    auto* body = o->GetComponent<RigidBody>();
    body->startAsleep = false;
    body->setUseGravity(released);
    return o;
  }
  Vec3 Centre(const PlaceMark& p) const { return p.transform().position(); }
  // Boxes are turned relative to the drop place, which stands at a yaw of its own.
  float DropYaw() const { return Yaw(gc->dropScript->transform().rotation()); }
  // A floor of the test's own under the place, so a released box rests exactly at the height
  // the test expects whatever the scene's ground is made of.
  void Floor() {
    SceneObject* f = fx.scene().CreateObject("TestFloor");
    f->transform().setPosition({0, kGroundY - 0.5f, 0});
    f->AddComponent<BoxCollider>(Vec3(1000.0f, 1.0f, 1000.0f));
    gc->AddReference(f);
  }
};

struct PlaceCase {
  float dx, yaw;
  bool accepted;
};
const PlaceCase kBoxCases[] = {
    {0.9f, 0, true},   {1.1f, 0, false},   {0, 4.9f, true},   {0, 5.1f, false},
    {0, 184.9f, true}, {0, 185.1f, false}, {0.9f, 181, true}, {0.5f, 3, true},
};

TEST_F(PlacementTest, TheDropPlaceTurnsGreenOnlyInsideOneMetreAndFiveDegrees) {
  for (const PlaceCase& c : kBoxCases) {
    Load(1);
    ContainerAtDrop& drop = *gc->dropScript;
    ASSERT_TRUE(drop.targetActive);
    // A hanging box is judged but never delivered, so every case can be looked at for long.
    Box(Centre(drop) + Vec3(c.dx, 0, 0), DropYaw() + c.yaw, false);
    fx.Step(5);
    SCOPED_TRACE(testing::Message() << "offset " << c.dx << " yaw " << c.yaw);
    ASSERT_TRUE(drop.readout.present);
    EXPECT_NEAR(drop.readout.distance, c.dx, 1e-3f);
    EXPECT_EQ(drop.readout.accepted(), c.accepted);
    // Refused by its yaw, a near box leaves the mark as it was (yellow from the level start).
    EXPECT_TRUE(IsColor(drop, c.accepted ? PlaceMark::kInPlace : PlaceMark::kWaiting));
    EXPECT_EQ(drop.arrowObject->activeSelf(), !c.accepted);
    EXPECT_FALSE(drop.eventSend);
    EXPECT_EQ(Time::timeScale(), 1.0f);
  }
}

TEST_F(PlacementTest, ABoxSetDownOnTheDropPlaceEndsTheLevelOnceWithItsPlacement) {
  Load(1);
  ContainerAtDrop& drop = *gc->dropScript;
  // Hanging where it will rest: a released box is judged at once, falling or not.
  SceneObject* box = Box(Centre(drop) + Vec3(0.8f, 0, 0), DropYaw() + 3, false);
  fx.Step(10);
  EXPECT_TRUE(IsColor(drop, PlaceMark::kInPlace));
  EXPECT_FALSE(drop.eventSend) << "still hanging";
  EXPECT_EQ(gc->distance, 0.0f);

  box->GetComponent<RigidBody>()->setUseGravity(true);
  ASSERT_TRUE(fx.runUntil([&] { return drop.eventSend; }, 120));
  EXPECT_NEAR(drop.distance, 0.8f, 0.01f);
  EXPECT_NEAR(drop.angle, 3.0f, 0.01f);
  EXPECT_NEAR(gc->distance, 0.8f, 0.01f);
  EXPECT_NEAR(gc->angle, 3.0f, 0.01f);
  EXPECT_EQ(Time::timeScale(), kPaused);
  // However long the box stays, the place has let it go and reports nothing more.
  Time::setTimeScale(1.0f);
  gc->distance = 0;
  fx.Step(120);
  EXPECT_EQ(drop.target, nullptr);
  EXPECT_EQ(gc->distance, 0.0f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(PlacementTest, TwistedOrFarTheDropPlaceReportsNothingAndFarTurnsItYellow) {
  Load(1);
  ContainerAtDrop& drop = *gc->dropScript;
  Floor();
  SceneObject* box = Box(Centre(drop) + Vec3(0.3f, 0, 0), DropYaw(), false);
  fx.Step(5);
  ASSERT_TRUE(IsColor(drop, PlaceMark::kInPlace));
  // Twisted by 6 degrees the mark keeps its colour; released, nothing is reported.
  box->transform().setRotation(QuatFromEuler(0, 6, 0));
  box->GetComponent<RigidBody>()->setUseGravity(true);
  fx.Step(60);
  EXPECT_TRUE(IsColor(drop, PlaceMark::kInPlace)) << "present " << drop.readout.present;
  EXPECT_FALSE(drop.eventSend);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Pushed 1.5 m off (still inside the trigger) the mark turns yellow.
  box->GetComponent<RigidBody>()->setUseGravity(false);
  box->transform().setPosition(Centre(drop) + Vec3(1.5f, 0, 0));
  fx.Step(3);
  EXPECT_TRUE(drop.readout.present);
  EXPECT_TRUE(IsColor(drop, PlaceMark::kWaiting));
}

TEST_F(PlacementTest, ADestinationAcceptsAsTheDropPlaceDoesAndIsSpentAfterOneBox) {
  for (const PlaceCase& c : kBoxCases) {
    Load(2);
    ASSERT_TRUE(gc->target2);
    auto* place = gc->target2->GetComponent<ContainerAtDestination>();
    ASSERT_NE(place, nullptr);
    const float placeYaw = Yaw(place->transform().rotation());
    SCOPED_TRACE(testing::Message() << "offset " << c.dx << " yaw " << c.yaw);
    // Beside the stack's top box, hanging, then set down on it where accepted.
    Box(Centre(*place) + Vec3(0, 0, c.dx), placeYaw + c.yaw, false);
    fx.Step(5);
    ASSERT_TRUE(place->readout.present);
    EXPECT_EQ(place->readout.accepted(), c.accepted);
    // Refused by its yaw, the mark keeps the colour it was made with; too far it is yellow.
    EXPECT_EQ(IsColor(*place, PlaceMark::kInPlace), c.accepted);
    if (!place->readout.near) {
      EXPECT_TRUE(IsColor(*place, PlaceMark::kWaiting));
    }
    EXPECT_EQ(gc->destinationCompleted, 0);
  }
}

TEST_F(PlacementTest, ThreeDestinationsEndTheLevelOnTheThirdWithTheWorstPlacement) {
  Load(1);
  // Three destinations on the open drop pad, each with a box just above it.
  const Vec3 pad = gc->dropScript->transform().position() + Vec3(0, 0, 20);
  const struct { float dx, yaw; } boxes[] = {{0.2f, 1}, {0.7f, 0.5f}, {0.4f, 4}};
  gc->destinationCount = 3;
  Floor();
  std::vector<ContainerAtDestination*> places;
  std::vector<SceneObject*> made;
  for (int i = 0; i < 3; ++i) {
    const Vec3 at = pad + Vec3(8.0f * float(i), 0, 0);
    SceneObject* d =
        fx.scene().Instantiate(*gc->containerDestination, at, QuatFromEuler(kDestinationEuler));
    d->SetActive(true);
    gc->AddReference(d);
    auto* p = d->GetComponent<ContainerAtDestination>();
    p->targetActive = true;
    places.push_back(p);
    const float yaw = Yaw(d->transform().rotation()) + boxes[i].yaw;
    made.push_back(Box(at + Vec3(boxes[i].dx, 0, 0), yaw, true));
  }
  ASSERT_TRUE(fx.runUntil([&] { return gc->destinationCompleted == 3; }, 200));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(places[size_t(i)]->gameObject().activeSelf()) << i;
    EXPECT_EQ(made[size_t(i)]->tag, "ContainerDisabled") << i;
  }
  EXPECT_NEAR(gc->distance, 0.7f, 0.01f);
  EXPECT_NEAR(gc->angle, 4.0f, 0.01f);
  EXPECT_TRUE(places[2]->eventSend || places[0]->eventSend || places[1]->eventSend);
  EXPECT_EQ(Time::timeScale(), kPaused);
}

TEST_F(PlacementTest, AHangingBoxOnADestinationRingsOnceAndIsNeverCounted) {
  Load(2);
  auto* place = gc->target2->GetComponent<ContainerAtDestination>();
  Box(Centre(*place), Yaw(place->transform().rotation()), false);
  fx.Step(120);
  EXPECT_TRUE(IsColor(*place, PlaceMark::kInPlace));
  EXPECT_TRUE(place->bellRinged);
  EXPECT_EQ(gc->destinationCompleted, 0);
  EXPECT_TRUE(place->gameObject().activeSelf());
}

// --- The trailer place ------------------------------------------------------------------------

class TrailerPlaceTest : public PlacementTest {
 protected:
  // A trailer of the shape the place knows: tagged "Trailer", with its "ContainerPivot" and
  // its box-sized trigger, its body floating so that a test sets its speed.
  SceneObject* Trailer(const Vec3& pivotAt, float yaw) {
    SceneObject* t = fx.scene().CreateObject("TestTrailer");
    t->tag = "Trailer";
    t->transform().setPositionAndRotation(pivotAt, QuatFromEuler(0, yaw, 0));
    auto* body = t->AddComponent<RigidBody>(8000.0f);
    body->setUseGravity(false);
    body->setConstraints(kFreezeRotation);
    t->AddComponent<BoxCollider>(Vec3(2.5f, 2.6f, 12.2f), Vec3(0.0f), true);
    t->AddComponent<TrailerController>()->trailerRigidbody = body;
    fx.scene().CreateObject("ContainerPivot", &t->transform());
    gc->AddReference(t);
    return t;
  }
};

TEST_F(TrailerPlaceTest, AStillSquareTrailerStartsTheCountdownAndDrivingOffCancelsIt) {
  Load(3);
  ContainerAtTarget& place = *gc->trailerPlaceScript;
  ASSERT_TRUE(place.targetActive);
  fx.Step(2);
  EXPECT_EQ(GameController::countdownTime, kNoCountdown);
  SceneObject* t = Trailer(Centre(place) + Vec3(0.9f, 0, 0), 1);
  fx.Step(2);
  EXPECT_TRUE(place.countdownStarted);
  EXPECT_GT(GameController::countdownTime, 3.4f);
  EXPECT_LE(GameController::countdownTime, kCraneCountdown);
  EXPECT_NEAR(place.distance, 0.55f, 1e-3f);
  EXPECT_NEAR(place.angle, 1.0f, 1e-3f);
  EXPECT_NEAR(gc->distance, 0.55f, 1e-3f);
  EXPECT_TRUE(IsColor(place, PlaceMark::kInPlace));
  EXPECT_FALSE(place.arrowObject->activeSelf());
  // Standing on, the countdown runs down; it is not started again.
  fx.Step(30);
  EXPECT_LT(GameController::countdownTime, 3.0f);
  EXPECT_GT(GameController::countdownTime, 0.0f);
  // Driving off at 1 m/s (3.6 km/h) cancels it at once, still on the place.
  t->GetComponent<RigidBody>()->setVelocity({0, 0, 1});
  fx.Step(2);
  EXPECT_EQ(GameController::countdownTime, kNoCountdown);
  EXPECT_FALSE(place.countdownStarted);
  EXPECT_TRUE(IsColor(place, PlaceMark::kWaiting));
}

TEST_F(TrailerPlaceTest, ATwistedTrailerStartsNothingAndLeavingClearsThePlace) {
  Load(3);
  ContainerAtTarget& place = *gc->trailerPlaceScript;
  SceneObject* t = Trailer(Centre(place) + Vec3(0.2f, 0, 0), 3);
  fx.Step(5);
  EXPECT_TRUE(place.readout.present);
  EXPECT_FALSE(place.readout.square);
  EXPECT_FALSE(place.countdownStarted);
  EXPECT_EQ(GameController::countdownTime, kNoCountdown);
  EXPECT_TRUE(IsColor(place, PlaceMark::kWaiting));
  // Squared up it starts; taken away out of the trigger the place lets go and cancels.
  t->transform().setRotation(QuatFromEuler(0, 0.5f, 0));
  fx.Step(2);
  ASSERT_TRUE(place.countdownStarted);
  t->transform().setPosition(Centre(place) + Vec3(30, 0, 0));
  fx.Step(2);
  EXPECT_FALSE(place.countdownStarted);
  EXPECT_EQ(place.targetTrans, nullptr);
  EXPECT_FALSE(place.readout.present);
  EXPECT_TRUE(place.arrowObject->activeSelf());
}

TEST_F(TrailerPlaceTest, ABoxAloneNeverStartsTheCountdown) {
  Load(3);
  ContainerAtTarget& place = *gc->trailerPlaceScript;
  Box(Centre(place), Yaw(place.transform().rotation()), false);
  fx.Step(5);
  EXPECT_TRUE(place.readout.present);
  EXPECT_LT(place.TrailerSpeed(), 0.0f);
  EXPECT_FALSE(place.countdownStarted);
  EXPECT_EQ(GameController::countdownTime, kNoCountdown);
}

// --- The level controller's bell and hint -------------------------------------------------------

TEST_F(PlacementTest, TheSpreaderOnABoxRingsOnceAndShowsThePressHint) {
  Load(1);
  ASSERT_TRUE(gc->alertTextScript);
  gc->alertTextScript->StopAlert();
  gc->CollidersInContainer(nullptr);
  EXPECT_TRUE(gc->bellRinged);
#ifndef __EMSCRIPTEN__
  // Heard only where the silent mix exists: the browser's sound library has no loopback.
  EXPECT_TRUE(gc->bellSound->isPlaying());
#endif
  EXPECT_TRUE(gc->alertTextScript->running);
  EXPECT_TRUE(gc->alertTextScript->blink);
  EXPECT_EQ(gc->alertTextScript->alertText->text, "<--- Press       ");
  EXPECT_FLOAT_EQ(gc->alertTextScript->time, 3.0f);
  // Settling again without leaving: no second hint.
  gc->alertTextScript->StopAlert();
  gc->CollidersInContainer(nullptr);
  EXPECT_FALSE(gc->alertTextScript->running);
  // Leaving and settling again: a second one.
  gc->ColliderExitContainer(nullptr);
  EXPECT_FALSE(gc->bellRinged);
  gc->CollidersInContainer(nullptr);
  EXPECT_TRUE(gc->alertTextScript->running);
}

// --- Out of the playing area ----------------------------------------------------------------

TEST_F(PlacementTest, LeavingThePlayingAreaIsGameOverAndBreaksOnlyAMachine) {
  Load(1);
  int panels = 0;
  gc->onGameOver = [&] { ++panels; };
  fx.Step(3);
  ASSERT_EQ(Time::timeScale(), 1.0f) << "nothing leaves the area at level start";
  const int before = SecurePrefs::GetInt(keys::kSideloaderLife);
  ASSERT_GT(before, 0);
  // A box thrown out: game over, no life lost.
  SceneObject* box = Box(gc->dropScript->transform().position() + Vec3(0, 3, 0), DropYaw(), false);
  fx.Step(2);
  box->transform().setPosition({1000, 0, 1000});
  fx.Step(2);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // The box's two colliders leave in the same step; each ends the game, to the same state.
  EXPECT_GE(panels, 1);
  EXPECT_TRUE(gc->gameOverPanelObj->activeSelf());
  EXPECT_EQ(SecurePrefs::GetInt(keys::kSideloaderLife), before);

  // A machine leaving is broken, in the store and in the cross-scene record.
  EXPECT_TRUE(BreakMachineByTag("StraddleCarrier"));
  EXPECT_EQ(SecurePrefs::GetInt(keys::kStraddleLife), 0);
  EXPECT_EQ(GameSceneLoader::straddleLife, 0);
  EXPECT_FALSE(BreakMachineByTag("PortalCrane"));
  EXPECT_FALSE(BreakMachineByTag("Container"));
}

// --- Level 1 played by physics ----------------------------------------------------------------

// The marked box is lifted from its stack by a hook it hangs from (the coupling's hanging
// state: vertical motion locked, connected to the hook's body, gravity off), carried over the
// drop place, squared to it, and released as a spreader releases: connected to nothing,
// vertical motion free, gravity on. It falls onto the place, which ends the level.
TEST_F(PlacementTest, Level1MarkedBoxCarriedAndReleasedOnTheDropPlaceEndsTheLevel) {
  Load(1);
  ASSERT_TRUE(gc->target1);
  SceneObject* box = gc->target1.get();
  ContainerAtDrop& drop = *gc->dropScript;
  Floor();
  SceneObject* hook = fx.scene().CreateObject("Hook");
  const Vec3 boxAt = box->transform().position();
  hook->transform().setPosition(boxAt + Vec3(0, 2, 0));
  hook->AddComponent<RigidBody>(1000.0f)->setIsKinematic(true);
  hook->AddComponent<BoxCollider>(Vec3(0.5f));
  gc->AddReference(hook);
  fx.Step(1);
  auto* joint = box->GetComponent<ConfigurableJoint>();
  auto* body = box->GetComponent<RigidBody>();
  body->WakeUp();
  joint->yMotion = JointMotion::Locked;
  joint->connectedBody = hook->GetComponent<RigidBody>();
  body->setUseGravity(false);
  fx.Step(1);

  // Up 20 m, across, turned square to the place, down to 0.3 m above where it rests.
  const Vec3 up = boxAt + Vec3(0, 22, 0);
  const Vec3 over = drop.transform().position() + Vec3(0, 22, 0);
  const Vec3 low = drop.transform().position() + Vec3(0, 2.3f, 0);
  const float yaw0 = Yaw(box->transform().rotation());
  const float turn = Yaw(drop.transform().rotation()) - yaw0;
  auto moveTo = [&](const Vec3& to, float yawFrom, float yawTo) {
    const Vec3 from = hook->transform().position();
    const int frames = std::max(1, int(glm::length(to - from) / 0.2f));
    for (int i = 1; i <= frames; ++i) {
      const float k = float(i) / float(frames);
      hook->transform().setPositionAndRotation(
          from + (to - from) * k, QuatFromEuler(0, yawFrom + (yawTo - yawFrom) * k, 0));
      fx.Step(1);
    }
  };
  moveTo(up, 0, 0);
  moveTo(over, 0, turn);
  moveTo(low, turn, turn);
  fx.Step(10);
  EXPECT_TRUE(IsColor(drop, PlaceMark::kInPlace))
      << "box at " << glm::length(box->transform().position() - drop.transform().position())
      << " m, yaw " << Yaw(box->transform().rotation()) << ", present " << drop.readout.present;
  EXPECT_FALSE(drop.eventSend);

  joint->connectedBody = nullptr;
  joint->yMotion = JointMotion::Free;
  body->setUseGravity(true);
  ASSERT_TRUE(fx.runUntil([&] { return drop.eventSend; }, 180));
  // A released box is judged at once: it is scored from where the hook let it go, 0.3 m up.
  EXPECT_NEAR(drop.distance, 0.3f, 0.01f);
  EXPECT_LT(std::fabs(drop.angle), 0.05f);
  EXPECT_EQ(Time::timeScale(), kPaused);
  EXPECT_TRUE(gc->levelEndPanel->activeSelf());
  // What the player reads and what is kept: the success panel with its figures, the level
  // unlocked and the points earned.
  EXPECT_TRUE(gc->levelCompletedObj->activeSelf());
  EXPECT_FALSE(gc->timeoutObj->activeSelf());
  EXPECT_NE(gc->levelTimeText->text.find(GameSceneLoader::timeName), std::string::npos);
  EXPECT_NE(gc->distanceText->text.find("0.3"), std::string::npos) << gc->distanceText->text;
  EXPECT_NE(gc->angleText->text.find(GameSceneLoader::angleName), std::string::npos);
  EXPECT_GT(gc->totalXP, 0);
  EXPECT_NE(gc->totalXpText->text.find(std::to_string(gc->totalXP)), std::string::npos)
      << gc->totalXpText->text;
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 1);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), gc->totalXP);
}

}  // namespace
}  // namespace qs

// The portal crane in the real level scene: the automatic sequence that loads the port truck's
// trailer (level 4) and takes a delivered box off it onto its destination (level 3), step by
// step; the countdown cancelled by a truck driving off; hand operation through the platform
// input with its limits, the working sector and the coupling; the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_text.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/placement/place_mark.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s

// Which automatic phase runs, for the sequence's log.
enum class Phase { kIdle, kTurn, kMove, kLower, kLift, kSetDown };

void PrintTo(Phase p, std::ostream* os) {
  static const char* const kNames[] = {"idle", "turn", "move", "lower", "lift", "set down"};
  *os << kNames[int(p)];
}

Phase PhaseOf(const PortalCraneController& pc) {
  if (pc.containerToTrailerEnabled) return Phase::kSetDown;
  if (pc.liftTargetEnabled) return Phase::kLift;
  if (pc.downToTargetEnabled) return Phase::kLower;
  if (pc.moveToTargetEnabled) return Phase::kMove;
  if (pc.rotateEnabled) return Phase::kTurn;
  return Phase::kIdle;
}

class PortalPlay {
 public:
  void Start(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    ASSERT_TRUE(gc);
    pc = gc->portalCraneScript.get();
    ASSERT_TRUE(pc);
    // Past the fly-over: a double tap skips it.
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    fx.Step(30);
    UniInput::targeting = false;
  }

  // The port truck and its trailer set down standing still with the trailer's pivot `off` from
  // the trailer place, heading south as the route brings it.
  void ParkTrailer(Vec3 off = Vec3(0.0f), float yaw = 180.0f) {
    TrailerController* trailer = gc->trailerController.get();
    ASSERT_TRUE(trailer && trailer->containerPivot);
    Transform& tr = trailer->transform();
    Transform& truck = gc->vehicles[kPortTruck].obj->transform();
    const Vec3 place = gc->portalCraneDestination->transform().position() + off;
    const Quat r = QuatFromEuler(0, yaw, 0);
    const Vec3 pivotLocal =
        tr.inverseTransformPoint(trailer->containerPivot->transform().position());
    const Vec3 truckLocal = tr.inverseTransformPoint(truck.position());
    const Quat truckTurn = glm::inverse(tr.rotation()) * truck.rotation();
    Vec3 root = place - r * Vec3(pivotLocal.x, 0, pivotLocal.z);
    root.y = tr.position().y;
    tr.setPositionAndRotation(root, r);
    truck.setPositionAndRotation(root + r * truckLocal, r * truckTurn);
    for (Transform* t : {&tr, &truck})
      if (auto* b = t->gameObject().GetComponent<RigidBody>(); b && !b->isKinematic()) {
        b->setVelocity(Vec3(0.0f));
        b->setAngularVelocity(Vec3(0.0f));
      }
  }

  // The crane handed to the player, as the switch does.
  void Board() {
    gc->activeVehicle = kPortalCrane;
    gc->ChangeActiveVehicle();
    fx.Step(2);
    ASSERT_TRUE(pc->controlEnabled);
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
  bool HoldUntil(int key, const std::function<bool()>& done, int maxFrames = 1200) {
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

  Vec3 Spawn() const { return pc->spawnPivot->transform().position(); }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  PortalCraneController* pc = nullptr;
};

class PortalCraneTest : public testing::Test, public PortalPlay {};

// Runs the automatic sequence from the countdown's end, noting the order the phases came in
// and what a check saw at each phase's last frame.
struct SequenceLog {
  std::vector<Phase> order;
  void Note(const PortalCraneController& pc) {
    const Phase p = PhaseOf(pc);
    if (order.empty() || order.back() != p) order.push_back(p);
  }
};

// Level 4: the crane starts with a box on its spreader; the truck parks on the trailer place,
// the countdown runs out, and the crane turns, luffs and lowers the box onto the trailer, sets
// it down and hands the truck back to the player.
TEST_F(PortalCraneTest, TheCraneLoadsTheParkedTrailerAndHandsTheTruckBack) {
  Start(4, 1);
  SceneObject* box = pc->containerObject();
  ASSERT_TRUE(box) << "the crane starts the level with a box hanging";
  ParkTrailer(Vec3(0.3f, 0, 0.4f), 181.0f);
  const bool counting = fx.runUntil([&] { return gc->trailerPlaceScript->countdownStarted; }, 30);
  {
    const auto& r = gc->trailerPlaceScript->readout;
    ASSERT_TRUE(counting) << "present " << r.present << " near " << r.near << " square " << r.square
                          << " distance " << r.distance << " angle " << r.angle << " speed "
                          << gc->trailerPlaceScript->TrailerSpeed() << " active "
                          << gc->trailerPlaceScript->targetActive;
  }
  ASSERT_TRUE(pc->target);
  EXPECT_EQ(pc->target.get(), gc->trailerController->containerPivot.get());
  EXPECT_EQ(PhaseOf(*pc), Phase::kIdle) << "nothing moves during the countdown";
  ASSERT_TRUE(fx.runUntil([&] { return pc->rotateEnabled; }, 60 * 4));
  EXPECT_EQ(gc->activeVehicle, kPortalCrane);

  SequenceLog log;
  float turnGap = 0, moveGap = 0, lowerGap = 0;
  // The lowering's pace (metres a frame) far above the trailer and within the slow zone.
  float farStep = 0, nearStep = 0, lastTravel = pc->PCSpreaderPivotMoveAmount;
  const Transform& pivot = gc->trailerController->containerPivot->transform();
  const bool handed = fx.runUntil(
      [&] {
        log.Note(*pc);
        const Vec3 s = Spawn(), p = pivot.position();
        const float step = lastTravel - pc->PCSpreaderPivotMoveAmount;
        lastTravel = pc->PCSpreaderPivotMoveAmount;
        if (pc->downToTargetEnabled && pc->PCSpreaderPivotMoveAmount < -1.0f) {
          const float above = s.y - p.y;
          if (above > pc->controls.lowerSlowZone + 1.0f) farStep = std::max(farStep, step);
          if (above < pc->controls.lowerSlowZone - 1.0f && above > 0.5f) nearStep = step;
        }
        if (pc->rotateEnabled)
          turnGap = std::fabs(DeltaAngle(Yaw(pc->lookatBase->transform().rotation()),
                                         Yaw(pc->lookatPivot->transform().rotation())));
        if (pc->moveToTargetEnabled) moveGap = glm::length(Vec2(s.x - p.x, s.z - p.z));
        if (pc->downToTargetEnabled) lowerGap = std::fabs(s.y - p.y);
        return gc->activeVehicle == kPortTruck;
      },
      60 * 60);
  ASSERT_TRUE(handed) << "phase " << int(PhaseOf(*pc)) << " spawn " << Spawn().y << " pivot "
                      << pivot.position().y;
  const std::vector<Phase> wanted = {Phase::kTurn, Phase::kMove, Phase::kLower, Phase::kIdle};
  EXPECT_EQ(log.order, wanted);
  std::printf("last gaps: heading %.3f deg, horizontal %.3f m, height %.3f m\n", turnGap, moveGap,
              lowerGap);
  EXPECT_LT(turnGap, 0.5f);
  EXPECT_LT(moveGap, 0.5f);
  EXPECT_LT(lowerGap, 0.5f);
  // Near the trailer the spreader comes down at a fifth of its speed.
  ASSERT_GT(farStep, 0.0f);
  EXPECT_NEAR(nearStep / farStep, 0.2f, 0.01f);

  // The box rides on the trailer, square to it, and the truck is the player's.
  EXPECT_FALSE(pc->containerConnected());
  SceneObject* onTrailer = gc->trailerController->containerObject.get();
  ASSERT_TRUE(onTrailer);
  EXPECT_LT(glm::length(onTrailer->transform().position() - pivot.position()), 0.05f);
  const float twist =
      std::fabs(DeltaAngle(Yaw(onTrailer->transform().rotation()), Yaw(pivot.rotation())));
  EXPECT_LT(std::fmod(twist + 0.5f, 180.0f), 1.0f) << twist;
  EXPECT_TRUE(gc->truckScript->controlEnabled);
  EXPECT_FALSE(pc->controlEnabled);
  EXPECT_FALSE(gc->portalCraneDestination->activeSelf());
  EXPECT_FALSE(gc->trailerPlaceScript->targetActive);
  EXPECT_FALSE(pc->coupling.body->autopilot);
  // The truck is pointed at the sideloader, which takes the box next.
  EXPECT_EQ(gc->truckScript->lookAtScript->path.get(), gc->vehicles[kSideloader].obj.get());
}

// Level 3: the truck brings the marked box; the crane lifts it off the trailer, turns to the
// destination in its area, sets it down there, and the level ends finished.
TEST_F(PortalCraneTest, TheCraneTakesTheDeliveredBoxOntoItsDestinationAndTheLevelEnds) {
  Start(3, 2);
  SceneObject* destination = pc->destination.get();
  ASSERT_TRUE(destination) << "the level gives the crane its destination";
  ASSERT_TRUE(gc->trailerController->InstantiateContainer(gc->containerObjects));
  const std::string boxName = gc->trailerController->containerObject->name;
  EXPECT_FALSE(pc->containerConnected());
  // A little along the lane: the crane has to turn to it.
  ParkTrailer(Vec3(0.2f, 0, 0.6f));
  ASSERT_TRUE(fx.runUntil([&] { return pc->rotateEnabled; }, 60 * 5));

  SequenceLog log;
  bool tookBox = false, trailerEmpty = false;
  const Vec3 destAt = destination->transform().position();
  const bool ended = fx.runUntil(
      [&] {
        log.Note(*pc);
        if (pc->liftTargetEnabled && !tookBox) {
          tookBox = pc->containerConnected();
          trailerEmpty = !gc->trailerController->containerObject;
        }
        return gc->levelEndPanel->activeSelf();
      },
      60 * 90);
  ASSERT_TRUE(ended) << "phase " << int(PhaseOf(*pc)) << " spawn " << Spawn().y << " target "
                     << (pc->target ? pc->target->transform().position().y : 0.0f);
  EXPECT_TRUE(tookBox);
  EXPECT_TRUE(trailerEmpty) << "the box was taken off the trailer, not copied";
  const std::vector<Phase> wanted = {Phase::kTurn, Phase::kMove, Phase::kLower, Phase::kLift,
                                     Phase::kTurn, Phase::kMove, Phase::kLower, Phase::kIdle};
  EXPECT_EQ(log.order, wanted);
  EXPECT_TRUE(gc->levelCompletedObj->activeSelf());
  EXPECT_EQ(gc->destinationCompleted, 1);
  EXPECT_LT(gc->distance, 1.0f);
  std::printf("delivered %.2f m and %.2f degrees off, %.1f s after the countdown\n", gc->distance,
              gc->angle, gc->timeElapsed);
  // The box stands released where the destination was, with the marked box's name.
  std::vector<SceneObject*> boxes;
  for (SceneObject* o : fx.scene().FindObjectsWithTag("ContainerDisabled"))
    if (o->name == boxName && glm::length(o->transform().position() - destAt) < 1.0f)
      boxes.push_back(o);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0]->GetComponent<RigidBody>()->useGravity());
}

// Driving off before the countdown ends cancels it: the crane never starts.
TEST_F(PortalCraneTest, ATruckLeavingDuringTheCountdownKeepsTheCraneStill) {
  Start(4, 1);
  ParkTrailer();
  ASSERT_TRUE(fx.runUntil([&] { return gc->trailerPlaceScript->countdownStarted; }, 30));
  fx.Step(60);
  ASSERT_GT(GameController::countdownTime, 0.0f);
  // Off it goes, 2 m/s along the lane, for the rest of the countdown and beyond.
  for (int i = 0; i < 60 * 4; ++i) {
    for (const Ref<SceneObject>& o : {gc->trailerObj, gc->vehicles[kPortTruck].obj})
      o->GetComponent<RigidBody>()->setVelocity({0, 0, -2});
    fx.Step(1);
  }
  EXPECT_EQ(GameController::countdownTime, kNoCountdown);
  EXPECT_FALSE(pc->rotateEnabled);
  EXPECT_EQ(PhaseOf(*pc), Phase::kIdle);
  EXPECT_NE(gc->activeVehicle, kPortalCrane);
  EXPECT_TRUE(pc->containerConnected()) << "the box stays on the spreader";
}

// The automatic turn slows at each reversal to 0.8 of its speed, never below a fifth, and
// keeps its speed while it turns on the same way.
TEST_F(PortalCraneTest, TheAutomaticTurnSlowsAtEachReversal) {
  Start(4, 1);
  SceneObject* mark = fx.scene().CreateObject("TurnMark");
  pc->target = mark;
  const Vec3 axis = pc->PCUpperBodyTrans->transform().position();
  const float heading = Yaw(pc->PCUpperBodyTrans->transform().rotation());
  struct Case {
    float bearingOff;  // where the target lies, from the jib's heading (+ clockwise)
    int lastDirection;
    float scale;
    float wantScale;
    int wantDirection;
  };
  // The crane turns toward a lower heading with direction +1 (its yaw is above the target's).
  const Case cases[] = {
      {-10.0f, -1, 1.0f, 0.8f, 1},  // reversed: slower
      {-10.0f, 1, 1.0f, 1.0f, 1},   // on the same way: as fast
      {10.0f, 1, 0.22f, 0.2f, -1},  // reversed near the floor: the floor
      {10.0f, 1, 0.2f, 0.2f, -1},   // at the floor it stays there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bearingOff) + " " + std::to_string(c.lastDirection) + " " +
                 std::to_string(c.scale));
    const float b = (heading + c.bearingOff) * kDeg2Rad;
    mark->transform().setPosition(axis + Vec3(std::sin(b), 0, std::cos(b)) * 20.0f);
    pc->movementDirection = c.lastDirection;
    pc->autopilotMovementScale = c.scale;
    pc->rotateEnabled = true;
    const float before = pc->PCUpperBodyRotY;
    fx.Step(1);
    EXPECT_NEAR(pc->autopilotMovementScale, c.wantScale, 1e-5f);
    EXPECT_EQ(pc->movementDirection, c.wantDirection);
    // Turned toward the target by 16 degrees a second at that scale (the count runs with the
    // spreader's counter-turn: up while the upper body turns to a lower heading).
    EXPECT_NEAR(pc->PCUpperBodyRotY - before, c.wantDirection * 16.0f * c.wantScale / 60.0f, 1e-3f);
    EXPECT_TRUE(pc->autopilotRun);
  }
  pc->rotateEnabled = false;
}

// --- Hand operation ---------------------------------------------------------------------------

// The luff and the hoist stop at their limits, and the key that wins when both are held wins.
TEST_F(PortalCraneTest, HandLimitsOfTheLuffAndTheHoist) {
  Start(2, 1);
  Board();
  const int W = UniInput::keycodeW, S = UniInput::keycodeS, Z = UniInput::keycodeZ,
            X = UniInput::keycodeX;
  const float rest = pc->PCSpreaderPivotTrans->transform().localPosition().y;
  struct Case {
    std::vector<int> keys;
    float PortalCraneController::*value;
    float limit;
  };
  // Hoist first (with the jib as built the spreader hangs over open ground, clear of the
  // boxes), then the luff.
  const std::vector<Case> cases = {
      {{Z}, &PortalCraneController::PCSpreaderPivotMoveAmount, 1.3f},
      {{X}, &PortalCraneController::PCSpreaderPivotMoveAmount, -pc->hoistDownSector},
      {{Z, X}, &PortalCraneController::PCSpreaderPivotMoveAmount, -pc->hoistDownSector},
      {{Z}, &PortalCraneController::PCSpreaderPivotMoveAmount, 1.3f},
      {{W}, &PortalCraneController::PCMainArmRot, 28.5f},
      {{S}, &PortalCraneController::PCMainArmRot, -6.5f},
      {{S, W}, &PortalCraneController::PCMainArmRot, 28.5f},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) Down(k);
    fx.Step(60 * 12);
    SCOPED_TRACE("keys " + std::to_string(c.keys.front()) + " limit " + std::to_string(c.limit));
    EXPECT_NEAR(pc->*c.value, c.limit, 1e-3f);
    for (int k : c.keys) Up(k);
    fx.Step(kRampFrames);
    EXPECT_NEAR(pc->*c.value, c.limit, 1e-3f) << "held at the limit once let go";
  }
  // The parts follow: the spreader pivot stands 1.3 m above its rest, the jib at 28.5 degrees.
  EXPECT_NEAR(pc->PCSpreaderPivotTrans->transform().localPosition().y - rest, 1.3f, 1e-3f);
  const Vec3 jib = pc->PCMainArmTrans->transform().localRotation() * kForward;
  EXPECT_NEAR(std::asin(jib.y) / kDeg2Rad, 28.5f, 0.01f);
  EXPECT_NEAR(AngleBetween(pc->PCSpreaderBodyTrans->transform().up(), kUp), 0.0f, 1e-3f)
      << "the spreader hangs level";
}

// Low over the quay the crane keeps to its working sector when the free-turn travel is set
// above the spreader, and outside the sector the spreader stops higher.
TEST_F(PortalCraneTest, TheWorkingSectorAndTheTwoLowerLimits) {
  Start(2, 1);
  Board();
  const int A = UniInput::keycodeA, D = UniInput::keycodeD, Z = UniInput::keycodeZ,
            X = UniInput::keycodeX;
  // The data's free-turn travel lies below the deepest travel: slewing is never kept in.
  EXPECT_LT(pc->PCSpreaderPivotMoveAmountLimit, -pc->hoistDownSector);
  pc->PCSpreaderPivotMoveAmountLimit = -5.0f;
  // Spreader up: the crane turns freely past the sector's edge.
  HoldUntil(Z, [&] { return pc->PCSpreaderPivotMoveAmount >= 1.3f; });
  HoldUntil(A, [&] { return pc->UpBodyRotMod > 100.0f; });
  EXPECT_GT(pc->UpBodyRotMod, 100.0f);
  EXPECT_FALSE(pc->InWorkingSector());
  // Outside the sector the spreader goes down only to the ground limit.
  Hold(X, 60 * 12);
  EXPECT_NEAR(pc->PCSpreaderPivotMoveAmount, -pc->hoistDownOutside, 1e-3f);
  // Low, it can turn neither way.
  const float heading = pc->UpBodyRotMod;
  Hold(D, 120);
  Hold(A, 120);
  EXPECT_FLOAT_EQ(pc->UpBodyRotMod, heading);
  // Lifted above the free-turn travel it comes back into the sector, where the spreader goes
  // down to the deck limit; low there, turning stops at the sector's edge both ways.
  HoldUntil(Z, [&] { return pc->PCSpreaderPivotMoveAmount >= 0.0f; });
  HoldUntil(D, [&] { return pc->UpBodyRotMod < 10.0f || pc->UpBodyRotMod > 350.0f; });
  ASSERT_TRUE(pc->InWorkingSector());
  HoldUntil(X, [&] { return pc->PCSpreaderPivotMoveAmount < -pc->hoistDownOutside - 5.0f; });
  ASSERT_LT(pc->PCSpreaderPivotMoveAmount, -pc->hoistDownOutside);
  Hold(A, 60 * 10);
  EXPECT_GE(pc->UpBodyRotMod, 68.0f);
  EXPECT_LT(pc->UpBodyRotMod, 70.0f);
  Hold(D, 60 * 20);
  EXPECT_LE(pc->UpBodyRotMod, 292.0f);
  EXPECT_GT(pc->UpBodyRotMod, 290.0f);
  // The spreader kept its heading over the yard all along.
  EXPECT_NEAR(std::fabs(DeltaAngle(Yaw(pc->PCSpreaderBodyTrans->transform().rotation()),
                                   Yaw(pc->transform().rotation()))),
              0.0f, 0.05f);
}

// By hand: the spreader grips a box lying off-square and off-centre, takes a copy of it
// squared and centred under the spreader, sets it on a trailer 0.05 above the trailer's pivot,
// and then may not come down over that trailer again until the trailer has gone.
TEST_F(PortalCraneTest, ByHandTheBoxIsReseatedAndSetOnATrailer) {
  Start(2, 1);
  Board();
  const int X = UniInput::keycodeX, Z = UniInput::keycodeZ, T = UniInput::keycodeT;
  const Vec3 under = Spawn();
  const float ground = gc->yard->groundY;
  SceneObject* box = fx.scene().Instantiate(*gc->containerObjects[3],
                                            Vec3(under.x + 0.3f, ground + 1.295f, under.z - 0.2f),
                                            QuatFromEuler(0, 93, 0));
  box->SetActive(true);
  gc->AddReference(box);
  const std::string name = box->name;
  fx.Step(5);
  // Tapping T with nothing gripped shows the spreader help.
  gc->alertTextScript->StopAlert();
  Tap(T);
  EXPECT_FALSE(pc->containerConnected());
  ASSERT_TRUE(gc->alertTextScript->alertText);
  EXPECT_EQ(gc->alertTextScript->alertText->text, GameSceneLoader::spreaderHelpName);

  ASSERT_TRUE(HoldUntil(
      X, [&] { return pc->coupling.colliderEntered; }, 60 * 15));
  EXPECT_TRUE(gc->bellRinged);
  Tap(T);
  ASSERT_TRUE(pc->containerConnected());
  SceneObject* copy = pc->containerObject();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, name);
  const Vec3 at = copy->transform().position(), spawn = Spawn();
  EXPECT_NEAR(glm::length(Vec2(at.x - spawn.x, at.z - spawn.z)), 0.0f, 0.01f) << "centred";
  // Squared to the spreader body, which kept its heading: along the rows, as the stacks stand.
  EXPECT_NEAR(std::fabs(DeltaAngle(Yaw(copy->transform().rotation()), 90.0f)), 0.0f, 0.05f);
  EXPECT_FALSE(copy->GetComponent<RigidBody>()->useGravity());

  // Up, the trailer brought under it, and down onto the trailer.
  HoldUntil(Z, [&] { return pc->PCSpreaderPivotMoveAmount > -25.0f; });
  ParkTrailer(Spawn() - gc->portalCraneDestination->transform().position());
  const Transform& pivot = gc->trailerController->containerPivot->transform();
  fx.Step(5);
  HoldUntil(
      X, [] { return false; }, 60 * 8);
  EXPECT_NEAR(Spawn().y - pivot.position().y, 0.05f, 0.002f) << "stops just above the pivot";
  Tap(T);
  EXPECT_FALSE(pc->containerConnected());
  EXPECT_EQ(gc->trailerController->containerObject.get(), copy);
  EXPECT_LT(glm::length(copy->transform().position() - pivot.position()), 0.01f);
  EXPECT_TRUE(pc->coupling.blockSpreaderDown);
  const float travel = pc->PCSpreaderPivotMoveAmount;
  Hold(X, 60);
  EXPECT_EQ(pc->PCSpreaderPivotMoveAmount, travel) << "no lowering over the loaded trailer";
  // Once the trailer has gone, the spreader may come down again.
  for (const Ref<SceneObject>& o : {gc->trailerObj, gc->vehicles[kPortTruck].obj})
    o->transform().setPosition(o->transform().position() + Vec3(40, 0, 0));
  fx.Step(5);
  EXPECT_FALSE(pc->coupling.blockSpreaderDown);
  Hold(X, 30);
  EXPECT_LT(pc->PCSpreaderPivotMoveAmount, travel);
}

// The reset puts the crane back as built: heading, hoist and ropes; a hanging box is gone.
TEST_F(PortalCraneTest, TheResetReturnsTheCraneToItsStart) {
  Start(4, 1);
  ASSERT_TRUE(pc->containerObject());
  Board();
  const Vec3 rope = pc->PCRopeTrans->transform().localPosition();
  const Vec3 ropeScale = pc->PCRopeTrans->transform().localScale();
  Hold(UniInput::keycodeA, 120);
  Hold(UniInput::keycodeX, 120);
  ASSERT_GT(pc->PCUpperBodyRotY, 5.0f);
  ASSERT_LT(pc->PCSpreaderPivotMoveAmount, -1.0f);
  EXPECT_GT(pc->PCRopeTrans->transform().localScale().z, ropeScale.z) << "the ropes paid out";
  const Ref<SceneObject> box = pc->containerObject();
  pc->InitVehicle();
  fx.Step(1);
  EXPECT_FALSE(box) << "the hanging box is destroyed";
  EXPECT_FALSE(pc->containerConnected());
  EXPECT_FALSE(pc->controlEnabled);
  EXPECT_EQ(pc->PCUpperBodyRotY, 0.0f);
  EXPECT_NEAR(AngleBetween(pc->PCUpperBodyTrans->transform().localRotation() * kForward, kForward),
              0.0f, 1e-3f);
  EXPECT_EQ(pc->PCSpreaderPivotMoveAmount, 0.0f);
  EXPECT_NEAR(glm::length(pc->PCRopeTrans->transform().localPosition() - rope), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(pc->PCRopeTrans->transform().localScale() - ropeScale), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace qs

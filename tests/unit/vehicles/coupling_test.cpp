// The spreader coupling on real parts: spreaders from the model kit, boxes from the level's
// templates, a trailer from its model on a dynamic body, the ground, and a level controller that
// only listens (it never starts, so it builds no level). What is tested: the grip test at the
// edges of the corner triggers, the body trigger's counting, re-seating, carrying on a machine
// that drives, releasing to fall or onto a trailer, and the approach limiter's stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_tuning.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/levels/container_templates.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/spreader_coupling.h"
#include "unit/physics/physics_fixture.h"

namespace qs {
namespace {

constexpr float kHalf = BoxMeasures::kHalfHeight;
constexpr float kBoxHeight = 2.0f * kHalf;
const char* const kHelp = "Lower the spreader onto a box first";

// One spreader with its coupling, on a parent (a machine) or standing free.
struct Rig {
  MachineModel model;
  SpreaderCoupling c;
  SceneObject* spreader = nullptr;
  void Place(const Vec3& pos, float yaw) {
    spreader->transform().setPositionAndRotation(pos, QuatFromEuler(0, yaw, 0));
  }
};

struct CouplingScene : test::PhysicsScene {
  GameController* gc = nullptr;
  UiImage* lamp = nullptr;
  UiText* alert = nullptr;
  LevelTemplates templates;

  CouplingScene() {
    SceneObject* root = scene.CreateObject("GameController");
    gc = root->AddComponent<GameController>();
    gc->setEnabled(false);  // listens only: a started controller would build a level
    SceneObject* l = scene.CreateObject("AttachLamp");
    lamp = l->AddComponent<UiImage>();
    lamp->color = {0.5f, 0.5f, 0.2f, 0.9f};
    gc->attachButton = l->AddComponent<AttachButtonColorChanger>();
    SceneObject* a = scene.CreateObject("Alert");
    alert = a->AddComponent<UiText>();
    gc->alertTextScript = a->AddComponent<AlertVisibilityChanger>();
    templates = BuildLevelTemplates(scene, gc);
    GameSceneLoader::spreaderHelpName = kHelp;
    Ground(0.0f);
  }

  // A box from the templates standing at (x, z) on `base` (its bottom's height), as the stack
  // builder makes them; a marked one carries its arrow.
  SceneObject* Box(float x, float z, float yaw, float base = 0.0f, bool marked = false) {
    const Vec3 at(x, base + kHalf, z);
    const auto& t = templates.containers[marked ? kPlainTemplates : 0];
    SceneObject* o = scene.Instantiate(*t, at, QuatFromEuler(0, yaw, 0));
    o->SetActive(true);
    if (marked) {
      SceneObject* arrow = scene.Instantiate(*templates.arrowGreen, at + Vec3(0, kArrowRise, 0),
                                             QuatFromEuler(0, yaw, 0));
      arrow->SetActive(true);
      arrow->transform().setParent(&o->transform(), true);
    }
    return gc->AddReference(o);
  }

  // A spreader as the model kit builds it for a machine (its object turned by `rotYaw` against
  // its parent, its frame turned back by `frameYaw`), wired as a machine's controller wires it.
  Rig MakeRig(GripVariant v, SceneObject* parent = nullptr, const Vec3& local = Vec3(0, 20, 0),
              float rotYaw = 0.0f, float frameYaw = 0.0f) {
    Rig r;
    r.model.root = parent;
    modelkit::Kit k(scene, r.model);
    r.spreader = k.Spreader(parent, local, QuatFromEuler(0, rotYaw, 0), SpreaderDims{},
                            k.Paint({0.9f, 0.7f, 0.1f}), false, "Spreader", frameYaw)
                     .spreader;
    r.c = CouplingFromModel(r.model, v);
    return r;
  }

  // Lowers the spreader by `rate` a step, scaled by the approach limiter, until it stops;
  // returns the steps it took, or -1.
  int LowerUntilStopped(Rig& r, float rate, int maxSteps = 2000) {
    for (int i = 0; i < maxSteps; ++i) {
      const float f = r.c.ApproachFactor();
      if (f <= 0.0f) return i;
      Transform& t = r.spreader->transform();
      t.setLocalPosition(t.localPosition() - Vec3(0, rate * f, 0));
      Steps(1);
    }
    return -1;
  }

  // The level controller's reference list holds o.
  bool Registered(const SceneObject* o) const {
    for (const auto& r : gc->objectRefList)
      if (r.get() == o) return true;
    return false;
  }
};

bool IsGreen(const UiImage& i) {
  return i.color.x == 0.0f && i.color.y == 1.0f;
}

// --- Grip test ---------------------------------------------------------------------------

// The corner triggers reach 0.15 m either side of their centres; these spreader poses put
// exactly the listed corners over a box's roof (a box is 2.44 wide, its triggers stand 2.26
// apart): a quarter turn of 3 degrees swings two diagonal corners off the sides.
TEST(CouplingGripTest, EachVariantHoldsOnlyWithItsCorners) {
  struct Case {
    const char* name;
    float dx, dz, yaw;
    bool fl, fr, rl, rr;
  };
  const Case cases[] = {
      {"square over the box", 0, 0, 0, true, true, true, true},
      {"turned +3: FL and RR", 0, 0, 3, true, false, false, true},
      {"turned -3: FR and RL", 0, 0, -3, false, true, true, false},
      {"turned +3, off to the left: three corners", -0.2f, 0, 3, true, true, false, true},
      {"front pair past the box's end", 0, 0.4f, 0, false, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CouplingScene s;
    SceneObject* box = s.Box(0, 0, 90, 0.0f, true);
    Rig inPlace = s.MakeRig(GripVariant::kAllCorners);
    // Under the same triggers, a re-seating machine's view of them.
    SpreaderCoupling reseat = CouplingFromModel(inPlace.model, GripVariant::kDiagonalPair);
    inPlace.Place({k.dx, kBoxHeight, k.dz}, k.yaw);
    s.Steps(2);
    EXPECT_EQ(inPlace.c.fl->colliderInContainer, k.fl);
    EXPECT_EQ(inPlace.c.fr->colliderInContainer, k.fr);
    EXPECT_EQ(inPlace.c.rl->colliderInContainer, k.rl);
    EXPECT_EQ(inPlace.c.rr->colliderInContainer, k.rr);
    const bool all = k.fl && k.fr && k.rl && k.rr;
    const bool diagonal = (k.fl && k.rr) || (k.fr && k.rl);
    EXPECT_EQ(inPlace.c.GripHolds(), all);
    EXPECT_EQ(reseat.GripHolds(), diagonal);

    // Grip in place: attaches only on all four; otherwise nothing changes and help shows.
    const bool attached = inPlace.c.Attach(s.gc, s.scene);
    EXPECT_EQ(attached, all);
    auto* joint = box->GetComponent<ConfigurableJoint>();
    auto* body = box->GetComponent<RigidBody>();
    if (!attached) {
      EXPECT_EQ(joint->yMotion, JointMotion::Free);
      EXPECT_EQ(joint->connectedBody.get(), nullptr);
      EXPECT_TRUE(body->useGravity());
      EXPECT_FALSE(inPlace.c.fl->disabled);
      SpreaderCoupling::ShowHelp(s.gc);
      EXPECT_EQ(s.alert->text, kHelp);
      EXPECT_EQ(s.gc->alertTextScript->time, coupling::kHelpSeconds);
      // A re-seating machine reports a passing test once, then attaches on it.
      reseat.UpdateGrip(s.gc, nullptr, nullptr);
      EXPECT_EQ(reseat.colliderEntered, diagonal);
      EXPECT_EQ(s.gc->bellRinged, diagonal);
      EXPECT_EQ(reseat.Attach(s.gc, s.scene), diagonal);
    } else {
      EXPECT_EQ(joint->yMotion, JointMotion::Locked);
      EXPECT_EQ(joint->connectedBody.get(), inPlace.c.spreaderRigidbody.get());
      EXPECT_FALSE(body->useGravity());
      EXPECT_FALSE(body->isKinematic());
      EXPECT_EQ(inPlace.c.CarriedContainer(), box);
      EXPECT_TRUE(inPlace.c.body->triggerLock);
      for (auto* c :
           {inPlace.c.fl.get(), inPlace.c.fr.get(), inPlace.c.rl.get(), inPlace.c.rr.get()})
        EXPECT_TRUE(c->disabled);
      EXPECT_FALSE(
          box->GetComponentInChildren<MoveAndRotateArrow>(true)->gameObject().activeSelf());
      EXPECT_TRUE(IsGreen(*s.lamp));
    }
  }
}

// The grip's report: once as it starts to pass (with the machine stopped where it stands), once
// as it stops, and again on a new grip.
TEST(CouplingGripTest, ReportsTheStartAndTheEndOfAGripOnce) {
  CouplingScene s;
  s.Box(0, 0, 90);
  Rig r = s.MakeRig(GripVariant::kAllCorners);
  SceneObject* machine = s.scene.CreateObject("Machine");
  machine->transform().setPosition({30, 2, 0});
  auto* mb = machine->AddComponent<RigidBody>(1000.0f);
  machine->AddComponent<BoxCollider>(Vec3(1.0f));
  mb->setUseGravity(false);
  s.Steps(1);
  mb->setVelocity({2, 0, 1});
  r.Place({0, kBoxHeight, 0}, 0);
  s.Steps(1);
  r.c.UpdateGrip(s.gc, machine, mb);
  EXPECT_TRUE(r.c.colliderEntered);
  EXPECT_TRUE(s.gc->bellRinged);
  EXPECT_LT(glm::length(mb->velocity()), 1e-30f);
  s.gc->bellRinged = false;  // only a new grip may ring again
  r.c.UpdateGrip(s.gc, machine, mb);
  EXPECT_FALSE(s.gc->bellRinged);
  r.Place({0, kBoxHeight + 1.0f, 0}, 0);
  s.Steps(1);
  s.gc->bellRinged = true;
  r.c.UpdateGrip(s.gc, machine, mb);
  EXPECT_FALSE(r.c.colliderEntered);
  EXPECT_FALSE(s.gc->bellRinged);
}

// --- Body trigger ------------------------------------------------------------------------

TEST(CouplingBodyTriggerTest, CountsWhatItIsOverInTheOrderOfItsTests) {
  CouplingScene s;
  auto tagged = [&](const char* name, const char* tag) {
    SceneObject* o = s.scene.CreateObject(name);
    o->tag = tag;
    o->transform().setPosition({100, 0, 100});  // far from the trigger, never stepped anyway
    return o->AddComponent<BoxCollider>(Vec3(1.0f), Vec3(0.0f), true);
  };
  Collider* a = tagged("BoxA", "Container");
  Collider* b = tagged("BoxB", "Container");
  Collider* trailer = tagged("Trailer", "Trailer");
  auto* trailerBody = trailer->gameObject().AddComponent<RigidBody>(5000.0f);
  s.scene.CreateObject("ContainerPivot", &trailer->transform());
  Collider* dest = tagged("Destination", "ContainerDestination");
  auto* t = s.scene.CreateObject("SpreaderBody")->AddComponent<SprTrailerTrigger>();
  s.Steps(1);  // the trailer's collider joins its body

  enum Op { kEnter, kExit, kLock, kAutopilot, kReset };
  struct Row {
    Op op;
    Collider* who;
    bool inTrailer, destination, target;
    int colliders, containers;
    const char* pivot;  // name of containerPivotTrans, "" for none
  };
  const Row rows[] = {
      {kEnter, a, false, true, true, 1, 1, "BoxA"},
      {kEnter, b, false, true, true, 2, 2, "BoxB"},
      // Leaving one of two keeps the target; leaving the last clears it.
      {kExit, a, false, true, true, 1, 1, "BoxB"},
      {kExit, b, false, false, false, 0, 0, ""},
      {kEnter, trailer, true, false, false, 1, 0, "ContainerPivot"},
      {kEnter, dest, true, true, false, 2, 0, "Destination"},
      {kExit, dest, true, false, false, 1, 0, "Destination"},
      // Carrying: boxes do not count.
      {kLock, nullptr, true, false, false, 1, 0, "Destination"},
      {kEnter, a, true, false, false, 1, 0, "Destination"},
      {kExit, a, true, false, false, 1, 0, "Destination"},
      {kLock, nullptr, true, false, false, 1, 0, "Destination"},
      // The portal crane's own sequence: destinations and boxes pass unseen.
      {kAutopilot, nullptr, true, false, false, 1, 0, "Destination"},
      {kEnter, dest, true, false, false, 1, 0, "Destination"},
      {kEnter, a, true, false, false, 1, 0, "Destination"},
      {kAutopilot, nullptr, true, false, false, 1, 0, "Destination"},
      {kEnter, a, true, true, true, 2, 1, "BoxA"},
      // Reset keeps the trailer.
      {kReset, nullptr, true, false, false, 0, 0, ""},
      {kEnter, b, true, true, true, 1, 1, "BoxB"},
      {kExit, trailer, false, false, false, 0, 1, ""},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + std::to_string(i++));
    switch (r.op) {
      case kEnter:
        t->OnTriggerEnter(*r.who);
        break;
      case kExit:
        t->OnTriggerExit(*r.who);
        break;
      case kLock:
        t->triggerLock = !t->triggerLock;
        break;
      case kAutopilot:
        t->autopilot = !t->autopilot;
        break;
      case kReset:
        t->Reset();
        break;
    }
    EXPECT_EQ(t->colliderInTrailer, r.inTrailer);
    EXPECT_EQ(t->inContainerDestination, r.destination);
    EXPECT_EQ(t->inContainerTarget, r.target);
    EXPECT_EQ(t->colliderCount, r.colliders);
    EXPECT_EQ(t->containerCount, r.containers);
    EXPECT_EQ(t->containerPivotTrans ? t->containerPivotTrans->name : "", r.pivot);
    EXPECT_EQ(t->trailerRigidbody.get(), r.inTrailer ? trailerBody : nullptr);
  }
}

// --- Re-seating ----------------------------------------------------------------------------

// Whatever the box's offset and angle under the spreader, the copy hangs centred under it and
// square to its frame (a box's length along the frame's z), at the box's height; the original
// goes, the copy is the level's and the corners', and it hangs where it was made.
TEST(CouplingReseatTest, SquaresAndCentresTheBoxUnderTheSpreader) {
  struct Case {
    const char* name;
    float rotYaw, frameYaw;  // the spreader's build, as in the machines' models
    float boxYaw, dx, dz;    // the box under it
  };
  const Case cases[] = {
      {"frame turned back (RTG crane)", 90, -90, 91.5f, 0.1f, -0.15f},
      {"frame with its object (reachstacker)", 90, 0, 181.5f, -0.15f, 0.1f},
      {"end for end, the other way off", 0, 0, 268.5f, 0.1f, 0.15f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CouplingScene s;
    SceneObject* box = s.Box(k.dx, k.dz, k.boxYaw, 0.0f, true);
    Rig r = s.MakeRig(GripVariant::kDiagonalPair, nullptr, Vec3(0, 20, 0), k.rotYaw, k.frameYaw);
    EXPECT_EQ(r.c.reseatYawOffset, k.frameYaw);
    r.Place({0, kBoxHeight, 0}, k.rotYaw);
    s.Steps(2);
    ASSERT_TRUE(r.c.GripHolds());
    r.c.UpdateGrip(s.gc, nullptr, nullptr);
    const Ref<SceneObject> original = box;
    ASSERT_TRUE(r.c.Attach(s.gc, s.scene));
    s.scene.FlushDestroyed();  // as at the end of the frame the attach key was pressed in
    SceneObject* copy = r.c.CarriedContainer();
    const Ref<SceneObject> copyRef = copy;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, box);
    const Transform& ct = copy->transform();
    const Transform& pivot = r.c.spawnPivot->transform();
    EXPECT_NEAR(ct.position().x, pivot.position().x, 1e-4f);
    EXPECT_NEAR(ct.position().z, pivot.position().z, 1e-4f);
    EXPECT_NEAR(ct.position().y, kHalf, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(ct.right(), pivot.forward())), 1.0f, 1e-5f);
    EXPECT_NEAR(AngleBetween(ct.up(), kUp), 0.0f, 1e-3f);
    EXPECT_EQ(r.c.containerObject.get(), copy);
    EXPECT_TRUE(s.Registered(copy));
    for (auto* c : {r.c.fl.get(), r.c.fr.get(), r.c.rl.get(), r.c.rr.get()}) {
      EXPECT_EQ(c->containerRigidbody.get(), copy->GetComponent<RigidBody>());
      EXPECT_EQ(c->containerParentJoint.get(), copy->GetComponent<ConfigurableJoint>());
    }
    EXPECT_FALSE(copy->GetComponentInChildren<MoveAndRotateArrow>(true)->gameObject().activeSelf());
    const Vec3 made = ct.position();
    s.Steps(30);
    EXPECT_FALSE(original);
    EXPECT_LT(glm::length(ct.position() - made), 1e-3f) << "the copy did not hang where made";
    // It hangs from the spreader: up 2 m with it.
    r.Place({0, kBoxHeight + 2.0f, 0}, k.rotYaw);
    s.Steps(1);
    EXPECT_LT(glm::length(ct.position() - made - Vec3(0, 2, 0)), 1e-3f);
    // A reset takes the copy away and frees the coupling.
    r.c.Reset(&s.scene);
    s.Steps(1);
    EXPECT_FALSE(copyRef);
    EXPECT_FALSE(r.c.containerConnected);
    EXPECT_FALSE(r.c.fl->disabled);
    EXPECT_EQ(r.c.CarriedContainer(), nullptr);
  }
}

// --- Carrying and releasing ----------------------------------------------------------------

// A straddle-like machine on four wheels: two sills the box passes between, the spreader a
// kinematic child hung from the root.
struct Straddle {
  SceneObject* root;
  RigidBody* body;
  WheelCollider* wheels[4];
  void Drive(float motor, float brake) {
    for (WheelCollider* w : wheels) {
      w->motorTorque = motor;
      w->brakeTorque = brake;
    }
  }
};

Straddle MakeStraddle(CouplingScene& s, const Vec3& at) {
  const auto& p = wheel_tuning::Preset("straddle carrier");
  Straddle m;
  m.root = s.scene.CreateObject("Straddle");
  m.root->transform().setPosition(at);
  m.body = m.root->AddComponent<RigidBody>(p.vehicleMass);
  for (float sx : {-2.4f, 2.4f}) {
    SceneObject* sill = s.scene.CreateObject("Sill", &m.root->transform());
    sill->transform().setLocalPosition({sx, 0.5f, 0});
    sill->AddComponent<BoxCollider>(Vec3(0.6f, 1.0f, 10.0f));
  }
  m.body->setCenterOfMass({0, 0.5f, 0});
  const Vec3 mounts[4] = {
      {-2.4f, -0.4f, 4.5f}, {2.4f, -0.4f, 4.5f}, {-2.4f, -0.4f, -4.5f}, {2.4f, -0.4f, -4.5f}};
  for (int i = 0; i < 4; ++i) {
    SceneObject* w = s.scene.CreateObject("Wheel", &m.root->transform());
    w->transform().setLocalPosition(mounts[i]);
    m.wheels[i] = w->AddComponent<WheelCollider>();
    wheel_tuning::Apply(p, *m.wheels[i]);
  }
  return m;
}

// Lowered onto a box with the straddle carrier's clearance, gripped, lifted, carried while the
// machine drives and brakes, moved along and lowered over a second box and released: the box
// never leaves its place on the spreader, then falls straight down onto the second box and stays
// where it lands, however hard it is pushed.
TEST(CouplingCarryTest, CarriedRigidlyThenDropsStraightAndStays) {
  CouplingScene s;
  const float rest = test::PhysicsScene::VehicleRestHeight("straddle carrier");
  Straddle m = MakeStraddle(s, {0, rest, 0});
  SceneObject* box = s.Box(0, 0, 90);
  SceneObject* other = s.Box(0, 16, 90);
  Rig r = s.MakeRig(GripVariant::kAllCorners, m.root, Vec3(0, 6, 0));
  r.c.destinationClearance = 0.05f;
  m.Drive(0, 50000);
  s.Steps(60);  // settle on the springs

  ASSERT_GT(s.LowerUntilStopped(r, 0.02f), 0);
  EXPECT_GT(r.c.containerDistance, 0.04f);
  EXPECT_LE(r.c.containerDistance, 0.05f);
  r.c.UpdateGrip(s.gc, m.root, m.body);
  ASSERT_TRUE(r.c.Attach(s.gc, s.scene));

  RigidBody* rb = box->GetComponent<RigidBody>();
  s.Steps(1);
  const Vec3 offset = r.spreader->transform().inverseTransformPoint(box->transform().position());
  float worst = 0.0f;
  auto carry = [&](int steps, const Vec3& perStep) {
    for (int i = 0; i < steps; ++i) {
      Transform& t = r.spreader->transform();
      t.setLocalPosition(t.localPosition() + perStep);
      s.Steps(1);
      const Vec3 want = t.transformPoint(offset);
      worst = std::max(worst, glm::length(box->transform().position() - want));
    }
  };
  carry(100, {0, 0.04f, 0});  // up 4 m: over the other box
  m.Drive(20000, 0);
  carry(120, Vec3(0.0f));
  const float speed = glm::length(m.body->velocity());
  m.Drive(0, 80000);
  carry(150, Vec3(0.0f));
  EXPECT_GT(speed, 1.5f) << "the machine did not get going";
  EXPECT_LT(glm::length(m.body->velocity()), 0.1f) << "the machine did not stop";
  // Along the machine, until the box is over the other one.
  const float along = other->transform().position().z - box->transform().position().z;
  carry(100, {0, 0, along / 100.0f});
  carry(20, {0, -0.02f, 0});
  EXPECT_LT(worst, 2e-3f) << "the box moved on its spreader";

  const Vec3 from = box->transform().position();
  const Quat rot = box->transform().rotation();
  ASSERT_GT(from.y - kHalf, kBoxHeight + 0.3f);
  r.c.Release(s.gc);
  EXPECT_FALSE(IsGreen(*s.lamp));
  EXPECT_EQ(r.c.CarriedContainer(), nullptr);
  EXPECT_FALSE(r.c.body->triggerLock);
  EXPECT_FALSE(r.c.fl->disabled);
  EXPECT_EQ(r.c.fl->containerRigidbody.get(), nullptr);
  for (int i = 0; i < 200; ++i) {
    s.Steps(1);
    ASSERT_NEAR(box->transform().position().x, from.x, 1e-4f) << "step " << i;
    ASSERT_NEAR(box->transform().position().z, from.z, 1e-4f) << "step " << i;
    ASSERT_LT(AngleBetween(box->transform().rotation(), rot), 0.01f);
  }
  EXPECT_NEAR(box->transform().position().y, kBoxHeight + kHalf, 0.01f) << "not on the other box";
  const Vec3 landed = box->transform().position();
  for (int i = 0; i < 30; ++i) {
    rb->AddForce({4e6f, 0, -4e6f});
    s.Steps(1);
  }
  EXPECT_NEAR(box->transform().position().x, landed.x, 1e-4f);
  EXPECT_NEAR(box->transform().position().z, landed.z, 1e-4f);
}

// A machine whose own deck is under its load (the sideloader truck sets a gripped box down on
// its deck and drives with it hanging there): the load must not push its own machine about.
TEST(CouplingCarryTest, ALoadOnItsOwnMachinesDeckDoesNotPushTheMachine) {
  CouplingScene s;
  const float rest = test::PhysicsScene::VehicleRestHeight("sideloader truck");
  const auto& p = wheel_tuning::Preset("sideloader truck");
  SceneObject* root = s.scene.CreateObject("Sideloader");
  root->transform().setPosition({0, rest, 0});
  auto* mb = root->AddComponent<RigidBody>(p.vehicleMass);
  root->AddComponent<BoxCollider>(Vec3(2.5f, 0.3f, 13.0f), Vec3(0, 0.15f, 0));  // the deck
  mb->setCenterOfMass({0, 0, 0});
  for (float sx : {-1.1f, 1.1f})
    for (float sz : {-5.0f, 5.0f}) {
      SceneObject* w = s.scene.CreateObject("Wheel", &root->transform());
      w->transform().setLocalPosition({sx, -0.4f, sz});
      auto* wc = w->AddComponent<WheelCollider>();
      wheel_tuning::Apply(p, *wc);
      wc->brakeTorque = 30000.0f;  // parked
    }
  s.Steps(100);
  const float deckTop = root->transform().position().y + 0.3f;
  SceneObject* box = s.Box(0, 0, 90, deckTop + 0.05f);
  Rig r = s.MakeRig(GripVariant::kAllCorners, root,
                    root->transform().inverseTransformPoint({0, deckTop + 0.05f + kBoxHeight, 0}));
  s.Steps(2);
  ASSERT_TRUE(r.c.GripHolds());
  r.c.UpdateGrip(s.gc, root, mb);
  ASSERT_TRUE(r.c.Attach(s.gc, s.scene));
  s.Steps(5);
  // The lift goes down to its rest, where the box meets the deck (a few centimetres into it).
  Transform& st = r.spreader->transform();
  st.setLocalPosition(st.localPosition() - Vec3(0, 0.08f, 0));
  float fastest = 0.0f;
  for (int i = 0; i < 150; ++i) {
    s.Steps(1);
    fastest = std::max(fastest, glm::length(mb->velocity()));
  }
  // (Touching, Bullet's contact pushed this machine to over 5 m/s.)
  EXPECT_LT(fastest, 0.05f) << "the machine was pushed by its own load";
  EXPECT_LT(box->transform().position().y - kHalf, deckTop) << "the load did not reach the deck";
}

// --- Onto a trailer ------------------------------------------------------------------------

struct Trailer {
  SceneObject* root;
  RigidBody* body;
  SceneObject* pivot;
  std::vector<WheelCollider*> wheels;
  void Drive(float motor, float brake) {
    for (WheelCollider* w : wheels) {
      w->motorTorque = motor;
      w->brakeTorque = brake;
    }
  }
};

// The trailer model on a dynamic body, on wheel colliders at its wheels and two more under its
// kingpin in place of the tractor. Turned to 270 its pivot has a yaw of 0.
Trailer MakeTrailer(CouplingScene& s, const Vec3& at, float yaw) {
  MachineDimensions dims;
  std::string error;
  EXPECT_TRUE(LoadMachineDimensions(AssetDir() + "/machines", &dims, &error)) << error;
  Trailer t;
  t.root = s.scene.CreateObject("trailerObj");
  t.root->transform().setPositionAndRotation(at, QuatFromEuler(0, yaw, 0));
  MachineModel m = BuildTrailerModel(s.scene, t.root, dims);
  t.body = t.root->GetComponent<RigidBody>();
  t.body->setIsKinematic(false);
  t.pivot = m.part("containerPivot");
  const auto& p = wheel_tuning::Preset("port truck");
  const float lift = p.travel * (1.0f - p.sag);  // mount above the wheel's centre at rest
  std::vector<Vec3> mounts;
  for (const ModelWheel& w : m.wheels)
    mounts.push_back(w.anchor->transform().localPosition() + Vec3(0, lift, 0));
  for (float sx : {-0.9f, 0.9f}) mounts.push_back({sx, p.radius + lift, dims.trailer.kingpinZ});
  for (const Vec3& mount : mounts) {
    SceneObject* w = s.scene.CreateObject("TrailerWheel", &t.root->transform());
    w->transform().setLocalPosition(mount);
    auto* wc = w->AddComponent<WheelCollider>();
    wheel_tuning::Apply(p, *wc);
    wc->spring *= 4.0f;  // the trailer carries a loaded box on these
    wc->damper *= 2.0f;
    t.wheels.push_back(wc);
  }
  return t;
}

// Lowered over a trailer the carried box stops just above the trailer's pivot; released, it
// takes the pivot's place with the pivot's yaw, or its reverse when turned end for end past it, and
// rides on the trailer as it pulls away and brakes.
TEST(CouplingTrailerTest, ReleasedOverATrailerTheBoxSnapsToItsPivotAndRides) {
  struct Case {
    float boxYaw, wantYaw;
  };
  for (const Case& k : {Case{200, 180}, Case{170, 0}}) {
    SCOPED_TRACE("box at " + std::to_string(k.boxYaw));
    CouplingScene s;
    // A fifth of a degree off square, so that the settling trailer's pivot stays clear of the
    // 0/360 seam the yaw rule reads across.
    Trailer t = MakeTrailer(s, {30, 0, 0}, 270.2f);
    t.Drive(0, 20000);
    SceneObject* box = s.Box(0, 0, k.boxYaw);
    Rig r = s.MakeRig(GripVariant::kAllCorners);
    r.Place({0, kBoxHeight, 0}, k.boxYaw + 90);
    s.Steps(60);
    ASSERT_NEAR(std::fabs(DeltaAngle(Yaw(t.pivot->transform().rotation()), 0.0f)), 0.0f, 0.5f);
    ASSERT_TRUE(r.c.Attach(s.gc, s.scene));
    r.c.body->Reset();  // as the grip-in-place machines do once they hold a box
    s.Steps(1);         // the joint takes hold where the box was gripped
    // Up, over the trailer and down: the limiter stops it 0.05 above the pivot.
    r.Place({0, 7, 0}, k.boxYaw + 90);
    s.Steps(2);
    const Vec3 over = t.pivot->transform().position();
    r.Place({over.x + 0.3f, 7, over.z - 0.4f}, k.boxYaw + 90);
    s.Steps(2);
    ASSERT_GT(s.LowerUntilStopped(r, 0.03f), 0);
    ASSERT_TRUE(r.c.body->colliderInTrailer);
    EXPECT_GT(r.c.containerDistance, 0.04f);
    EXPECT_LE(r.c.containerDistance, coupling::kTrailerClearance);

    r.c.Release(s.gc);
    // (The pivot stands within half a degree of 0, as asserted above.)
    EXPECT_NEAR(std::fabs(DeltaAngle(Yaw(box->transform().rotation()), k.wantYaw)), 0.0f, 0.5f);
    EXPECT_LT(glm::length(box->transform().position() - t.pivot->transform().position()), 1e-4f);
    auto* joint = box->GetComponent<ConfigurableJoint>();
    EXPECT_EQ(joint->connectedBody.get(), t.body);
    EXPECT_EQ(joint->yMotion, JointMotion::Locked);
    // Away from the spreader, then drive off and brake.
    s.Steps(1);
    r.Place({0, 20, 0}, 0);
    float worst = 0.0f;
    auto ride = [&](int steps, float motor, float brake) {
      t.Drive(motor, brake);
      for (int i = 0; i < steps; ++i) {
        s.Steps(1);
        worst = std::max(
            worst, glm::length(box->transform().position() - t.pivot->transform().position()));
      }
    };
    ride(150, 3000, 0);
    const float speed = glm::length(t.body->velocity());
    ride(150, 0, 20000);
    EXPECT_GT(speed, 2.0f) << "the trailer did not get going";
    // This bare trailer (its wheels braked directly, no driving model) still creeps at about
    // 0.1 m/s long after braking; what matters here is that it brakes hard with the box on.
    EXPECT_LT(glm::length(t.body->velocity()), 0.2f * speed) << "the trailer did not brake";
    EXPECT_LT(worst, 0.01f) << "the box slid on the trailer";
  }
}

// Over a destination the lowering stops at the destination's height, or the straddle carrier's
// 0.05 above it.
TEST(CouplingApproachTest, StopsAtTheDestinationsHeightPlusTheMachinesClearance) {
  for (float clearance : {0.0f, 0.05f}) {
    SCOPED_TRACE(clearance);
    CouplingScene s;
    SceneObject* d =
        s.scene.Instantiate(*s.templates.containerDestination, Vec3(0, kBoxHeight + kHalf, 0),
                            QuatFromEuler(kDestinationEuler));
    d->SetActive(true);
    s.Box(0, 0, 90);
    Rig r = s.MakeRig(GripVariant::kDiagonalPair);
    r.c.destinationClearance = clearance;
    r.Place({0, kBoxHeight * 2 + 3.0f, 0}, 0);
    s.Steps(2);
    EXPECT_EQ(r.c.ApproachFactor(), 1.0f) << "nothing under the spreader yet";
    ASSERT_GT(s.LowerUntilStopped(r, 0.03f), 0);
    EXPECT_TRUE(r.c.body->inContainerDestination);
    EXPECT_GT(r.c.containerDistance, clearance - 0.01f);
    EXPECT_LE(r.c.containerDistance, clearance);
  }
}

}  // namespace
}  // namespace qs

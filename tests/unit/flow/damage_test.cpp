// Crash damage and repair: the contact rule, lives that fall, stay stored and come back with
// a repair, the damage panel, the trigger volumes round the machines, and a broken machine
// that ignores its controls until it is repaired.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/damage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/hud/damage_panel.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

TEST(CrashRule, CountsOnlyFastContactsWellAboveTheLastOne) {
  struct Case {
    float speed, last;
    bool counted;
    int damage;
    float lastAfter;
  } cases[] = {
      {4, 0, false, 0, 0},     // a touch: the last contact's speed is kept
      {5, 3, false, 0, 3},     // 5 km/h is still a touch
      {15, 0, true, 50, 15},   // half a life
      {30, 0, true, 100, 30},  // all of it
      {45, 0, true, 100, 45},  // never more than all
      {20, 0, true, 66, 20},   // truncated, not rounded
      {21, 0, true, 70, 21},   // 21 x 10/3 is exactly 70
      {12, 2, false, 0, 12},   // 10 over the last contact is not more than 10
      {12.5f, 2, true, 41, 12.5f}, {14, 5, false, 0, 14},
      {10, 0, false, 0, 10},  // from standstill a hit must be faster than 10 km/h
  };
  for (const Case& c : cases) {
    const CrashJudgement j = JudgeCrash(c.speed, c.last);
    EXPECT_EQ(j.counted, c.counted) << c.speed << " after " << c.last;
    EXPECT_EQ(j.damage, c.damage) << c.speed << " after " << c.last;
    EXPECT_FLOAT_EQ(j.lastCrashSpeed, c.lastAfter) << c.speed << " after " << c.last;
  }
}

class DamageTest : public testing::Test {
 protected:
  // Level 1 is the sideloader's; the fly-over is skipped and the engine start has handed over.
  // The keyboard scheme, so that the W key drives.
  GameController* StartLevel1() {
    SecurePrefs::SetInt(keys::kTargeting, 0);
    GameController* gc = fx.Load(1, 1);
    if (!gc) return nullptr;
    for (int i = 0; i < 2; ++i) {
      fx.Feed("fingerdown 1 640 360");
      fx.Feed("fingerup 1 640 360");
    }
    fx.Step(60);
    return gc;
  }
  CrashTrigger* Crash(GameController* gc, int vehicle) {
    return gc->vehicles[size_t(vehicle)].obj->GetComponent<CrashTrigger>();
  }
  // A solid box somewhere out of the way, to be handed to the trigger as "what came in".
  Collider* Obstacle(const std::string& tag = "Untagged") {
    SceneObject* o = fx.scene().CreateObject("Obstacle");
    o->tag = tag;
    o->transform().setPosition({-900, 0, -900});
    return o->AddComponent<BoxCollider>(Vec3(1.0f));
  }
  void Hit(CrashTrigger* c, Collider* other, float kmh) {
    c->vehicleScript->speedInKmH = kmh;
    c->OnTriggerEnter(*other);
  }
  void Leave(CrashTrigger* c, Collider* other, float kmh) {
    c->vehicleScript->speedInKmH = kmh;
    c->OnTriggerExit(*other);
  }
  float Travel(GameController* gc, int frames) {
    SceneObject* root = gc->vehicles[kSideloader].obj;
    const Vec3 from = root->transform().position();
    fx.Feed("keydown 119");
    fx.Step(frames);
    fx.Feed("keyup 119");
    fx.Step(1);
    return glm::length(root->transform().position() - from);
  }
  test::LevelFixture fx;
};

TEST_F(DamageTest, CrashesLowerTheStoredLifeUntilTheMachineBreaks) {
  GameController* gc = StartLevel1();
  ASSERT_TRUE(gc);
  ASSERT_EQ(gc->activeVehicle, kSideloader);
  CrashTrigger* crash = Crash(gc, kSideloader);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->crashFilterTag, "SideloaderTruck");
  Collider* stack = Obstacle();
  struct Step {
    bool enter;
    float kmh;
    int life;  // after the step
  } steps[] = {
      {true, 4, 100},    // a touch
      {true, 15, 50},    // a crash at 15 km/h
      {true, 15, 50},    // the same contact again does not count
      {false, 2, 50},    // backs off at 2 km/h ...
      {true, 12, 50},    // ... and 12 is only 10 over that
      {false, 2, 50},    //
      {true, 12.5f, 9},  // 12.5 is more: 41 off
      {false, 0, 9},     //
      {true, 30, 0},     // broken
  };
  for (const Step& s : steps) {
    s.enter ? Hit(crash, stack, s.kmh) : Leave(crash, stack, s.kmh);
    EXPECT_EQ(GameSceneLoader::sideloaderLife, s.life) << s.kmh << " km/h";
    EXPECT_EQ(SecurePrefs::GetInt(keys::kSideloaderLife), s.life) << s.kmh << " km/h";
  }
  EXPECT_TRUE(gc->repairPanelObj->activeSelf());
  EXPECT_TRUE(gc->sideloaderTruckScript->damaged);
  EXPECT_FALSE(gc->vehicles[kSideloader].driving->controlled);
  EXPECT_EQ(gc->vehicleRepairText->text, "Sideloader Truck");
  EXPECT_EQ(gc->lifeText->text, GameSceneLoader::lifeName + "\n0 %");
}

TEST_F(DamageTest, PartsOfTheMachineRouteMarkersAndTriggersAreNoCrash) {
  GameController* gc = StartLevel1();
  ASSERT_TRUE(gc);
  CrashTrigger* crash = Crash(gc, kSideloader);
  ASSERT_TRUE(crash);
  Collider* own = Obstacle("SideloaderTruck");
  Collider* marker = Obstacle("PathPoint");
  Collider* volume = Obstacle();
  volume->setIsTrigger(true);
  SceneObject* part = fx.scene().CreateObject("Part", &gc->vehicles[kSideloader].obj->transform());
  Collider* child = part->AddComponent<BoxCollider>(Vec3(0.1f));
  for (Collider* c : {own, marker, volume, child}) {
    crash->lastCrashSpeed = 0;
    Hit(crash, c, 30);
    EXPECT_EQ(GameSceneLoader::sideloaderLife, 100) << c->gameObject().name;
  }
  // An ad on screen freezes the damage of a machine nobody drives.
  gc->pauseForAds = true;
  crash->vehicleScript->controlled = false;
  Hit(crash, Obstacle(), 30);
  EXPECT_EQ(GameSceneLoader::sideloaderLife, 100);
  crash->vehicleScript->controlled = true;
  Hit(crash, Obstacle(), 30);
  EXPECT_EQ(GameSceneLoader::sideloaderLife, 0) << "a driven machine still takes damage";
}

TEST_F(DamageTest, TheRepairButtonSaysRepairWithTheCoinsAndWatchWithout) {
  GameController* gc = StartLevel1();
  ASSERT_TRUE(gc);
  struct Case {
    int coins;
    const std::string& label;
  } cases[] = {{250, GameSceneLoader::repairName},
               {100, GameSceneLoader::repairName},
               {99, GameSceneLoader::watchName},
               {0, GameSceneLoader::watchName}};
  for (const Case& c : cases) {
    SecurePrefs::SetInt(keys::kCoins, c.coins);
    gc->VehicleDamagedEvent();
    EXPECT_EQ(gc->repairWatchText->text, c.label) << c.coins;
    EXPECT_EQ(gc->coinsText->text, std::to_string(c.coins));
    EXPECT_EQ(gc->damagedText->text, GameSceneLoader::damagedInfoName);
  }
}

TEST_F(DamageTest, ABrokenMachineIgnoresItsControlsUntilRepairedForCoins) {
  GameController* gc = StartLevel1();
  ASSERT_TRUE(gc);
  ASSERT_FALSE(gc->cameraFollowerRunning);
  ASSERT_TRUE(gc->vehicles[kSideloader].driving->controlled);
  ASSERT_GT(Travel(gc, 60), 0.5f) << "the machine drives before the crash";
  fx.Step(120);  // to a stop
  Hit(Crash(gc, kSideloader), Obstacle(), 31);
  ASSERT_EQ(GameSceneLoader::sideloaderLife, 0);
  EXPECT_LT(Travel(gc, 120), 0.05f) << "broken, it does not move";
  // Switching away and back hands control over to nothing.
  gc->ChangeActiveVehicle();
  fx.Step(60);
  EXPECT_LT(Travel(gc, 120), 0.05f);

  SecurePrefs::SetInt(keys::kCoins, 250);
  auto* panel = gc->repairPanelObj->GetComponent<DamagePanel>();
  ASSERT_TRUE(panel);
  panel->repairButton->onClick.Invoke();  // as a tap on the panel's button
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 150);
  EXPECT_EQ(GameSceneLoader::sideloaderLife, 100);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kSideloaderLife), 100);
  EXPECT_FALSE(gc->repairPanelObj->activeSelf());
  EXPECT_FALSE(gc->sideloaderTruckScript->damaged);
  fx.Step(60);  // the engine starts again
  EXPECT_GT(Travel(gc, 90), 0.5f) << "repaired, it drives";
}

TEST_F(DamageTest, ABrokenMachineStaysBrokenAfterARestart) {
  GameController* gc = StartLevel1();
  ASSERT_TRUE(gc);
  Hit(Crash(gc, kSideloader), Obstacle(), 40);
  ASSERT_EQ(SecurePrefs::GetInt(keys::kSideloaderLife), 0);

  // The application quits and starts again: the menu reads the lives back from the store.
  SceneManager::ClearForTests();
  GameSceneLoader::ResetForTests();
  SecurePrefs::Close();
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(fx.dir.path()));
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  {
    Scene menu(kMenuSceneName);
    menu.CreateObject("GameControllerStart")->AddComponent<GameControllerStart>()->InitPrefs();
  }
  EXPECT_EQ(GameSceneLoader::sideloaderLife, 0);
  EXPECT_EQ(GameSceneLoader::straddleLife, 100);

  gc = StartLevel1();
  ASSERT_TRUE(gc);
  EXPECT_TRUE(gc->repairPanelObj->activeSelf()) << "the hand-over to it opens the panel";
  EXPECT_FALSE(gc->vehicles[kSideloader].driving->controlled);
  EXPECT_LT(Travel(gc, 120), 0.05f);
}

TEST_F(DamageTest, TheStraddleCarriersLegsAreHullsAndTheTunnelIsNot) {
  GameController* gc = fx.Load(-1, 1, kStraddle);
  ASSERT_TRUE(gc);
  fx.Step(2);
  for (const MachineInfo& m : kMachines) {
    CrashTrigger* c = Crash(gc, m.index);
    EXPECT_EQ(c != nullptr, m.wheeled) << m.key;
  }
  CrashTrigger* crash = Crash(gc, kStraddle);
  ASSERT_TRUE(crash);
  Transform& root = gc->vehicles[kStraddle].obj->transform();
  Transform* leftHull = root.find("CrashHullLeft");
  ASSERT_TRUE(leftHull);
  const Obb leg = leftHull->gameObject().GetComponent<BoxCollider>()->worldBox();
  const Vec3 tunnel = root.transformPoint({0, leg.center.y - root.position().y, 0});

  // A box with a body, put at a place and taken away again: an exit there sets the last
  // contact's speed to the machine's own (0, standing), so 77 is overwritten only by a visit.
  SceneObject* box = fx.scene().CreateObject("Visitor");
  box->transform().setPosition({-900, 0, -900});
  box->AddComponent<BoxCollider>(Vec3(1.0f));
  box->AddComponent<RigidBody>(100.0f)->setIsKinematic(true);
  struct Case {
    const char* where;
    Vec3 at;
    bool heard;
  } cases[] = {{"at the left leg", leg.center, true}, {"between the legs", tunnel, false}};
  for (const Case& c : cases) {
    crash->lastCrashSpeed = 77;
    box->transform().setPosition(c.at);
    fx.Step(3);
    box->transform().setPosition({-900, 0, -900});
    fx.Step(3);
    EXPECT_EQ(crash->lastCrashSpeed != 77, c.heard) << c.where;
  }
}

}  // namespace
}  // namespace qs

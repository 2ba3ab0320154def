#include "game/flow/damage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_values.h"
#include "game/hud/ad_cards.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

namespace {

// What damage needs of each machine besides the machine table: the word of its log line, the
// name on the damage panel and where its cross-scene life lives.
struct DamageInfo {
  int vehicle;
  const char* logName;
  const char* repairName;
  int* crossSceneLife;
};
const DamageInfo kDamage[] = {
    {kStraddle, "Straddle", "Straddle Carrier", &GameSceneLoader::straddleLife},
    {kReachstacker, "Reachstacker", "Reachstacker", &GameSceneLoader::reachstackerLife},
    {kRtgCrane, "Rtg", "Rtg Crane", &GameSceneLoader::rtgLife},
    {kPortTruck, "PortTruck", "Port Truck", &GameSceneLoader::truckLife},
    {kSideloader, "Sideloader", "Sideloader Truck", &GameSceneLoader::sideloaderLife},
};

const DamageInfo* DamageOf(int vehicle) {
  for (const DamageInfo& d : kDamage)
    if (d.vehicle == vehicle) return &d;
  return nullptr;
}

// The trigger volumes round each machine: the box, in the root's frame, of the machine's own
// solid colliders (those of its chassis body, not of a spreader or a box it carries) and its
// wheels, up to a height, grown by a margin so that a touch is heard before the solver pushes
// the two apart. A chassis hull is one such box; a two-sided hull is one per side, leaving the
// tunnel between the legs free for the row of boxes the machine drives over (a box there is
// the machine's work, not a crash).
enum class Hull { Chassis, TwoSides };
struct HullData {
  int vehicle;
  Hull hull;
  float height;  // metres of the box above its floor: the height of the stacks' first tier
};
// The floor sits this far above the wheels' contact patches, so the ground is never touched.
constexpr float kHullClearance = 0.3f;
constexpr float kHullMargin = 0.1f;
// A tyre's width on every machine's wheels, as the models draw them (within a few cm).
constexpr float kTyreWidth = 0.7f;
constexpr HullData kHulls[] = {
    // Each leg with its wheels and its sill, below the frame's first cross beam.
    {kStraddle, Hull::TwoSides, 2.3f},
    // The gantry's two wheel bogies and the sill beams over them.
    {kRtgCrane, Hull::TwoSides, 2.3f},
    // The body, counterweight and mast foot; the boom and spreader stand higher over the load.
    {kReachstacker, Hull::Chassis, 2.3f},
    {kPortTruck, Hull::Chassis, 2.3f},
    {kSideloader, Hull::Chassis, 2.3f},
};

struct Extent {
  Bounds box{Vec3(1e9f), Vec3(-1e9f)};
  bool empty() const { return box.min.x > box.max.x; }
  void Add(const Vec3& p) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
};

std::string Trimmed(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

CrashJudgement JudgeCrash(float speedKmh, float lastCrashSpeed) {
  const CrashTuning& t = kCrashTuning;
  if (speedKmh <= t.ignoreAtOrBelowKmh) return {false, 0, lastCrashSpeed};
  if (speedKmh - lastCrashSpeed <= t.countsAboveKmh) return {false, 0, speedKmh};
  // In double, so that 21 km/h takes 70 and not 69 from a float's 0.6999.
  const double share = double(speedKmh) * 100.0 / double(t.fullDamageKmh);
  const int damage = int(std::min(100.0, std::trunc(share)));
  return {true, damage, speedKmh};
}

int MachineLife(int vehicle) {
  const DamageInfo* d = DamageOf(vehicle);
  return d ? *d->crossSceneLife : 100;
}

bool SetMachineLife(int vehicle, int life) {
  const DamageInfo* d = DamageOf(vehicle);
  const MachineInfo* m = MachineByIndex(vehicle);
  if (!d || !m || m->lifeKey.empty()) return false;
  life = std::clamp(life, 0, 100);
  SecurePrefs::SetInt(std::string(m->lifeKey), life);
  *d->crossSceneLife = life;
  return true;
}

int DamagedMachineByTag(std::string_view tag) {
  for (const MachineInfo& m : kMachines)
    if (m.tag == tag && DamageOf(m.index)) return m.index;
  return -1;
}

std::string_view MachineRepairName(int vehicle) {
  const DamageInfo* d = DamageOf(vehicle);
  return d ? d->repairName : "";
}

float CrashTrigger::Speed() const {
  return vehicleScript ? vehicleScript->speedInKmH : 0.0f;
}

bool CrashTrigger::Ignored(const Collider& other) const {
  const SceneObject& o = other.gameObject();
  if (o.tag == crashFilterTag || o.tag == "PathPoint") return true;
  for (const Ref<SceneObject>& part : ownParts)
    if (part && (&o == part.get() || o.transform().isChildOf(part->transform()))) return true;
  return false;
}

void CrashTrigger::OnTriggerEnter(Collider& other) {
  if (other.isTrigger()) return;
  const bool controlled = vehicleScript && vehicleScript->controlled;
  if (!controlled && gameRoot && gameRoot->pauseForAds) return;
  if (Ignored(other)) return;
  const float s = Speed();
  const CrashJudgement j = JudgeCrash(s, lastCrashSpeed);
  if (!j.counted) {
    lastCrashSpeed = j.lastCrashSpeed;
    return;
  }
  Log::Debug("col.name:" + other.gameObject().name + "Speed: " + Trimmed(s));
  const int vehicle = DamagedMachineByTag(crashFilterTag);
  lastCrashSpeed = j.lastCrashSpeed;
  if (vehicle < 0) return;
  const DamageInfo* d = DamageOf(vehicle);
  Log::Debug(std::string(d->logName) + " lifereduction: " + std::to_string(j.damage));
  const int life = std::max(0, MachineLife(vehicle) - j.damage);
  SetMachineLife(vehicle, life);
  if (gameRoot) {
    if (gameRoot->lifeText)
      gameRoot->lifeText->text = GameSceneLoader::lifeName + "\n" + std::to_string(life) + " %";
    if (life == 0) gameRoot->VehicleDamagedEvent();
  }
}

void CrashTrigger::OnTriggerExit(Collider& other) {
  if (Ignored(other)) return;
  lastCrashSpeed = Speed();
}

void CrashTrigger::RemapRefs(const RefRemapper& m) {
  m(vehicleScript);
  m(gameRoot);
  m(ownParts);
}

void SetUpCrashTriggers(Scene& scene, GameController& gc, const LevelMachineModels& models) {
  for (const HullData& h : kHulls) {
    VehicleSlot& v = gc.vehicles[size_t(h.vehicle)];
    const MachineModel& model = models.machines[size_t(h.vehicle)];
    if (!v.obj || model.wheels.empty()) {
      Log::Error("crash hull: machine " + std::to_string(h.vehicle) +
                 " has no root or no wheels; it takes no crash damage");
      continue;
    }
    Transform& root = v.obj->transform();
    const RigidBody* chassis = v.obj->GetComponent<RigidBody>();
    // Points of the machine in the root's frame, each tagged with its side.
    Extent all, left, right;
    float floor = 1e9f;
    auto add = [&](const Vec3& p, float sideX) {
      all.Add(p);
      (sideX < 0 ? left : right).Add(p);
    };
    for (const ModelWheel& w : model.wheels) {
      if (!w.anchor) continue;
      const Vec3 c = root.inverseTransformPoint(w.anchor->transform().position());
      floor = std::min(floor, c.y - w.radius + kHullClearance);
      for (float dx : {-kTyreWidth * 0.5f, kTyreWidth * 0.5f})
        for (float dz : {-w.radius, w.radius}) add(c + Vec3(dx, 0, dz), c.x);
    }
    std::vector<BoxCollider*> solids;
    v.obj->GetComponentsInChildren<BoxCollider>(solids, true);
    for (const BoxCollider* b : solids) {
      // Bodies join the world when the scene starts, so the owner is found in the hierarchy.
      if (b->isTrigger() || b->gameObject().GetComponentInParent<RigidBody>() != chassis) continue;
      const Obb o = b->worldBox();
      Extent e;
      for (int i = 0; i < 8; ++i) {
        const Vec3 corner(i & 1 ? o.half.x : -o.half.x, i & 2 ? o.half.y : -o.half.y,
                          i & 4 ? o.half.z : -o.half.z);
        e.Add(root.inverseTransformPoint(o.center + o.rotation * corner));
      }
      if (e.box.min.y > floor + h.height) continue;  // wholly above the first tier
      // A beam across the tunnel belongs to neither side (it rides above the row anyway).
      if (h.hull == Hull::TwoSides && e.box.min.x < 0 && e.box.max.x > 0) continue;
      add(e.box.min, e.box.center().x);
      add(e.box.max, e.box.center().x);
    }
    const float top = floor + h.height;
    auto box = [&](const char* name, const Extent& e) {
      if (e.empty()) return;
      const Vec3 lo = e.box.min - Vec3(kHullMargin, 0, kHullMargin);
      const Vec3 hi = e.box.max + Vec3(kHullMargin, 0, kHullMargin);
      // Whatever the parts' heights, the hull spans the first tier: from the floor to the top.
      SceneObject* o = scene.CreateObject(name, &root);
      const Vec3 size(hi.x - lo.x, top - floor, hi.z - lo.z);
      const Vec3 centre((lo.x + hi.x) * 0.5f, (floor + top) * 0.5f, (lo.z + hi.z) * 0.5f);
      o->AddComponent<BoxCollider>(size, centre, true);
      char line[160];
      std::snprintf(line, sizeof line,
                    "crash hull: %s %s %.2f x %.2f x %.2f m at (%.2f, %.2f, %.2f)",
                    std::string(MachineByIndex(h.vehicle)->key).c_str(), name, size.x, size.y,
                    size.z, centre.x, centre.y, centre.z);
      Log::Debug(line);
    };
    if (h.hull == Hull::TwoSides && !left.empty() && !right.empty()) {
      box("CrashHullLeft", left);
      box("CrashHullRight", right);
    } else {
      box("CrashHull", all);
    }
    auto* crash = v.obj->AddComponent<CrashTrigger>();
    crash->crashFilterTag = v.obj->tag;
    crash->vehicleScript = v.driving;
    crash->gameRoot = &gc;
    crash->ownParts.push_back(v.obj);
    if (h.vehicle == kPortTruck && gc.trailerObj) crash->ownParts.push_back(gc.trailerObj);
  }
}

void SetUpDamageAndAds(Scene& scene, GameController& gc, const LevelMachineModels& models,
                       const DisplayTexts& texts, int language) {
  SetUpCrashTriggers(scene, gc, models);
  BuildAdCards(scene, texts, language);
}

}  // namespace qs

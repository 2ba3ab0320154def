// Crash damage of the five wheeled machines, and their lives.
//
// A machine carries trigger volumes around its body (round its chassis, or round each side's
// legs for the machines that straddle a row of boxes); its CrashTrigger hears every collider
// that comes into them. A contact counts only when the machine runs faster than 5 km/h and more
// than 10 km/h faster than at its last contact, so staying in touch never counts twice and a
// machine that backs off must build up speed again before a second hit counts. The damage is
// 10/3 percent per km/h: 15 km/h takes half a life, 30 km/h all of it.
//
// A life is kept twice, in the store and in the cross-scene record; SetMachineLife writes both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qs {

class Scene;
class SceneObject;
class GameController;
class SimpleCarController;
class DisplayTexts;
struct LevelMachineModels;

// --- The rule, apart from any scene -----------------------------------------------------------
struct CrashTuning {
  float ignoreAtOrBelowKmh = 5.0f;  // slower contacts are touches, not crashes
  float countsAboveKmh = 10.0f;     // over the speed of the last contact
  float fullDamageKmh = 30.0f;      // a hit this fast takes the whole life
};
inline constexpr CrashTuning kCrashTuning{};

struct CrashJudgement {
  bool counted = false;      // the contact does damage
  int damage = 0;            // percent of a life, 0 to 100
  float lastCrashSpeed = 0;  // the machine's new speed of the last counted contact
};
// A contact at `speedKmh` when the last one was at `lastCrashSpeed`.
CrashJudgement JudgeCrash(float speedKmh, float lastCrashSpeed);

// --- Lives ----------------------------------------------------------------------------------
// The life of a machine with one (the wheeled five), else 100.
int MachineLife(int vehicle);
// Writes the stored key and the cross-scene copy, clamped to 0..100; false (and nothing
// written) for a machine without a life.
bool SetMachineLife(int vehicle, int life);
// The vehicle index a crash filter tag names among the machines with a life, or -1.
int DamagedMachineByTag(std::string_view tag);
// The name the damage panel gives the machine ("Straddle Carrier", ...), empty for the cranes.
std::string_view MachineRepairName(int vehicle);

// --- The component ----------------------------------------------------------------------------
class CrashTrigger : public ComponentT<CrashTrigger> {
 public:
  // The machine's own tag: colliders carrying it are parts of the same machine.
  std::string crashFilterTag;
  Ref<SimpleCarController> vehicleScript;
  Ref<GameController> gameRoot;
  float lastCrashSpeed = 0.0f;
  // Roots whose whole subtree belongs to this machine (its own root, the port truck's
  // trailer): their colliders are never crashes, whatever they are tagged.
  std::vector<Ref<SceneObject>> ownParts;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override;

 private:
  bool Ignored(const Collider& other) const;
  float Speed() const;
};

// Puts the trigger volumes and a CrashTrigger on each wheeled machine of the level scene.
void SetUpCrashTriggers(Scene& scene, GameController& gc, const LevelMachineModels& models);
// The level scene's damage and ads: the crash triggers and the ad cards (labelled in the
// language index `language`).
void SetUpDamageAndAds(Scene& scene, GameController& gc, const LevelMachineModels& models,
                       const DisplayTexts& texts, int language);

}  // namespace qs

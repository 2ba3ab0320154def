// The container stack builder: fills one stack area with random stacks and turns the tops of
// chosen stacks into targets (marked containers or destinations).
//
// Rules it keeps, because seeded runs and the level catalogue rely on them:
// - random draws in a fixed order: the target cells first, then per stack its height, then per
//   tier the template index; columns outer, rows inner, tiers bottom to top;
// - the corner object is the bottom of the first stack and is never copied;
// - every object made is registered, so a retry can tear the level down as a whole;
// - a multi-target build never picks the corner cell (whose stack may be the corner object
//   alone, leaving no top to mark), so it always makes exactly `targetCount` targets.
#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/levels/container_templates.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {
namespace {

enum class Kind { Marked, Destination };

struct Grid {
  SceneObject* go;
  const std::vector<Ref<SceneObject>>* objects;
  bool withTargets;
  bool multi;
  int targetCount;
  int w, l, h, hMin;
  float x, y, z;
  int splitCount;
  float splitDistance;
};

SceneObject* Copy(GameController& gc, const Ref<SceneObject>& tmpl, const Vec3& at,
                  const Quat& rot) {
  SceneObject* o = gc.scene().Instantiate(*tmpl, at, rot);
  o->SetActive(true);
  return gc.AddReference(o);
}

// Makes `child` (a copy of `tmpl` at `at`) a child of `parent`, keeping its world pose.
void AttachCopy(GameController& gc, const Ref<SceneObject>& tmpl, const Vec3& at, const Quat& rot,
                SceneObject* parent) {
  if (!tmpl) return;
  SceneObject* o = Copy(gc, tmpl, at, rot);
  o->transform().setParent(&parent->transform(), true);
}

// The walk shared by the four builders. Returns the last target made, or none.
SceneObject* Walk(GameController& gc, const Grid& g, Kind kind) {
  if (!g.go || !g.objects || g.objects->empty()) return nullptr;
  const auto& list = *g.objects;
  const int n = int(list.size());
  const int half = n / 2;
  std::vector<std::pair<int, int>> cells;
  if (!g.multi) {
    // Drawn whether or not this build carries a target, so a seed gives the same yard.
    const int tc = Random::Range(0, g.w - 1);
    const int tr = Random::Range(0, g.l - 1);
    if (g.withTargets) cells.push_back({tc, tr});
  } else if (g.withTargets) {
    // Never the corner cell: it could be the corner object alone (see the note above).
    const int wanted = std::min(g.targetCount, std::max(0, g.w * g.l - 1));
    while (int(cells.size()) < wanted) {
      const std::pair<int, int> cell{Random::Range(0, g.w), Random::Range(0, g.l)};
      if (cell == std::pair<int, int>{0, 0}) continue;
      if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
    }
  }
  auto isTarget = [&](int c, int r) {
    return std::find(cells.begin(), cells.end(), std::pair<int, int>{c, r}) != cells.end();
  };

  g.go->SetActive(true);
  const Vec3 origin = g.go->transform().position();
  const Quat rot = g.go->transform().rotation();
  SceneObject* made = nullptr;
  SceneObject* lastPlain = nullptr;
  for (int c = 0; c < g.w; ++c) {
    int gaps = 0;
    for (int r = 0; r < g.l; ++r) {
      const int height = Random::Range(g.hMin, g.h + 1);
      if (g.splitCount > 1 && r > 0 && r % g.splitCount == 0) ++gaps;
      const float px = origin.x + float(c) * g.x;
      const float pz = origin.z + float(r) * g.z + float(gaps) * g.splitDistance;
      for (int t = 0; t < height; ++t) {
        if (c == 0 && r == 0 && t == 0) continue;  // the corner object stands there
        const Vec3 at(px, origin.y + float(t) * g.y, pz);
        const bool target = isTarget(c, r) && t == height - 1;
        if (!target) {
          SceneObject* o = Copy(gc, list[size_t(Random::Range(0, half))], at, rot);
          if (t == 0) o->AddComponent<BoxCollider>(kContainerLocalSize);
          if (kind == Kind::Marked && g.withTargets) o->tag = "Untagged";
          lastPlain = o;
          continue;
        }
        if (kind == Kind::Marked) {
          const int index = g.multi ? Random::Range(half, n) : Random::Range(half + 1, n);
          SceneObject* m = Copy(gc, list[size_t(index)], at, rot);
          AttachCopy(gc, gc.arrowGreen, at + Vec3(0, kArrowRise, 0), rot, m);
          if (!g.multi && gc.vehicleCenteringActive) {
            for (auto [tmpl, dx] : {std::pair{gc.vehicleStopTargetObj, -kStopMarkerOffset},
                                    std::pair{gc.vehicleStopTarget2Obj, kStopMarkerOffset}})
              if (tmpl)
                AttachCopy(gc, tmpl, Vec3(at.x + dx, kGroundY, at.z), tmpl->transform().rotation(),
                           m);
          }
          gc.target1 = m;
          made = m;
        } else {
          SceneObject* d = Copy(gc, gc.containerDestination, at, QuatFromEuler(kDestinationEuler));
          if (auto* place = d->GetComponent<ContainerAtDestination>()) {
            place->targetActive = true;
            place->gameRoot = &gc;
          }
          AttachCopy(gc, gc.arrowRed, at + Vec3(0, kArrowRise, 0), rot, d);
          if (g.multi && lastPlain) lastPlain->AddComponent<BoxCollider>(kContainerLocalSize);
          gc.target2 = d;
          made = d;
        }
      }
    }
  }
  return made;
}

}  // namespace

SceneObject* GameController::CreateObject3DArray(SceneObject* go,
                                                 const std::vector<Ref<SceneObject>>& objectList,
                                                 bool returnTargetContainer, int w, int l, int h,
                                                 int hMin, float x, float y, float z,
                                                 int splitCount, float splitDistance) {
  Grid g{go, &objectList, returnTargetContainer, false, 1, w, l, h, hMin, x, y,
         z,  splitCount,  splitDistance};
  SceneObject* m = Walk(*this, g, Kind::Marked);
  return returnTargetContainer && w >= 1 ? m : nullptr;
}

SceneObject* GameController::CreateObject3DArrayWithDestination(
    SceneObject* go, const std::vector<Ref<SceneObject>>& objectList, bool returnTargetContainer,
    int w, int l, int h, int hMin, float x, float y, float z, int splitCount, float splitDistance) {
  Grid g{go, &objectList, returnTargetContainer, false, 1, w, l, h, hMin, x, y,
         z,  splitCount,  splitDistance};
  SceneObject* d = Walk(*this, g, Kind::Destination);
  return returnTargetContainer && w >= 1 ? d : nullptr;
}

void GameController::CreateMultiObject3DArray(SceneObject* go,
                                              const std::vector<Ref<SceneObject>>& objectList,
                                              bool returnTargetContainer, int targetCount, int w,
                                              int l, int h, int hMin, float x, float y, float z,
                                              int splitCount, float splitDistance) {
  Grid g{go, &objectList, returnTargetContainer, true, targetCount, w, l, h, hMin, x, y,
         z,  splitCount,  splitDistance};
  Walk(*this, g, Kind::Marked);
}

void GameController::CreateMultiObject3DArrayWithDestination(
    SceneObject* go, const std::vector<Ref<SceneObject>>& objectList, bool returnTargetContainer,
    int targetCount, int w, int l, int h, int hMin, float x, float y, float z, int splitCount,
    float splitDistance) {
  Grid g{go, &objectList, returnTargetContainer, true, targetCount, w, l, h, hMin, x, y,
         z,  splitCount,  splitDistance};
  Walk(*this, g, Kind::Destination);
}

SceneObject* GameController::AddReference(SceneObject* obj) {
  if (obj) objectRefList.push_back(obj);
  return obj;
}

Component* GameController::AddReference(Component* c) {
  if (c) objectRefList.push_back(&c->gameObject());
  return c;
}

void GameController::InstantiateTrailerContainer() {
  TrailerController* trailer = trailerAutoController.get();
  if (!trailer) return;
  if (trailer->containerObject) {
    trailer->DestroyContainer();
    return;
  }
  if (truckAutoDriveContainerSpawn) trailer->InstantiateContainer(containerObjects);
}

void GameController::DestroyTrailerContainer() {
  if (trailerAutoController) trailerAutoController->DestroyContainer();
}

}  // namespace qs

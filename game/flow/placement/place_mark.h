// The three placement places: the drop place on the ground, a destination (usually on top of
// a stack) and the trailer's parking place under the portal crane. Each is a trigger volume
// that holds the object that last entered it, measures every frame how far off and how
// twisted that object stands, colours its mark (yellow waiting, green in place) and tells the
// level controller.
//
// The yaw test accepts both orientations of a box, but only by the yaw the object itself
// reads: an object with a yaw of 180 or more is only tried turned end for end. A place whose
// own yaw lies within the tolerance of 0 or 180 therefore refuses some placements that are in
// fact square (on a place at yaw 0 a box at 359 is refused, one at 1 accepted); marks are
// meant to stand at a yaw well inside (0, 180).
//
// What a detector judges is also kept in `readout`, so the HUD can show the very numbers the
// place decides on while the player is lining up.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class GameController;
class RigidBody;
class MeshRenderer;
class TrailerController;
class PortalCraneController;

// Acceptance of the three places: centres closer than this, and square within the tolerance.
inline constexpr float kPlaceRadius = 1.0f;
inline constexpr float kBoxYawTolerance = 5.0f;      // drop place and destinations
inline constexpr float kTrailerYawTolerance = 2.0f;  // the trailer under the portal crane
// The trailer counts as stopped below this speed (km/h).
inline constexpr float kTrailerStoppedKmh = 0.5f;
// The trailer's reported distance: the pivot stands this much off the place's centre when the
// truck is parked as the place intends, so more than kTrailerOffsetFrom is scored less it.
inline constexpr float kTrailerOffset = 0.35f, kTrailerOffsetFrom = 0.36f;
// The portal crane's countdown once the trailer stands still and square, and the value that
// means no countdown.
inline constexpr float kCraneCountdown = 3.5f, kNoCountdown = -5.0f;

struct YawResult {
  bool square = false;
  float angle = 0.0f;  // |Y - P|, or |Y - P| - 180 for an object turned end for end
};
// The yaw test for an object's yaw `objectYaw` on a place's yaw `placeYaw` (both in [0, 360)).
YawResult YawTest(float objectYaw, float placeYaw, float tolerance);

// What a detector sees of the object it holds, as it judges it.
struct PlacementReadout {
  bool present = false;   // an object is held
  float distance = 0.0f;  // metres between the place's and the object's centres
  float angle = 0.0f;     // degrees off square, by the yaw test (may be negative end for end)
  bool near = false;      // distance below the acceptance radius
  bool square = false;    // the yaw test passes
  bool released = false;  // the object's body has gravity on (for the trailer: it is stopped)
  // Near and square: the mark is green. A released, accepted box is delivered.
  bool accepted() const { return present && near && square; }
};

class PlaceMark : public Component {
 public:
  bool targetActive = false;
  Ref<GameController> gameRoot;
  Ref<RigidBody> target;
  Ref<SceneObject> targetTrans;
  float distance = 0.0f, angle = 0.0f;
  bool eventSend = false;
  bool bellRinged = false;
  Ref<SceneObject> arrowObject;  // none where the arrow is a child of the place

  // Updated every frame with what the place judged (not present while it holds nothing).
  PlacementReadout readout;

  static constexpr Vec4 kWaiting{1, 1, 0, 1};
  static constexpr Vec4 kInPlace{0, 1, 0, 1};

  // Colours the mark: the material of the first renderer under the place, which every piece
  // of the mark painted in the same material shares. The material's alpha is kept, so a
  // see-through mark stays see-through.
  void SetMarkColor(const Vec4& c);
  Vec4 MarkColor() const;
  // Mark yellow and the arrow shown.
  void ResetCollider();

  void RemapRefs(const RefRemapper& m) override;

 protected:
  // Measures the held object against the place with the given yaw tolerance and keeps the
  // result in `readout`; false (and a readout not present) when nothing is held.
  bool Measure(float tolerance);
  void ShowArrow(bool on);
  void Forget();
  // The bell of the level, rung through the level controller.
  void Bell();
};

template <class Derived>
class PlaceMarkT : public PlaceMark {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// The drop place on the ground: setting the container down there ends the level.
class ContainerAtDrop : public PlaceMarkT<ContainerAtDrop> {
 public:
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

// A place for one of several containers, usually on top of a stack. Spent after one delivery.
class ContainerAtDestination : public PlaceMarkT<ContainerAtDestination> {
 public:
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

// The trailer's parking place under the portal crane: a trailer standing still and square on
// it starts the crane's countdown.
class ContainerAtTarget : public PlaceMarkT<ContainerAtTarget> {
 public:
  Ref<TrailerController> trailerScript;
  Ref<PortalCraneController> crane;
  bool countdownStarted = false;

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override;

  // The speed (km/h) of the trailer last seen, or a negative number when none was seen.
  float TrailerSpeed() const;
};

}  // namespace qs

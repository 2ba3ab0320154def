// What the three placement places share: the switch the level set-up turns on, the way back to
// the level controller, the colour of the mark and the arrow over it. Yellow means waiting,
// green in place. Watching what enters the place joins these with the placement rules.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class GameController;
class RigidBody;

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

  static constexpr Vec4 kWaiting{1, 1, 0, 1};
  static constexpr Vec4 kInPlace{0, 1, 0, 1};

  // Colours the mark (the material of the first renderer under the place).
  void SetMarkColor(const Vec4& c);
  // Mark yellow and the arrow shown.
  void ResetCollider();

  void RemapRefs(const RefRemapper& m) override;
};

template <class Derived>
class PlaceMarkT : public PlaceMark {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// The drop place on the ground: setting the container down there ends the level.
class ContainerAtDrop : public PlaceMarkT<ContainerAtDrop> {};

// A place for one of several containers, usually on top of a stack.
class ContainerAtDestination : public PlaceMarkT<ContainerAtDestination> {};

class TrailerController;
class PortalCraneController;

// The trailer's parking place under the portal crane.
class ContainerAtTarget : public PlaceMarkT<ContainerAtTarget> {
 public:
  Ref<TrailerController> trailerScript;
  Ref<PortalCraneController> crane;
  bool countdownStarted = false;
  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs

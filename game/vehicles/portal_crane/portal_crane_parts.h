// The portal crane's companion components: the two references its automatic sequence steers
// by, the spreader leveller, and the two halves of the luffing cylinder that keep facing each
// other as the jib moves.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class PortalCraneController;

// Fixed to the upper body: gives the crane its heading.
class LookatBase : public ComponentT<LookatBase> {
 public:
  Ref<PortalCraneController> crane;
  void Start() override;
  void RemapRefs(const RefRemapper& m) override;
};

// On the slewing axis: faces the crane's target. Runs before the crane, so the heading the
// crane compares with is this frame's.
class LookatContainer : public ComponentT<LookatContainer> {
 public:
  Ref<PortalCraneController> crane;
  Ref<SceneObject> target;
  bool targetSet = false;
  int executionPriority() const override { return -10; }
  void Start() override;
  void Update() override;
  // Turns to face the crane's target now, horizontally.
  void Face();
  void RemapRefs(const RefRemapper& m) override;
};

// Keeps the spreader level in pitch: world rotation (0, its yaw, its roll).
class PCSpreaderRotation : public ComponentT<PCSpreaderRotation> {
 public:
  Ref<SceneObject> spreaderTransform;  // none: its own object
  void Rotate();
  void RemapRefs(const RefRemapper& m) override { m(spreaderTransform); }
};

// The two halves of the luffing cylinder, each turning to face its aiming point on the other
// half, which it finds under "PortalCrane3" by its path.
class PortalCraneUpperArm : public ComponentT<PortalCraneUpperArm> {
 public:
  Ref<SceneObject> target;
  void Start() override;
  void Update() override;
  void Aim();
  void RemapRefs(const RefRemapper& m) override { m(target); }
};
class PortalCraneExtensionArm : public ComponentT<PortalCraneExtensionArm> {
 public:
  Ref<SceneObject> target;
  void Start() override;
  void Update() override;
  void Aim();
  void RemapRefs(const RefRemapper& m) override { m(target); }
};

}  // namespace qs

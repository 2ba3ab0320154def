// The marker arrow over a container or a place: it spins about the vertical, bobs up and down,
// and near the camera it shrinks and sinks toward its box, so it does not fill the view of a
// driver about to grip that box.
//
// The bob is kept as an offset from the arrow's centre and applied as a change of world height
// each frame, so an arrow under a moving parent follows it and still bobs about it. Distances are
// measured from the bob centre to the camera drawn on top (the highest depth of the enabled
// cameras), which is the one the player sees.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qs {

class Transform;

class MoveAndRotateArrow : public ComponentT<MoveAndRotateArrow> {
 public:
  // Tuning, in metres, seconds and degrees.
  static constexpr float kNearDistance = 20.0f;  // closer: sunk, still, a third of its size
  static constexpr float kFarDistance = 60.0f;   // farther: full size and bob speed
  static constexpr float kNearScale = 0.33f;
  static constexpr float kSunkOffset = -5.5f;   // the near arrow's offset below its centre
  static constexpr float kBobRange = 3.0f;      // the bob turns at this offset either way
  static constexpr float kFullBobSpeed = 6.0f;  // metres per second
  static constexpr float kSpinDegPerSecond = 120.0f;

  Transform* arrowTrans = nullptr;  // its own transform
  Vec3 arrowVector{0.0f};           // the working world position
  float arrowScale = 1.0f;          // the x scale found at start
  Vec3 initialPosition{0.0f};       // the bob centre, in the world
  float arrowMoveAmount = 0.0f;     // the bob offset
  int arrowMoveDirection = -1;
  float arrowMoveSpeed = kFullBobSpeed;
  Vec3 rotationVector{0.0f};  // the working Euler angles

  void Start() override;
  void Update() override;

  // The bob speed and scale factor for a camera `d` metres from the centre; sunk is set when
  // the arrow is near enough to drop and stop.
  struct Reach {
    float speed = kFullBobSpeed, scale = 1.0f;
    bool sunk = false;
  };
  static Reach ReachAt(float d);

  // One frame of `dt` seconds with the camera at `cameraPosition` (none: no camera drawn).
  void Step(float dt, const Vec3* cameraPosition);
};

}  // namespace qs

// The placement readout: while a container hangs from a spreader near the place it must go,
// a small plate shows how far its centre stands from the place's (metres, ground plane, one
// decimal) and how far it is turned off square (degrees), in white, turning green once both
// are inside what the place accepts.
//
// Where the numbers come from is a function (`source`), so the gauge neither knows the
// machines nor the places: the level scene hands it one that finds the hanging box and its
// place, and MeasurePlacementGap turns the two poses into the numbers. The yaw error is folded
// as the places fold it: a box may stand either way round, so 178 degrees off is 2 off.
//
// The component sits on an object that stays active; it shows and hides its `body`.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"

namespace qs {

class UiGraphic;

// How far a box is from its place.
struct PlacementGap {
  float distance = 0.0f;  // metres between the centres, in the ground plane
  float angle = 0.0f;     // degrees off square, folded into [0, 90]
};

// The yaw difference of two headings (degrees, any range), either way round: in [0, 90].
float FoldedYawError(float objectYaw, float placeYaw);
PlacementGap MeasurePlacementGap(const Vec3& boxPosition, float boxYaw, const Vec3& placePosition,
                                 float placeYaw);
// Inside the acceptance of a place: nearer than its radius and squarer than `yawTolerance`.
bool PlacementGapAccepted(const PlacementGap& gap, float yawTolerance);

// What a source reports for the frame: the gap and the yaw tolerance of the place it is to.
struct PlacementGaugeReading {
  PlacementGap gap;
  float yawTolerance = 5.0f;
};

class PlacementGauge : public ComponentT<PlacementGauge> {
 public:
  // Tuning: the gauge shows within this distance of the place, and its two colours.
  static constexpr float kShowWithin = 20.0f;
  static constexpr Vec4 kOutside{0.97f, 0.98f, 1.0f, 1.0f};
  static constexpr Vec4 kInside{0.30f, 0.92f, 0.45f, 1.0f};

  // The hanging box's gap to its place this frame, or nothing when no box hangs.
  std::function<std::optional<PlacementGaugeReading>()> source;
  Ref<SceneObject> body;  // shown and hidden
  Ref<UiText> distanceText, angleText;
  Ref<UiGraphic> rim;   // takes the colour too
  bool inside = false;  // the last reading shown was inside the acceptance

  void LateUpdate() override;
  // Shows a reading (or hides the gauge for none, or one beyond kShowWithin).
  void Show(const std::optional<PlacementGaugeReading>& reading);

  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs

/*
 * Turns two poses into a distance and a folded yaw error, and shows them on a plate. LateUpdate
 * asks source for a reading and passes it to Show, which hides the body or writes the texts and
 * colours. Without a source the plate stays hidden.
 */
#include "game/hud/placement_gauge.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/ui_graphic.h"
#include "game/flow/placement/place_mark.h"

namespace qs {

float FoldedYawError(float objectYaw, float placeYaw) {
  // fmod keeps the sign of its first operand: -10 becomes 170 below, then folds to 10.
  float f = std::fmod(objectYaw - placeYaw, 180.0f);
  if (f < 0) f += 180.0f;
  return std::min(f, 180.0f - f);
}

PlacementGap MeasurePlacementGap(const Vec3& boxPosition, float boxYaw, const Vec3& placePosition,
                                 float placeYaw) {
  const Vec2 d{boxPosition.x - placePosition.x, boxPosition.z - placePosition.z};
  return {glm::length(d), FoldedYawError(boxYaw, placeYaw)};
}

bool PlacementGapAccepted(const PlacementGap& gap, float yawTolerance) {
  // Both limits are strict, so a gap exactly on either is refused.
  return gap.distance < kPlaceRadius && gap.angle < yawTolerance;
}

void PlacementGauge::LateUpdate() {
  Show(source ? source() : std::nullopt);
}

void PlacementGauge::Show(const std::optional<PlacementGaugeReading>& reading) {
  const bool on = reading && reading->gap.distance <= kShowWithin;
  if (body && body->activeSelf() != on) body->SetActive(on);
  if (!on) {
    // Cleared so that a hidden gauge does not keep an earlier acceptance.
    inside = false;
    return;
  }
  inside = PlacementGapAccepted(reading->gap, reading->yawTolerance);
  const Vec4 c = inside ? kInside : kOutside;
  char buf[32];
  if (distanceText) {
    std::snprintf(buf, sizeof buf, "%.1f m", double(reading->gap.distance));
    distanceText->text = buf;
    distanceText->color = c;
  }
  if (angleText) {
    std::snprintf(buf, sizeof buf, "%.1f\xC2\xB0", double(reading->gap.angle));
    angleText->text = buf;
    angleText->color = c;
  }
  // The rim keeps its own alpha.
  if (rim) rim->color = {c.x, c.y, c.z, rim->color.w};
}

void PlacementGauge::RemapRefs(const RefRemapper& m) {
  m(body);
  m(distanceText);
  m(angleText);
  m(rim);
}

}  // namespace qs

// Tuning of the wheel model: the tyre curves and per-machine suspension presets.
//
// Every number that shapes how the machines drive lives here, commented, so a change of feel is
// a change of data. Springs follow from the load a wheel carries: a machine at rest sits with
// its suspension compressed by `sag` of its travel; dampers are a fraction of critical damping.
#pragma once

#include <cmath>
#include <string_view>

#include "engine/physics/wheel_collider.h"

namespace qs::wheel_tuning {

// Below this ground speed (m/s) slip is measured against it instead, so that slip stays finite
// at rest and the clamps do the holding.
constexpr float kMinSlipSpeed = 1.0f;
// The stop at the top of the travel is this many times stiffer than the spring.
constexpr float kBumpStopFactor = 20.0f;
// A wheel pushed into its stop leaves it at this fraction of its depth in the stop per step
// (a position correction, not a bounce).
constexpr float kBumpStopRecovery = 0.2f;
// Rolling resistance of truck tyres on concrete: the drag is this share of the wheel's load.
constexpr float kRollingResistance = 0.01f;
// The fastest a tyre's surface may run, m/s (108 km/h: beyond any yard machine's top speed and
// about an industrial tyre's rating). A driven wheel in the air stops gaining spin there.
constexpr float kMaxSurfaceSpeed = 30.0f;
// A wheel in the air slows by this fraction of its spin per second (bearing drag).
constexpr float kAirSpinDrag = 0.2f;
constexpr float kGravity = 9.81f;

// Truck tyres on dry concrete: grip peaks at 12 % slip and 8 degrees of slip angle.
constexpr TyreCurve kForwardFriction{0.12f, 1.0f, 0.75f};
constexpr TyreCurve kSidewaysFriction{8.0f, 0.95f, 0.7f};

struct WheelPreset {
  const char* machine;
  float vehicleMass;   // kg, laden as it usually drives
  int wheels;          // wheel colliders carrying it
  float radius;        // m
  float wheelMass;     // kg per wheel (rim and tyre)
  float travel;        // m of suspension travel
  float sag;           // fraction of the travel used up at rest
  float dampingRatio;  // of critical damping
};

inline constexpr WheelPreset kPresets[] = {
    {"port truck", 6000.0f, 4, 0.5f, 90.0f, 0.25f, 0.5f, 0.4f},
    {"sideloader truck", 16000.0f, 4, 0.52f, 110.0f, 0.25f, 0.5f, 0.4f},
    {"reachstacker", 45000.0f, 4, 0.8f, 300.0f, 0.2f, 0.5f, 0.45f},
    {"rtg crane", 50000.0f, 4, 0.9f, 350.0f, 0.15f, 0.5f, 0.5f},
    {"straddle carrier", 60000.0f, 4, 0.8f, 300.0f, 0.2f, 0.5f, 0.45f},
};

inline const WheelPreset& Preset(const char* machine) {
  for (const WheelPreset& p : kPresets)
    if (std::string_view(p.machine) == machine) return p;
  return kPresets[0];
}

inline void Apply(const WheelPreset& p, WheelCollider& w) {
  const float load = p.vehicleMass * kGravity / float(p.wheels);
  w.radius = p.radius;
  w.wheelMass = p.wheelMass;
  w.suspensionDistance = p.travel;
  w.spring = load / (p.sag * p.travel);
  w.damper = 2.0f * p.dampingRatio * std::sqrt(w.spring * p.vehicleMass / float(p.wheels));
  w.forwardFriction = kForwardFriction;
  w.sidewaysFriction = kSidewaysFriction;
}

}  // namespace qs::wheel_tuning

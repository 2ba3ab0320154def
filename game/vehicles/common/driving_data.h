// The wheeled machines' driving data, as read from assets/machines/driving.json: one section per
// machine key (and one for the trailers), every number with a note on why it is what it is.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace qs {

// How a machine's wheels carry it; the springs follow from the load each wheel takes at rest.
struct WheelSetup {
  float travel = 0.2f;         // m of suspension travel
  float sag = 0.5f;            // share of the travel used up at rest
  float dampingRatio = 0.45f;  // of critical damping
  float wheelMass = 100.0f;    // kg per wheel collider (rim and tyre, twins counted together)
};

struct MachineDriving {
  float maxMotorTorque = 0.0f;    // N m per driven wheel at full pedal in gear 0
  float maxSteeringAngle = 0.0f;  // degrees
  float brakeForce = 0.0f;        // N m per wheel, full brake
  float maxRpm = 0.0f;            // the gear limits' ceiling, compared with wheel rpm
  float maxSpeed = 0.0f;          // km/h, its own top speed
  // How a stored speed upgrade (km/h, as the showroom sells it) maps onto the machine: the first
  // stored speed gives maxSpeed, every stored km/h above it `storedSpeedGain` km/h more, up to
  // the cap at which the machine still stays upright. First 0: no stored speed.
  float storedSpeedFirst = 0.0f;
  float storedSpeedGain = 0.0f;
  float topSpeedCap = 0.0f;
  float speedLimitForSteering = 20.0f;  // km/h where the lock has fallen to half
  float centerOfMassHeight = 1.0f;      // above the ground, in the root's frame
  float centerOfMassZ = 0.0f;           // along the machine
  bool limitToFirstGear = false;
  WheelSetup wheels;
};

struct TrailerDriving {
  float brakeForce = 0.0f;
  float maxRpm = 0.0f;
  float centerOfMassHeight = 1.0f;
  float centerOfMassZ = 0.0f;
  // The fifth wheel: the trailer pitches and rolls on it a little and turns on it up to a stop.
  float hitchPitch = 10.0f;  // degrees either way
  float hitchRoll = 3.0f;
  float hitchYaw = 85.0f;
  WheelSetup wheels;
};

struct DrivingData {
  MachineDriving straddle, reachstacker, rtg, truck, sideloader;
  TrailerDriving trailer;
  // The section of a wheeled machine by vehicle index; null for the cranes on rails.
  const MachineDriving* ForVehicle(int index) const;
};

class AudioSource;
class SimpleCarController;
class TrailerController;
struct MachineModel;

// The wiring SetUpDriving does for one machine (vehicle index `vehicleIndex`) and for a trailer
// behind its tractor, for scenes of their own (tests, the proving ground).
void SetUpWheeledMachine(const MachineModel& model, SimpleCarController& car,
                         const MachineDriving& d, int vehicleIndex, AudioSource* engine);
void SetUpTrailerDriving(const MachineModel& model, TrailerController& trailer,
                         SimpleCarController& truck, const MachineModel& truckModel,
                         const TrailerDriving& d);

// Reads the file; on a fault, names the file and the entry and leaves `out` untouched.
bool LoadDrivingData(const std::string& path, DrivingData* out, std::string* error);
bool LoadDrivingDataFromString(const std::string& json, const std::string& fileName,
                               DrivingData* out, std::string* error);
// The game's driving data, read once from the asset folder; a bad file stops the game with
// exit code 1 and the fault on the error stream.
const DrivingData& SharedDrivingData();

}  // namespace qs

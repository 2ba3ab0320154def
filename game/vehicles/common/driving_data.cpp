/*
 * Turns the driving JSON into a DrivingData: the text is read with a size bound, parsed, then
 * walked section by section through one DimReader, which holds the first failure text to report.
 * The loaders return false with a message and leave the choice of what to do to the caller;
 * SharedDrivingData ends the program instead, and otherwise keeps one copy that later calls share.
 */
#include "game/vehicles/common/driving_data.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "game/flow/display_texts.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {
namespace {

constexpr size_t kMaxFileBytes = size_t(1) << 20;

// Used for machines and the trailer alike, nested in the section being read. Travel and sag have
// lower limits above zero because the wheel setup divides by their product to get the spring rate.
void ReadWheels(DimReader& r, WheelSetup* w) {
  r.Section("wheels", [&](DimReader& s) {
    s.Num("travel", &w->travel, 0.02f, 1.0f);
    s.Num("sag", &w->sag, 0.1f, 0.9f);
    s.Num("dampingRatio", &w->dampingRatio, 0.05f, 2.0f);
    s.Num("wheelMass", &w->wheelMass, 10.0f, 5000.0f);
  });
}

void ReadMachine(DimReader& r, const char* key, MachineDriving* d) {
  r.Section(key, [&](DimReader& s) {
    s.Num("maxMotorTorque", &d->maxMotorTorque, 0.0f, 1e6f);
    s.Num("maxSteeringAngle", &d->maxSteeringAngle, 0.0f, 89.0f);
    s.Num("brakeForce", &d->brakeForce, 0.0f, 1e7f);
    s.Num("maxRpm", &d->maxRpm, 1.0f, 10000.0f);
    s.Num("maxSpeed", &d->maxSpeed, 1.0f, 200.0f);
    s.Num("storedSpeedFirst", &d->storedSpeedFirst, 0.0f, 200.0f);
    s.Num("storedSpeedGain", &d->storedSpeedGain, 0.0f, 1.0f);
    s.Num("topSpeedCap", &d->topSpeedCap, 1.0f, 200.0f);
    // Compares two entries, so it has to come after both are read: a maxSpeed of 30 with a
    // topSpeedCap of 25 fails, equal values pass.
    s.Check(d->topSpeedCap >= d->maxSpeed, "topSpeedCap", "must not be under maxSpeed");
    s.Num("speedLimitForSteering", &d->speedLimitForSteering, 1.0f, 200.0f);
    s.Num("centerOfMassHeight", &d->centerOfMassHeight, 0.0f, 30.0f);
    s.Num("centerOfMassZ", &d->centerOfMassZ, -20.0f, 20.0f);
    // The flag is written as a number in the file: 0.5 lies within the limits but fails the check,
    // so only an exact 0 or 1 counts.
    float first = 0.0f;
    s.Num("limitToFirstGear", &first, 0.0f, 1.0f);
    s.Check(first == 0.0f || first == 1.0f, "limitToFirstGear", "must be 0 or 1");
    d->limitToFirstGear = first == 1.0f;
    ReadWheels(s, &d->wheels);
  });
}

void ReadTrailer(DimReader& r, TrailerDriving* d) {
  r.Section("trailer", [&](DimReader& s) {
    s.Num("brakeForce", &d->brakeForce, 0.0f, 1e7f);
    s.Num("maxRpm", &d->maxRpm, 1.0f, 10000.0f);
    s.Num("centerOfMassHeight", &d->centerOfMassHeight, 0.0f, 30.0f);
    s.Num("centerOfMassZ", &d->centerOfMassZ, -20.0f, 20.0f);
    s.Num("hitchPitch", &d->hitchPitch, 0.0f, 45.0f);
    s.Num("hitchRoll", &d->hitchRoll, 0.0f, 45.0f);
    s.Num("hitchYaw", &d->hitchYaw, 10.0f, 170.0f);
    ReadWheels(s, &d->wheels);
  });
}

}  // namespace

// The pointer leads into this object and is valid only as long as it lives. A machine marked
// wheeled in kMachines needs a case here, since the loader writes through the result.
const MachineDriving* DrivingData::ForVehicle(int index) const {
  switch (index) {
    case kStraddle:
      return &straddle;
    case kReachstacker:
      return &reachstacker;
    case kRtgCrane:
      return &rtg;
    case kPortTruck:
      return &truck;
    case kSideloader:
      return &sideloader;
    default:
      return nullptr;
  }
}

bool LoadDrivingDataFromString(const std::string& json, const std::string& fileName,
                               DrivingData* out, std::string* error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    *error = fileName + ": not valid JSON: " + e.what();
    return false;
  }
  // Filled apart from `out`, which is assigned only once the reader reports no fault.
  DrivingData next;
  DimReader r(j, fileName);
  // The const_cast is sound because `next` itself is not const.
  for (const MachineInfo& m : kMachines)
    if (m.wheeled)
      ReadMachine(r, std::string(m.key).c_str(),
                  const_cast<MachineDriving*>(next.ForVehicle(m.index)));
  ReadTrailer(r, &next.trailer);
  r.Finish();
  if (!r.ok()) {
    *error = r.error();
    return false;
  }
  *out = next;
  return true;
}

bool LoadDrivingData(const std::string& path, DrivingData* out, std::string* error) {
  std::string text, why;
  if (!ReadBoundedFile(path, kMaxFileBytes, &text, &why)) {
    *error = path + ": cannot be opened: " + why;
    return false;
  }
  return LoadDrivingDataFromString(text, path, out, error);
}

// The first call does the reading, and `loaded` is set only after it succeeds.
const DrivingData& SharedDrivingData() {
  static DrivingData data;
  static bool loaded = false;
  if (!loaded) {
    std::string error;
    if (!LoadDrivingData(AssetDir() + "/machines/driving.json", &data, &error)) {
      Log::Error(error);
      std::fprintf(stderr, "quayside: %s\n", error.c_str());
      std::exit(1);
    }
    loaded = true;
  }
  return data;
}

}  // namespace qs

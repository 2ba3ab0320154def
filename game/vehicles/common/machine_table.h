// The seven machines of the yard in one table: index, names, tag, stored keys. Switching,
// damage, showroom, menus and autoplay all read this table instead of switching over indices.
#pragma once

#include <array>
#include <string_view>

namespace qs {

enum VehicleIndex : int {
  kStraddle = 0,
  kReachstacker = 1,
  kRtgCrane = 2,
  kPortTruck = 3,
  kPortalCrane = 4,
  kShipCrane = 5,
  kSideloader = 6,
};
inline constexpr int kVehicleCount = 7;

struct MachineInfo {
  int index;
  std::string_view key;       // short name used in data files, the command line and logs
  std::string_view rootName;  // the root object's name in the level scene
  std::string_view tag;       // the root object's tag
  std::string_view lifeKey;   // stored life, empty for the cranes on rails
  std::string_view speedKey;  // stored top speed, empty where nothing is upgraded
  bool wheeled;               // drives with the wheeled driving model
};

inline constexpr std::array<MachineInfo, kVehicleCount> kMachines{{
    {kStraddle, "straddle", "straddleObj", "StraddleCarrier", "StraddleLife", "StraddleSpeed",
     true},
    {kReachstacker, "reachstacker", "reachObj", "Reachstacker", "ReachstackerLife",
     "ReachstackerSpeed", true},
    {kRtgCrane, "rtg", "rtgObj", "RtgCrane", "RtgLife", "", true},
    {kPortTruck, "truck", "truckObj", "PortTruck", "TruckLife", "TruckSpeed", true},
    {kPortalCrane, "portal", "portalCraneObj", "PortalCrane", "", "", false},
    {kShipCrane, "ship", "shipCraneObj", "ShipCrane", "", "", false},
    {kSideloader, "sideloader", "sideloaderTruckObj", "SideloaderTruck", "SideloaderLife",
     "SideloaderSpeed", true},
}};

inline constexpr const MachineInfo* MachineByIndex(int index) {
  return index >= 0 && index < kVehicleCount ? &kMachines[size_t(index)] : nullptr;
}
inline constexpr const MachineInfo* MachineByKey(std::string_view key) {
  for (const MachineInfo& m : kMachines)
    if (m.key == key) return &m;
  return nullptr;
}

}  // namespace qs

// The scene builder's seams for the machines' working parts: once every machine's model stands
// in the level scene, each of these wires one concern onto the models (the order is the order
// of the calls in the scene builder: driving, coupling, trucks and sideloader, then the other
// machines' equipment).
#pragma once

#include <array>

#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

class Scene;
class GameController;
struct YardData;

struct LevelMachineModels {
  std::array<MachineModel, kVehicleCount> machines;  // by vehicle index
  MachineModel trailer;                              // the port truck's
  MachineModel autoTruck, autoTrailer;               // the automatic truck's
};

// Wheel colliders, dynamic bodies, driving models and lamps of every wheeled machine, the
// trailers' wheels and hitches (game/vehicles/common/driving_setup.cpp).
void SetUpDriving(Scene& scene, GameController& gc, const LevelMachineModels& models,
                  const MachineDimensions& dims);
// The spreader triggers and every machine's coupling references
// (game/vehicles/common/coupling_setup.cpp).
void SetUpCoupling(Scene& scene, GameController& gc, const LevelMachineModels& models);
// The port truck, the automatic truck with its route, and the sideloader's equipment
// (game/vehicles/truck/truck_setup.cpp).
void SetUpTrucksAndSideloader(Scene& scene, GameController& gc, const LevelMachineModels& models,
                              const YardData& yard);
// Each handling machine's equipment: its controller's part references, its coupling and its
// control tuning, from its model (game/vehicles/<machine>/<machine>_setup.cpp).
void SetUpStraddle(Scene& scene, GameController& gc, const LevelMachineModels& models,
                   const YardData& yard);
void SetUpReachstacker(Scene& scene, GameController& gc, const LevelMachineModels& models,
                       const YardData& yard);
void SetUpRtg(Scene& scene, GameController& gc, const LevelMachineModels& models,
              const YardData& yard);
void SetUpPortalCrane(Scene& scene, GameController& gc, const LevelMachineModels& models,
                      const YardData& yard);
void SetUpShipCrane(Scene& scene, GameController& gc, const LevelMachineModels& models,
                    const YardData& yard);

}  // namespace qs

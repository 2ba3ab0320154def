// The yard's fixed scenery, built from the yard data: the ground and its surfaces (asphalt
// lanes with their paint, concrete pads and quay, crane rails, the railway, the moving harbour
// water behind the quay wall with its bollards and fenders), light masts beside the lanes and
// round the yard, the skyline and clouds, the moored container ship under the ship-to-shore
// crane and the train of flat wagons. Hatch covers, wagon decks and masts are solid, so boxes set
// down on them rest there.
#pragma once

#include "engine/core/math.h"

namespace qs {

class Scene;
class SceneObject;
struct YardData;

// Measures of the ship and the train that the layout must agree with.
struct SceneryMeasures {
  // The ship: hatch covers' top = the "containerShip" corner's height - 1.295 (its tier 0 stands
  // on them); the hull's side lies this far outside the outer columns' middles.
  static constexpr float kShipSideMargin = 1.265f + 1.6f;
  static constexpr float kWaterBelowGround = 2.5f;  // the harbour's surface under the quay top
  // The train: rails' top = the "containerTrain" corner's height - 1.295 - 1.155 (the wagon
  // deck above the rail), the wagons 21.6 m apart.
  static constexpr float kWagonDeckAboveRail = 1.155f;
  static constexpr float kWagonPitch = 21.6f;
  static constexpr int kWagons = 8;
};

// Builds everything under one root object, "YardScenery", and returns it; also sets the scene's
// light to the yard's ground height.
SceneObject* BuildYardScenery(Scene& scene, const YardData& yard);

}  // namespace qs

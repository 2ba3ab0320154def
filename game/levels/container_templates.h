// The level's object templates: 20 containers (10 plain ones in the operators' liveries, 10
// marked ones in one bright livery a player picks out from every camera), the two arrows, the
// destination frame and the two stop markers. Templates are ordinary objects kept inactive;
// the stack builder copies them.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace qs {

class GameController;

// Scene facts the builder relies on. A box's length runs along its own x: standing in the yard
// it has a yaw of 90 (as the corner objects, the loose boxes' Euler(0, 90, 0) and the
// destinations' fixed Euler(90, 90, 0) do), so its length lies along world Z. Keeping every
// box and place at a yaw near 90 keeps the placement test's yaw comparison clear of 0/360.
inline constexpr Vec3 kContainerSize{2.44f, 2.59f,
                                     12.19f};  // 40 ft in the world: x across, y up, z along
inline constexpr Vec3 kContainerLocalSize{12.19f, 2.59f, 2.44f};  // the same in its own axes
inline constexpr float kGroundY = -69.57f;
inline constexpr float kArrowRise = 8.0f;            // arrows hang this far above their box
inline constexpr float kStopMarkerOffset = 3.65f;    // the sideloader parks this far beside a box
inline constexpr Vec3 kDestinationEuler{90, 90, 0};  // every destination's fixed rotation
// A loaded 40 ft box: between the 3.7 t tare and the 30.5 t gross of the type, the typical
// export load.
inline constexpr float kContainerMass = 20000.0f;
inline constexpr int kPlainTemplates = 10, kMarkedTemplates = 10;

struct LevelTemplates {
  std::vector<Ref<SceneObject>> containers;  // plain first, then marked
  Ref<SceneObject> arrowGreen, arrowRed, containerDestination, vehicleStopTargetObj,
      vehicleStopTarget2Obj;
};

// Builds the templates, inactive, under one inactive root.
LevelTemplates BuildLevelTemplates(Scene& scene, GameController* gameRoot);

// A marker arrow (pointing down, hovering and turning) in the given colour, as a template.
SceneObject* MakeArrow(Scene& scene, const char* name, const Vec4& color, Transform* parent);

}  // namespace qs

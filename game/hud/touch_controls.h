// The level scene's thumb controls and the "turn your phone" screen, built on the HUD canvas.
//
// Layout, for a phone held in landscape (and any 16:9 window): the steering thumb (or the
// four-way thumb, with gas and steering combined) rests in the bottom-left corner under the
// attach button, the Q/E slider above it beside that button; the W/S and Z/X sliders stand in
// the bottom right, left of the C and V buttons; the speedometer keeps the middle. Nothing lies
// under the HUD's plates or buttons at any landscape size from 844 x 390 up.
//
// Who shows what: the level controller and the machines show and hide the Z/X and Q/E thumbs
// per machine (zxThumbObj, qeThumbObj); TouchControls shows the driving thumbs (steering and
// W/S, or the four-way) in the touch scheme whenever the machine HUD is up, which it reads from
// the C button, the one control every machine and every HUD hiding shares. At level start it
// initialises the thumbs and applies the transparent option; while the screen is taller than
// wide it covers everything with the turn-your-phone screen and pauses a running game.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"

namespace qs {

class DisplayTexts;
class GameController;
class Scene;
class ThumbControl;

class TouchControls : public ComponentT<TouchControls> {
 public:
  Ref<GameController> gameRoot;
  Ref<SceneObject> adThumb2WayObj, adThumb4WayObj, wsThumbObj, zxThumbObj, qeThumbObj;
  Ref<ThumbControl> steeringThumb, fourWayThumb, wsThumb, zxThumb, qeThumb;
  // The centre marks on the thumbs' bases (hidden by the transparent option).
  std::vector<Ref<SceneObject>> knobCenterObjs;
  Ref<SceneObject> portraitObj;
  // Whether the turn-your-phone screen paused the game (for the log and tests).
  bool pausedForPortrait = false;

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& m) override;

  // The option's look: the images of the thumbs and of the attach, spreader, C and V buttons in
  // white at 40 % opacity, the centre marks hidden. Images that draw nothing (touch areas) stay.
  void ApplyTransparent();
  // Whether the driving thumbs belong on screen now.
  bool DrivingThumbsShown() const;
};

// Builds the thumbs on the HUD canvas and the turn-your-phone screen over everything, hands the
// Z/X and Q/E thumbs to the level controller, and returns the component that runs them.
TouchControls* BuildTouchControls(Scene& scene, SceneObject* canvas, GameController* gc,
                                  const DisplayTexts& texts, int language);

}  // namespace qs

// The level HUD's controls and indicators beside the panels: the attach button T with its
// lamp, the switch-machine button C, the view button V, the reachstacker's spreader button, the
// navigation arrow and the placement readout; and the animators of the pause clock and the
// success heading. BuildLevelPanels calls it once the panels exist.
#pragma once

#include <string>

namespace qs {

class Scene;
class SceneObject;
class DisplayTexts;
struct LevelPanels;

// Layout, in canvas units of the 1280 x 720 reference (a 19.5:9 phone shows 1412 x 652): the
// thumbs rest on the two lower sides, so the attach button (the one pressed most) and the
// spreader button stand on the left edge, C and V on the right edge, all above the bottom
// band the thumb controls take and clear of the speedometer in the middle. The navigation
// arrow and the readout sit in the top row between the containers counter and the life card.
void BuildHudIndicators(Scene& scene, SceneObject* canvas, const DisplayTexts& texts, int language,
                        const std::string& code, LevelPanels& p);

}  // namespace qs

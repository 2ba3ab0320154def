// The damage panel's own record of its widgets, kept on the panel's root object by the panel
// builder, so that the level controller can take them from the panel it already knows
// (repairPanelObj) and bind the one repair button to its handler.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"

namespace qs {

class DamagePanel : public ComponentT<DamagePanel> {
 public:
  Ref<UiText> vehicleRepairText, repairWatchText, damagedText, coinsText;
  Ref<SceneObject> coinsRepairObj;
  Ref<UiButton> repairButton;
  // What the repair button does; the level controller sets it (once) when it takes the panel.
  std::function<void()> onRepairClick;

  // Binds the button to onRepairClick (the builder calls it once).
  void BindButton();
  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs

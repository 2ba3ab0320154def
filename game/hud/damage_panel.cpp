#include "game/hud/damage_panel.h"

namespace qs {

void DamagePanel::BindButton() {
  if (!repairButton) return;
  // Through a reference to the panel, so a press after the panel is gone does nothing.
  repairButton->onClick.AddListener([self = Ref<DamagePanel>(this)] {
    if (self && self->onRepairClick) self->onRepairClick();
  });
}

void DamagePanel::RemapRefs(const RefRemapper& m) {
  m(vehicleRepairText);
  m(repairWatchText);
  m(damagedText);
  m(coinsText);
  m(coinsRepairObj);
  m(repairButton);
}

}  // namespace qs

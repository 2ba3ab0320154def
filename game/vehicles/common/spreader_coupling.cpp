#include "game/vehicles/common/spreader_coupling.h"

#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

void SpreaderCoupling::RemapRefs(const RefRemapper& m) {
  m(fl);
  m(fr);
  m(rl);
  m(rr);
  m(body);
  m(spreaderRigidbody);
  m(spawnPivot);
  m(containerObject);
}

}  // namespace qs

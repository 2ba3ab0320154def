#include "engine/physics/configurable_joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace qs {

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::ConfigurableJoint(const ConfigurableJoint& o)
    : ComponentT<ConfigurableJoint>(o),
      xMotion(o.xMotion),
      yMotion(o.yMotion),
      zMotion(o.zMotion),
      angularXMotion(o.angularXMotion),
      angularYMotion(o.angularYMotion),
      angularZMotion(o.angularZMotion),
      connectedBody(o.connectedBody) {}

ConfigurableJoint::~ConfigurableJoint() {
  if (world_) world_->removeJoint(this);
}

void ConfigurableJoint::OnEnable() {
  scene().system<PhysicsWorld>().addJoint(this);
}

void ConfigurableJoint::OnDisable() {
  if (world_) world_->removeJoint(this);
}

bool ConfigurableJoint::Applied::operator==(const Applied& o) const {
  for (int i = 0; i < 6; ++i)
    if (m[i] != o.m[i]) return false;
  return body == o.body && connected == o.connected;
}

ConfigurableJoint::Applied ConfigurableJoint::wanted() const {
  Applied a;
  a.m[0] = xMotion;
  a.m[1] = yMotion;
  a.m[2] = zMotion;
  a.m[3] = angularXMotion;
  a.m[4] = angularYMotion;
  a.m[5] = angularZMotion;
  a.body = ownBody_ && ownBody_->bulletBody() ? ownBody_ : nullptr;
  RigidBody* c = connectedBody.get();
  // A connected body that is switched off or not yet made counts as the world until it is.
  if (c && c->world_ && c->bulletBody() && c != a.body) a.connected = c;
  return a;
}

bool ConfigurableJoint::allLocked() const {
  for (JointMotion m : applied_.m)
    if (m != JointMotion::Locked) return false;
  return true;
}

}  // namespace qs

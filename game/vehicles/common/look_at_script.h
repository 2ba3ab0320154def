// A machine's guidance pointer: turns its object to face `path` every frame (world up kept).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class LookAtScript : public ComponentT<LookAtScript> {
 public:
  Ref<SceneObject> path;

  void LateUpdate() override {
    if (SceneObject* p = path.get()) {
      const Vec3 at = p->transform().position();
      Vec3 here = transform().position();
      if (glm::length(Vec3(at.x - here.x, 0, at.z - here.z)) > 1e-3f)
        transform().lookAt(Vec3(at.x, here.y, at.z));
    }
  }
  void RemapRefs(const RefRemapper& m) override { m(path); }
};

}  // namespace qs

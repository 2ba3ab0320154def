/*
 * Ties a component to its owner and scene: activity changes are reported by comparing with the
 * last reported state, and timed calls are handed to the scene under the component and a name.
 */
#include "engine/core/component.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace qs {

// A transform whose scene object has no copy in the map keeps pointing where it did.
void RefRemapper::operator()(Transform*& t) const {
  if (!t) return;
  if (Object* o = lookup(&t->gameObject())) t = &static_cast<SceneObject*>(o)->transform();
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  syncActive();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::syncActive() {
  if (!registered_ || destroyPending_) return;
  const bool now = isActiveAndEnabled();
  if (now == notifiedActive_) return;
  // Stored before the callback, so a setEnabled call made inside OnEnable or OnDisable compares
  // with the new state.
  notifiedActive_ = now;
  if (now)
    OnEnable();
  else
    OnDisable();
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
  scene().AddTimer(*this, name, Time::time() + double(delay), std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { scene().CancelTimers(*this, name); }

bool Component::IsInvoking(const std::string& name) const { return scene().HasTimer(*this, name); }

}  // namespace qs

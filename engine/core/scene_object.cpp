/*
 * Activity in the hierarchy is not cached here: it is worked out by walking up the parents, and
 * changes are pushed down to the components of the whole subtree.
 */
#include "engine/core/scene_object.h"

#include "engine/core/scene.h"

namespace qs {

SceneObject::SceneObject(Scene& scene, std::string n) : scene_(&scene), transform_(*this) {
  name = std::move(n);
}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  syncSubtree();
}

void SceneObject::onHierarchyActiveMaybeChanged(bool wasActive) {
  // wasActive is the state before the change; a move between two active parents skips the walk.
  if (wasActive != activeInHierarchy()) syncSubtree();
}

void SceneObject::syncSubtree() {
  for (auto& c : components_) c->syncActive();
  for (Transform* ch : transform_.children()) ch->gameObject().syncSubtree();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Only queues the component; Start is left to the scene's start pass.
  scene_->registerComponent(raw);
}

}  // namespace qs

/*
 * An object owns its components and its transform, and the transforms' links form the tree that
 * the lookups walk. AddComponent passes a new component to attach, which queues it with the scene.
 * The lookups match by dynamic_cast, so T may be a base class, and they skip components marked for
 * destruction.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace qs {

class Scene;

class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;

  std::string tag = "Untagged";
  int layer = 0;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // Gives the first match in order of addition; a disabled component or an inactive object still
  // counts.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->destroyPending()) return t;
    return nullptr;
  }
  // Searches depth first, starting with this object; the activity test looks at objects, not at a
  // component's enabled flag.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Appends to out without clearing it.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->destroyPending()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  // Starts at this object and, unlike the child lookups, takes inactive ones too.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  // Still lists components marked for destruction until they are flushed; adding one can
  // invalidate iterators.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void onHierarchyActiveMaybeChanged(bool wasActive);
  void syncSubtree();

  Scene* scene_;
  Transform transform_;
  bool activeSelf_ = true;
  // Declared after transform_, so components are destroyed first, while the transform still
  // exists.
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace qs

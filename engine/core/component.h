// Component: a behaviour attached to a scene object.
//
// Callbacks, in the order the frame loop runs them: OnEnable then Start (once, before the first
// fixed step and the first update after the component exists and is active), FixedUpdate (every
// physics step), Update, LateUpdate (every frame), OnTriggerEnter/Exit (after a physics step),
// OnDisable when it stops being active and enabled, OnDestroy at the end of the frame in which it
// or its object was destroyed. Components refer to each other through Ref<> or plain pointer
// fields set by a scene builder; a component that holds such fields overrides RemapRefs so that
// Instantiate can point the copy's references at the copied objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace qs {

class SceneObject;
class Transform;
class Scene;
class Collider;  // defined by the physics layer
class Component;

// Maps originals to their copies during Instantiate.
class RefRemapper {
 public:
  void add(const Object* from, Object* to) { map_[from] = to; }
  Object* lookup(const Object* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }
  template <class T>
  void operator()(Ref<T>& r) const {
    if (Object* o = lookup(r.raw())) r = Ref<T>(static_cast<T*>(o));
  }
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  void operator()(T*& p) const {
    if (Object* o = lookup(p)) p = static_cast<T*>(o);
  }
  template <class T>
  void operator()(std::vector<T>& v) const {
    for (auto& e : v) (*this)(e);
  }
  // Transforms are not Objects; they map through their scene objects.
  void operator()(Transform*& t) const;

 private:
  std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  uint64_t sequence() const { return sequence_; }

  // Lower runs earlier within a frame; equal priorities run in creation order.
  virtual int executionPriority() const { return 0; }

  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

  // Calls fn after delay seconds of scaled time, unless cancelled or this component is gone.
  void Invoke(const std::string& name, float delay, std::function<void()> fn);
  // Cancels the pending calls of that name, or all of this component's when the name is empty.
  void CancelInvoke(const std::string& name = "");
  bool IsInvoking(const std::string& name) const;

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual void RemapRefs(const RefRemapper& /*remap*/) {}

 protected:
  // Copies take the fields of a component, never its place in a scene.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

 private:
  friend class Scene;
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool registered_ = false;     // has passed through the start pass at least once
  bool notifiedActive_ = false;  // last state reported through OnEnable/OnDisable
  bool destroyCalled_ = false;   // OnDestroy has run (it runs once, however it was destroyed)
  uint64_t sequence_ = 0;
  void syncActive();
};

// Base for concrete components: supplies Clone through the copy constructor.
template <class Derived>
class ComponentT : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace qs

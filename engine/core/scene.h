// Scene: owns its objects, runs their components in execution order, holds timed calls and the
// per-scene systems (physics and the like).
//
// Rules it keeps:
// - Components added during a frame join the execution order at the next start pass, so a list
//   being iterated never changes under the loop; removal happens only at the end of the frame.
// - Destroy marks at once and deletes at the end of the frame; OnDisable (if it was enabled) and
//   OnDestroy run then, and every Ref<> to the object or its components reads as null after.
// - Execution order is (priority, creation sequence), stable across frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace qs {

class Scene;

// A per-scene engine service stepped with the fixed steps (physics is one).
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // Before the components' FixedUpdate of each fixed step.
  virtual void BeforeFixedUpdate() {}
  // After the components' FixedUpdate: advance dt and dispatch what happened.
  virtual void Step(float /*dt*/) {}
  // When a scene object is about to be deleted (its components got OnDestroy already).
  virtual void OnObjectDeleted(SceneObject& /*obj*/) {}
};

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of original (children and components); references inside the copied hierarchy
  // are remapped to the copies. The copy keeps original's local pose under the new parent.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position,
                           const Quat& rotation, Transform* parent = nullptr);
  void Destroy(SceneObject* obj);
  void Destroy(Component* c);

  // By name, or by path "A/B/C" from a root object. Active objects only unless asked.
  SceneObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
  SceneObject* FindWithTag(const std::string& tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;
  std::vector<SceneObject*> roots() const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->destroyPending() || (!includeInactive && !o->activeInHierarchy())) continue;
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->destroyPending()) out.push_back(t);
    }
    return out;
  }

  // The scene's system of type T, made on first use with T(Scene&).
  template <class T>
  T& system() {
    auto it = systemIndex_.find(typeid(T));
    if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    systemIndex_[typeid(T)] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* findSystem() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Frame-loop steps, in the order FrameLoop calls them.
  void StartPending();
  void FixedStep(float dt);
  void RunUpdate();
  void RunLateUpdate();
  void RunTimers(double now);
  void FlushDestroyed();

  // Timed calls (Component::Invoke goes through these).
  void AddTimer(Component& owner, const std::string& name, double due, std::function<void()> fn);
  void CancelTimers(const Component& owner, const std::string& name);
  bool HasTimer(const Component& owner, const std::string& name) const;

  // Trigger events found by a system during a step are dispatched through this, so that a
  // component that is inactive, disabled or destroyed never hears of them.
  static void Dispatch(Component& c, void (Component::*fn)(Collider&), Collider& other);

 private:
  friend class SceneObject;
  void registerComponent(Component* c);
  void mergePending();
  void startReady();
  void collectSubtree(SceneObject* o, std::vector<SceneObject*>& out);
  void deleteNow(std::vector<SceneObject*>& subtree);
  static void Finish(Component& c);
  SceneObject* copyTree(const SceneObject& src, Transform* parent, RefRemapper& map,
                        std::vector<Component*>& made);

  struct Timer {
    Ref<Component> owner;
    std::string name;
    double due;
    uint64_t seq;
    std::function<void()> fn;
    bool cancelled = false;
  };

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> ordered_;    // execution order
  std::vector<Component*> pending_;    // added since the last start pass
  std::vector<Component*> unstarted_;  // registered, not yet started (e.g. inactive)
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::vector<Timer> timers_;
  uint64_t timerSeq_ = 0;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::unordered_map<std::type_index, SceneSystem*> systemIndex_;
  bool tearingDown_ = false;
};

}  // namespace qs

// A component that writes every engine callback it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace qs::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public ComponentT<Probe> {
 public:
  explicit Probe(std::string label = "p", int priority = 0) : label(std::move(label)), priority(priority) {}
  std::string label;
  int priority;
  // Wired by the test; Instantiate must remap it when it points inside the copy.
  Ref<Probe> buddy;
  SceneObject* target = nullptr;

  int executionPriority() const override { return priority; }
  void Start() override { log("Start"); }
  void Update() override { log("Update"); }
  void LateUpdate() override { log("LateUpdate"); }
  void FixedUpdate() override { log("FixedUpdate"); }
  void OnEnable() override { log("OnEnable"); }
  void OnDisable() override { log("OnDisable"); }
  void OnDestroy() override { log("OnDestroy"); }
  void RemapRefs(const RefRemapper& m) override {
    m(buddy);
    m(target);
  }

 private:
  void log(const char* what) { Journal().push_back(label + ":" + what); }
};

// Records where the fixed-step hooks of a scene system fall among the components' callbacks.
class ProbeSystem : public SceneSystem {
 public:
  explicit ProbeSystem(Scene&) {}
  void BeforeFixedUpdate() override { Journal().push_back("sys:push"); }
  void Step(float) override { Journal().push_back("sys:step"); }
};

}  // namespace qs::test

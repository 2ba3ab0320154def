/*
 * Maps names to builders and owns the single active scene. LoadScene only records a name;
 * ApplyPendingLoad later hands it to LoadSceneNow, which unloads the old scene and then fills an
 * empty new one through its builder. Unload runs the hooks before the scene is freed.
 */
#include "engine/core/scene_manager.h"

#include <map>

#include "engine/core/log.h"

namespace qs {
namespace {

std::map<std::string, SceneBuilder>& Builders() {
  static std::map<std::string, SceneBuilder> b;
  return b;
}
std::unique_ptr<Scene> gActive;
std::string gPending;
bool gHasPending = false;
std::vector<std::function<void(Scene&)>> gUnloadHooks;

}  // namespace

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  Builders()[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) { return Builders().count(name) != 0; }

void SceneManager::LoadScene(const std::string& name) {
  if (!IsRegistered(name)) {
    Log::Error("no scene named \"" + name + "\"; staying in the current scene");
    return;
  }
  gPending = name;
  gHasPending = true;
}

void SceneManager::Unload() {
  if (!gActive) return;
  for (auto& h : gUnloadHooks) h(*gActive);
  // reset clears gActive before deleting, so active() is null while OnDestroy runs.
  gActive.reset();
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  auto it = Builders().find(name);
  if (it == Builders().end()) {
    Log::Error("no scene named \"" + name + "\"");
    return false;
  }
  Unload();
  // Set before the builder runs, so active() inside it is the new scene.
  gActive = std::make_unique<Scene>(name);
  Log::Debug("scene loaded: " + name);
  it->second(*gActive);
  return true;
}

Scene* SceneManager::active() { return gActive.get(); }
bool SceneManager::loadPending() { return gHasPending; }
const std::string& SceneManager::pendingName() { return gPending; }

bool SceneManager::ApplyPendingLoad() {
  if (!gHasPending) return false;
  // Cleared first, so a LoadScene made by the builder stays pending for the next call.
  gHasPending = false;
  return LoadSceneNow(gPending);
}

void SceneManager::AddUnloadHook(std::function<void(Scene&)> hook) {
  gUnloadHooks.push_back(std::move(hook));
}

void SceneManager::ClearForTests() {
  Unload();
  // Builders and hooks stay registered.
  gHasPending = false;
  gPending.clear();
}

}  // namespace qs

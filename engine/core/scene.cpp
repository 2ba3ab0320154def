#include "engine/core/scene.h"

#include <algorithm>
#include <unordered_set>

namespace qs {
namespace {

uint64_t gComponentSequence = 0;

bool ExecutesBefore(const Component* a, const Component* b) {
  const int pa = a->executionPriority(), pb = b->executionPriority();
  if (pa != pb) return pa < pb;
  return a->sequence() < b->sequence();
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  tearingDown_ = true;
  // Every component hears OnDisable (if it was enabled) and OnDestroy before anything is freed,
  // so OnDestroy may still look at other objects of the scene.
  for (auto& o : objects_) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) c->destroyPending_ = true;
  }
  for (auto& o : objects_)
    for (auto& c : o->components_) Finish(*c);
  for (auto& o : objects_)
    for (auto& s : systems_) s->OnObjectDeleted(*o);
  timers_.clear();
  ordered_.clear();
  pending_.clear();
  unstarted_.clear();
  // Children before parents is not needed: transforms hold plain pointers that die together.
  objects_.clear();
  systems_.clear();
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = o.get();
  objects_.push_back(std::move(o));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

void Scene::registerComponent(Component* c) {
  c->sequence_ = ++gComponentSequence;
  pending_.push_back(c);
}

void Scene::mergePending() {
  std::vector<Component*> batch;
  batch.swap(pending_);
  batch.erase(
      std::remove_if(batch.begin(), batch.end(), [](Component* c) { return c->destroyPending(); }),
      batch.end());
  std::sort(batch.begin(), batch.end(), ExecutesBefore);
  for (auto* list : {&ordered_, &unstarted_}) {
    const long mid = long(list->size());
    list->insert(list->end(), batch.begin(), batch.end());
    std::inplace_merge(list->begin(), list->begin() + mid, list->end(), ExecutesBefore);
  }
  for (Component* c : batch) {
    c->registered_ = true;
    c->syncActive();
  }
}

void Scene::startReady() {
  std::vector<Component*> toStart;
  toStart.swap(unstarted_);
  for (Component* c : toStart) {
    if (c->destroyPending()) continue;
    if (!c->isActiveAndEnabled()) {
      unstarted_.push_back(c);  // starts once it becomes active
      continue;
    }
    c->started_ = true;
    c->Start();
  }
}

void Scene::StartPending() {
  // Starting a component may create more; those start in the same pass, before any update.
  do {
    mergePending();
    startReady();
  } while (!pending_.empty());
}

// The per-frame passes read a started component's last notified active state instead of walking
// its parents: every change of an object's or a parent's active flag, a component's enabled flag
// or a parent link notifies at once (syncActive), so the two agree, and with thousands of
// containers the walk cost as much as the physics.
void Scene::FixedStep(float dt) {
  for (auto& s : systems_) s->BeforeFixedUpdate();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && !c->destroyPending() && c->notifiedActive_) c->FixedUpdate();
  }
  for (auto& s : systems_) s->Step(dt);
}

void Scene::RunUpdate() {
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && !c->destroyPending() && c->notifiedActive_) c->Update();
  }
}

void Scene::RunLateUpdate() {
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && !c->destroyPending() && c->notifiedActive_) c->LateUpdate();
  }
}

void Scene::Dispatch(Component& c, void (Component::*fn)(Collider&), Collider& other) {
  if (c.destroyPending() || !c.isActiveAndEnabled()) return;
  (c.*fn)(other);
}

void Scene::AddTimer(Component& owner, const std::string& name, double due,
                     std::function<void()> fn) {
  timers_.push_back(Timer{Ref<Component>(&owner), name, due, ++timerSeq_, std::move(fn)});
}

void Scene::CancelTimers(const Component& owner, const std::string& name) {
  for (auto& t : timers_)
    if (t.owner.raw() == &owner && (name.empty() || t.name == name)) t.cancelled = true;
}

bool Scene::HasTimer(const Component& owner, const std::string& name) const {
  for (auto& t : timers_)
    if (!t.cancelled && t.owner.raw() == &owner && (name.empty() || t.name == name)) return true;
  return false;
}

void Scene::RunTimers(double now) {
  // Only calls that are due now and were set before this pass; a call that sets another with no
  // delay runs it next frame, so a timer can never spin a frame forever.
  std::vector<size_t> due;
  for (size_t i = 0; i < timers_.size(); ++i)
    if (!timers_[i].cancelled && timers_[i].due <= now) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    if (timers_[a].due != timers_[b].due) return timers_[a].due < timers_[b].due;
    return timers_[a].seq < timers_[b].seq;
  });
  std::vector<uint64_t> ran;
  for (size_t idx : due) {
    // Copy out: the call may add timers and reallocate the vector.
    Timer t = timers_[idx];
    timers_[idx].cancelled = true;
    Component* c = t.owner.get();
    if (!c || c->destroyPending() || t.cancelled) continue;
    if (t.fn) t.fn();
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [](const Timer& t) { return t.cancelled || !t.owner; }),
                timers_.end());
}

void Scene::collectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
  out.push_back(o);
  for (Transform* c : o->transform().children()) collectSubtree(&c->gameObject(), out);
}

void Scene::Destroy(SceneObject* obj) {
  if (!obj || obj->destroyPending() || tearingDown_) return;
  std::vector<SceneObject*> sub;
  collectSubtree(obj, sub);
  for (SceneObject* o : sub) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) c->destroyPending_ = true;
  }
  destroyObjects_.push_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyPending() || tearingDown_) return;
  c->destroyPending_ = true;
  destroyComponents_.push_back(c);
}

// A component destroyed on its own and again with its object (or an object destroyed under an
// already destroyed parent) in the same frame still hears OnDisable and OnDestroy once.
void Scene::Finish(Component& c) {
  if (c.destroyCalled_) return;
  c.destroyCalled_ = true;
  if (c.notifiedActive_) {
    c.notifiedActive_ = false;
    c.OnDisable();
  }
  c.OnDestroy();
}

void Scene::deleteNow(std::vector<SceneObject*>& sub) {
  for (SceneObject* o : sub)
    for (auto& c : o->components_) Finish(*c);
  for (SceneObject* o : sub)
    for (auto& s : systems_) s->OnObjectDeleted(*o);
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy more; keep going until nothing is left marked.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<Component*> comps;
    comps.swap(destroyComponents_);
    for (Component* c : comps) Finish(*c);
    std::vector<SceneObject*> roots;
    roots.swap(destroyObjects_);
    // A root destroyed under another destroyed root is deleted with it, once. Walking each
    // root's ancestors against a set keeps this linear: a level teardown destroys thousands.
    const std::unordered_set<const SceneObject*> marked(roots.begin(), roots.end());
    roots.erase(std::remove_if(roots.begin(), roots.end(),
                               [&](SceneObject* r) {
                                 for (const Transform* t = r->transform().parent(); t;
                                      t = t->parent())
                                   if (marked.count(&t->gameObject())) return true;
                                 return false;
                               }),
                roots.end());
    std::vector<SceneObject*> all;
    for (SceneObject* r : roots) collectSubtree(r, all);
    deleteNow(all);

    auto gone = [](Component* c) { return c->destroyPending(); };
    ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), gone), ordered_.end());
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), gone), pending_.end());
    unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), gone), unstarted_.end());
    for (Component* c : comps) {
      auto& list = c->owner_->components_;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                 list.end());
    }
    for (SceneObject* r : roots) r->transform().detachFromParent();
    for (SceneObject* o : all) o->transform().children_.clear();
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(),
                       [](const std::unique_ptr<SceneObject>& o) { return o->destroyPending(); }),
        objects_.end());
  }
}

SceneObject* Scene::copyTree(const SceneObject& src, Transform* parent, RefRemapper& map,
                             std::vector<Component*>& made) {
  SceneObject* o = CreateObject(src.name);
  o->tag = src.tag;
  o->layer = src.layer;
  o->activeSelf_ = src.activeSelf_;
  map.add(&src, o);
  const Transform& st = src.transform();
  o->transform().localPos_ = st.localPos_;
  o->transform().localRot_ = st.localRot_;
  o->transform().localScale_ = st.localScale_;
  if (parent) {
    o->transform().parent_ = parent;
    parent->children_.push_back(&o->transform());
  }
  for (auto& c : src.components_) {
    if (c->destroyPending()) continue;
    auto copy = c->Clone();
    map.add(c.get(), copy.get());
    made.push_back(copy.get());
    o->attach(std::move(copy));
  }
  for (Transform* ch : st.children_)
    if (!ch->gameObject().destroyPending()) copyTree(ch->gameObject(), &o->transform(), map, made);
  return o;
}

SceneObject* Scene::Instantiate(const SceneObject& original, Transform* parent) {
  RefRemapper map;
  std::vector<Component*> made;
  SceneObject* copy = copyTree(original, parent, map, made);
  copy->transform().markDirty();
  for (Component* c : made) c->RemapRefs(map);
  return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, Transform* parent) {
  SceneObject* copy = Instantiate(original, parent);
  copy->transform().setPositionAndRotation(position, rotation);
  return copy;
}

SceneObject* Scene::Find(std::string_view path, bool includeInactive) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->destroyPending() || o->name != first) continue;
    if (slash == std::string_view::npos) {
      if (includeInactive || o->activeInHierarchy()) return o.get();
      continue;
    }
    if (o->transform().parent()) continue;  // a path starts at a root object
    Transform* t = o->transform().find(path.substr(slash + 1));
    if (t && !t->gameObject().destroyPending() &&
        (includeInactive || t->gameObject().activeInHierarchy()))
      return &t->gameObject();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (!o->destroyPending() && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->destroyPending() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->transform().parent() && !o->destroyPending()) out.push_back(o.get());
  return out;
}

}  // namespace qs

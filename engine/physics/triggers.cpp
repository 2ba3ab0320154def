/*
 * Works out which colliders overlap which trigger boxes after a step and turns the changes into
 * enter and exit events. Evaluate refreshes the boxes, finds candidates through the broadphase or
 * the list of moved bodies, and passes each to test; untested then drops what was held but not
 * reached. Each held pair is stored twice, in the entry's inside list and in the collider's
 * insideOf_, and the two must change together. Events wait in a queue until DispatchEvents, and
 * another Evaluate before that discards them.
 */
#include "engine/physics/triggers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace qs {
namespace {

// A crossing is sampled finely enough that a box cannot jump over one of half its smallest
// extent; the cap bounds the cost of a teleport across the yard.
constexpr float kSweepFraction = 0.5f;
constexpr int kMaxSweepSamples = 32;

// Compares exactly, without tolerance, so the smallest change of pose or size counts as movement.
bool SameBox(const Obb& a, const Obb& b) {
  return a.center == b.center && a.rotation == b.rotation && a.half == b.half;
}

Bounds Swept(const Obb& a, const Obb& b) {
  Bounds r = a.bounds();
  r.Encapsulate(b.bounds());
  return r;
}

template <class T>
void Erase(std::vector<T*>& v, const T* x) {
  // Removes the first match and keeps the order of the rest; a missing element is no error.
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

bool Usable(const Collider* c) {
  return c->isActiveAndEnabled() && !c->destroyPending() && !c->gameObject().destroyPending();
}

struct Collect : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

}  // namespace

void TriggerSystem::add(Collider* t) {
  // The index is the entry's place in list_, which lets other methods find it without a search. A
  // trigger must not be added twice.
  t->triggerIndex_ = int(list_.size());
  Entry e;
  e.trigger = t;
  list_.push_back(std::move(e));
}

void TriggerSystem::remove(Collider* t) {
  if (t->triggerIndex_ < 0) return;
  const size_t i = size_t(t->triggerIndex_);
  for (Collider* c : list_[i].inside) Erase(c->insideOf_, t);
  list_.erase(list_.begin() + long(i));
  // Erasing shifts the later entries down, so their stored indices must follow: with four entries,
  // removing index 1 turns 2 and 3 into 1 and 2. This has to precede forget, which looks entries
  // up by index.
  for (size_t k = i; k < list_.size(); ++k) list_[k].trigger->triggerIndex_ = int(k);
  t->triggerIndex_ = -1;
  // A trigger can itself be held by other triggers, so it is dropped from their lists as well.
  forget(t);
}

void TriggerSystem::forget(Collider* c) {
  // Only the triggers' lists change inside the loop; insideOf_ is being walked and is cleared
  // afterwards.
  for (Collider* t : c->insideOf_)
    if (t->triggerIndex_ >= 0) Erase(list_[size_t(t->triggerIndex_)].inside, c);
  c->insideOf_.clear();
}

bool TriggerSystem::isInside(const Entry& e, const Collider* c) const {
  // Searches the collider's list, so the cost follows how many triggers hold it, not how much the
  // trigger holds.
  return std::find(c->insideOf_.begin(), c->insideOf_.end(), e.trigger) != c->insideOf_.end();
}

void TriggerSystem::enter(Entry& e, Collider* c) {
  e.inside.push_back(c);
  c->insideOf_.push_back(e.trigger);
}

void TriggerSystem::leave(Entry& e, Collider* c) {
  Erase(e.inside, c);
  Erase(c->insideOf_, e.trigger);
}

bool TriggerSystem::pairAllowed(const Collider* a, const Collider* b) const {
  if (a == b) return false;
  const RigidBody* ra = a->attachedRigidbody();
  const RigidBody* rb = b->attachedRigidbody();
  if (!ra && !rb) return false;
  // Both are non-null here when equal, so this rejects two colliders of one body.
  if (ra == rb) return false;
  return Usable(b);
}

Obb TriggerSystem::previousBox(const Collider* c, const Obb& cur) const {
  const RigidBody* b = c->attachedRigidbody();
  if (!b) {
    if (c->isTrigger() && c->triggerIndex_ >= 0) return list_[size_t(c->triggerIndex_)].prev;
    return cur;
  }
  // prevPos_ and prevRot_ describe this step only for a body that moved in it; otherwise the box
  // has stayed where it is.
  if (b->moverStep_ != world_.steps()) return cur;
  const Transform& t = b->transform();
  const Quat inv = glm::inverse(t.rotation());
  // Takes the box into the body's frame with the current pose, then places it with the previous
  // one. Unrotated, a body now at x = 5 that was at 2, with its box centred at 6, gives an offset
  // of 1 and a previous centre of 3.
  const Vec3 relC = inv * (cur.center - t.position());
  const Quat relR = inv * cur.rotation;
  return Obb{b->prevPos_ + b->prevRot_ * relC, b->prevRot_ * relR, cur.half};
}

bool TriggerSystem::sweptTouch(const Obb& a0, const Obb& a1, const Obb& b0, const Obb& b1) const {
  // With neither box moving, the end poses say it all, and the caller has already found them
  // apart.
  if (SameBox(a0, a1) && SameBox(b0, b1)) return false;
  if (!Swept(a0, a1).Intersects(Swept(b0, b1))) return false;
  // Upper estimate of relative motion: the centres' relative shift plus, for each box, its half
  // diagonal times the angle turned. Boxes moving along together without turning travel 0.
  const float travel = glm::length((a1.center - a0.center) - (b1.center - b0.center)) +
                       glm::length(a1.half) * glm::radians(AngleBetween(a0.rotation, a1.rotation)) +
                       glm::length(b1.half) * glm::radians(AngleBetween(b0.rotation, b1.rotation));
  const float smallest =
      std::max(1e-3f, std::min({a1.half.x, a1.half.y, a1.half.z, b1.half.x, b1.half.y, b1.half.z}));
  // Travel of 3 with a smallest half extent of 0.5 gives steps of 0.25 and 12 samples; travel of
  // 20 would need 80 and is held to 32.
  const int n =
      std::clamp(int(std::ceil(travel / (kSweepFraction * smallest))), 1, kMaxSweepSamples);
  for (int i = 0; i < n; ++i) {
    // Samples run from the start pose up to just short of the end, which the caller has already
    // tested.
    const float s = float(i) / float(n);
    if (Overlaps(Interpolate(a0, a1, s), Interpolate(b0, b1, s))) return true;
  }
  return false;
}

void TriggerSystem::test(Entry& e, Collider* other) {
  if (other->stamp_ == pass_) return;  // already tested against this trigger
  other->stamp_ = pass_;
  const bool was = isInside(e, other);
  if (!pairAllowed(e.trigger, other)) {
    if (was) leave(e, other);  // gone quiet (being destroyed): no event
    return;
  }
  const Obb ob = other->worldBox();
  if (Overlaps(e.cur, ob)) {
    if (!was) {
      enter(e, other);
      events_.push_back({e.trigger, other, true});
    }
    return;
  }
  if (was) {
    leave(e, other);
    // Apart now and not held before: only a crossing within the step can count. A fresh trigger
    // has no earlier box, so its current one serves as both ends. The pair is not recorded as
    // held, since the collider is already out again.
    events_.push_back({e.trigger, other, false});
  } else if (sweptTouch(e.fresh ? e.cur : e.prev, e.cur, previousBox(other, ob), ob)) {
    events_.push_back({e.trigger, other, true});
    events_.push_back({e.trigger, other, false});
  }
}

// Something that was inside and was not tested again has left, when it could have moved.
void TriggerSystem::untested(Entry& e, Collider* c) {
  if (c->stamp_ == pass_ || !isInside(e, c)) return;
  c->stamp_ = pass_;
  leave(e, c);
  // The pair is dropped either way, but a collider that is no longer usable goes without an exit
  // event.
  if (Usable(c)) events_.push_back({e.trigger, c, false});
}

void TriggerSystem::Evaluate(const std::vector<RigidBody*>& movers) {
  events_.clear();
  const uint64_t step = world_.steps();
  movedTriggers_.clear();
  // All boxes and areas must be ready before any pair is tested, because a trigger also reads the
  // areas of later ones.
  for (size_t i = 0; i < list_.size(); ++i) {
    Entry& e = list_[i];
    e.cur = e.trigger->worldBox();
    const RigidBody* b = e.trigger->attachedRigidbody();
    e.moved = e.fresh || !SameBox(e.prev, e.cur) || (b && b->moverStep_ == step);
    if (e.moved) {
      // A trigger that stands still keeps the area of its last move, which still contains its box.
      e.area = e.fresh ? e.cur.bounds() : Swept(e.prev, e.cur);
      movedTriggers_.push_back(i);
    }
  }
  std::vector<const btCollisionObject*> objects;
  for (size_t ti = 0; ti < list_.size(); ++ti) {
    Entry& e = list_[ti];
    // A new number for each trigger makes all earlier stamps stale at once, with nothing to reset.
    ++pass_;
    e.trigger->stamp_ = pass_;  // never with itself
    const Bounds& area = e.area;

    if (e.moved) {
      objects.clear();
      Collect cb;
      cb.out = &objects;
      world_.broadphase_->aabbTest(ToBt(area.min), ToBt(area.max), cb);
      // The broadphase hands out objects in its tree's order; sort for a stable event order.
      candidates_.clear();
      for (const btCollisionObject* o : objects) {
        // The user index tells what the user pointer is: 1 for a RigidBody, whose solids each
        // become candidates, 2 for a single Collider. The casts depend on it.
        if (o->getUserIndex() == 1) {
          auto* rb = static_cast<RigidBody*>(o->getUserPointer());
          for (Collider* c : rb->solids_)
            if (c) candidates_.push_back(c);
        } else if (o->getUserIndex() == 2) {
          candidates_.push_back(static_cast<Collider*>(o->getUserPointer()));
        }
      }
      std::sort(candidates_.begin(), candidates_.end(),
                [](const Collider* x, const Collider* y) { return x->order_ < y->order_; });
      for (Collider* c : candidates_) test(e, c);
      // Trigger against trigger: each pair once, kept by the earlier trigger of the two.
      for (size_t ui = ti + 1; ui < list_.size(); ++ui)
        if (area.Intersects(list_[ui].area)) test(e, list_[ui].trigger);
      // Whatever it held and no longer reaches has left.
      const std::vector<Collider*> held = e.inside;
      // Walks a copy, because untested erases from e.inside.
      for (Collider* c : held) untested(e, c);
      continue;
    }
    // A trigger that stood still: only what moved can have come or gone.
    for (RigidBody* m : movers) {
      if (!m->body_) continue;
      btVector3 lo, hi;
      m->body_->getAabb(lo, hi);
      // Where it was at the start of the step too, for a body that crossed in one step.
      const Vec3 back = m->prevPos_ - m->transform().position();
      // Stretches the box back to the start pose: a body that went from x = 2 to 5 with a box of 4
      // to 6 is searched over 1 to 6.
      const Bounds swept{glm::min(ToGlm(lo), ToGlm(lo) + back),
                         glm::max(ToGlm(hi), ToGlm(hi) + back)};
      if (area.Intersects(swept))
        for (Collider* c : m->solids_)
          if (c) test(e, c);
      // Runs even when the body is out of reach, since that is how a held collider that moved away
      // gets its exit. Those just tested carry the stamp and are skipped.
      for (Collider* c : m->solids_)
        if (c) untested(e, c);
    }
    for (size_t ui : movedTriggers_) {
      // An earlier trigger that moved has already tested this pair in its own turn.
      if (ui <= ti) continue;
      if (area.Intersects(list_[ui].area)) test(e, list_[ui].trigger);
      untested(e, list_[ui].trigger);
    }
  }
  for (Entry& e : list_) {
    // Done only after every trigger has been tested, since previousBox reads prev from other
    // entries.
    e.prev = e.cur;
    e.fresh = false;
  }
}

void TriggerSystem::DispatchEvents() {
  // Handlers may switch colliders off or destroy them; each event is checked as it goes out.
  std::vector<Event> events;
  // Takes the queue over whole, so each event goes out once and the loop does not depend on
  // events_ while handlers run.
  events.swap(events_);
  for (const Event& ev : events) dispatch(ev);
}

void TriggerSystem::dispatch(const Event& ev) {
  auto send = [&](Collider* self, Collider* other) {
    // Checked for each direction, since handlers of the first may have switched off or removed a
    // collider before the second.
    if (!Usable(self) || !Usable(other) || !self->world_ || !other->world_) return;
    auto fn = ev.enter ? &Component::OnTriggerEnter : &Component::OnTriggerExit;
    SceneObject& obj = self->gameObject();
    // An index with the size read afresh copes with a handler that adds components, where an
    // iterator could go stale.
    for (size_t i = 0; i < obj.components().size(); ++i)
      Scene::Dispatch(*obj.components()[i], fn, *other);
    RigidBody* b = self->attachedRigidbody();
    // A collider on a child object also reports to its body's object; when both are the same
    // object, it has already been told.
    if (b && &b->gameObject() != &obj) {
      SceneObject& bo = b->gameObject();
      for (size_t i = 0; i < bo.components().size(); ++i)
        Scene::Dispatch(*bo.components()[i], fn, *other);
    }
  };
  send(ev.a, ev.b);
  send(ev.b, ev.a);
}

}  // namespace qs

// Our trigger volumes, kept out of Bullet's simulation.
//
// After each step every trigger is tested against the colliders near it: a trigger that moved
// (or is new) asks Bullet's broadphase for candidates within the box it swept; a trigger that
// stood still only looks at the bodies that moved, and keeps what it held of the rest (a
// sleeping body cannot have come or gone). The exact test is oriented box against oriented box.
// Enter and exit come from the difference between the last two steps; a pair that was apart
// at both ends of a step is also tested at points along the step, so a fast crossing still
// yields one enter and one exit. Pairs need a body on at least one side and never join two
// colliders of one body. A collider that is disabled, deactivated or destroyed leaves every
// pair silently.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/obb.h"

namespace qs {

class Collider;
class PhysicsWorld;
class RigidBody;

class TriggerSystem {
 public:
  explicit TriggerSystem(PhysicsWorld& world) : world_(world) {}

  void add(Collider* trigger);
  void remove(Collider* trigger);
  // Drops c from every pair without events.
  void forget(Collider* c);
  // Tests every trigger; movers are the bodies that moved this step. The events wait for
  // DispatchEvents, so that handlers never see the world half updated.
  void Evaluate(const std::vector<RigidBody*>& movers);
  void DispatchEvents();

 private:
  struct Entry {
    Collider* trigger = nullptr;
    std::vector<Collider*> inside;
    Obb prev;
    Obb cur;
    Bounds area;  // what the box covered during the step
    bool fresh = true;
    bool moved = true;
  };
  struct Event {
    Collider* a;
    Collider* b;
    bool enter;
  };
  void test(Entry& e, Collider* other);
  void untested(Entry& e, Collider* c);
  bool isInside(const Entry& e, const Collider* c) const;
  void enter(Entry& e, Collider* c);
  void leave(Entry& e, Collider* c);
  bool pairAllowed(const Collider* a, const Collider* b) const;
  Obb previousBox(const Collider* c, const Obb& cur) const;
  bool sweptTouch(const Obb& a0, const Obb& a1, const Obb& b0, const Obb& b1) const;
  void dispatch(const Event& ev);

  PhysicsWorld& world_;
  std::vector<Entry> list_;
  std::vector<Event> events_;
  std::vector<Collider*> candidates_;
  std::vector<size_t> movedTriggers_;
  uint64_t pass_ = 0;
};

}  // namespace qs

// Objects and weak handles.
//
// Scene objects and components are owned by their scene and deleted at the end of the frame in
// which they were destroyed. Anything that keeps a reference across frames holds a Ref<T>: it
// reads as null once its target is gone, so "is it still there?" is a plain comparison with none,
// never a dangling pointer. Everything runs on the main thread; the handles are not thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace qs {

class Object {
 public:
  Object() = default;
  // Copies carry the name only; a copy is a new object with its own life.
  Object(const Object& o) : name(o.name) {}
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  std::string name;

  std::weak_ptr<const void> lifeToken() const { return life_; }
  // True between Destroy and the end of the frame, when the object is deleted.
  bool destroyPending() const { return destroyPending_; }

 protected:
  friend class Scene;
  bool destroyPending_ = false;

 private:
  std::shared_ptr<const char> life_ = std::make_shared<const char>(0);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->lifeToken();
  }
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.raw()), life_(o.life()) {}

  T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  // The pointer as stored, alive or not; for remapping copies, never for access.
  T* raw() const { return ptr_; }
  const std::weak_ptr<const void>& life() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> life_;
};

template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
template <class T>
bool operator!=(const Ref<T>& a, std::nullptr_t) {
  return a.get() != nullptr;
}
template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const Ref<T>& a, const Ref<U>& b) {
  return a.get() != b.get();
}

}  // namespace qs

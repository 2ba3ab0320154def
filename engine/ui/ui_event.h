// A list of callbacks, as widgets expose them (onClick, onValueChanged...).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace qs {

template <class... Args>
class UiEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
  void RemoveAllListeners() { handlers_.clear(); }
  size_t listenerCount() const { return handlers_.size(); }
  // Handlers may add listeners or change the widget while being called; the ones present at
  // the start of the call all run once.
  void Invoke(Args... args) const {
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot)
      if (h) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

struct UiPointerEvent {
  int fingerId = 0;
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
  Vec2 delta{0, 0};
};

}  // namespace qs

// Everything the input layer answers in one frame, comparable, so that two backends (or a
// session and its replay) can be shown to give the game the same input.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/key_codes.h"

namespace qs::test {

// Equality is the defaulted memberwise one, so floats must match exactly and not within a
// tolerance, and one differing touch string or list length makes two frames unequal.
struct InputSnapshot {
  std::vector<int> held, down, up, order;
  std::vector<int> buttons;  // per button: held + 2 down + 4 up
  float px = 0, py = 0, sx = 0, sy = 0;
  std::vector<std::string> touches;
  std::vector<float> axes;
  bool touchSupported = false;
  int pads = 0;

  bool operator==(const InputSnapshot&) const = default;
};

// The phase name is looked up by the enum's number, so the table must keep the order of
// TouchPhase's values. Coordinates go through std::to_string, which writes six decimals.
inline std::string Describe(const Touch& t) {
  static const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  return std::to_string(t.fingerId) + " " + kPhases[int(t.phase)] + " (" +
         std::to_string(t.position.x) + "," + std::to_string(t.position.y) + ") d(" +
         std::to_string(t.deltaPosition.x) + "," + std::to_string(t.deltaPosition.y) + ")";
}

inline InputSnapshot TakeSnapshot() {
  InputSnapshot s;
  // The scan runs upward, so held, down and up come out sorted by key number and say nothing of
  // the sequence of presses; order, filled below, keeps that.
  for (int k = 1; k < keys::kMaxKey; ++k) {
    if (Input::GetKey(k)) s.held.push_back(k);
    if (Input::GetKeyDown(k)) s.down.push_back(k);
    if (Input::GetKeyUp(k)) s.up.push_back(k);
  }
  s.order = Input::keysDownThisFrame();
  // The flags add up as 1, 2 and 4: a button pressed in this frame and still held gives 3, a plain
  // hold 1, a release 4.
  for (int b = 0; b < 3; ++b)
    s.buttons.push_back(Input::GetMouseButton(b) + 2 * Input::GetMouseButtonDown(b) +
                        4 * Input::GetMouseButtonUp(b));
  s.px = Input::mousePosition().x, s.py = Input::mousePosition().y;
  s.sx = Input::mouseScrollDelta().x, s.sy = Input::mouseScrollDelta().y;
  for (const Touch& t : Input::touches()) s.touches.push_back(Describe(t));
  // Raw values are taken, so the easing that GetAxis applies over time stays out of the
  // comparison.
  for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                        "Left Stick X", "Left Stick Y", "Right Trigger"})
    s.axes.push_back(Input::GetAxisRaw(a));
  s.touchSupported = Input::touchSupported();
  s.pads = Input::gamepadCount();
  return s;
}

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator.
inline std::ostream& operator<<(std::ostream& o, const InputSnapshot& s) {
  auto list = [&](const char* name, const std::vector<int>& v) {
    o << name << "[";
    for (int x : v) o << x << " ";
    o << "] ";
  };
  list("held", s.held), list("down", s.down), list("up", s.up), list("buttons", s.buttons);
  o << "pointer(" << s.px << "," << s.py << ") scroll(" << s.sx << "," << s.sy << ") touches[";
  for (const auto& t : s.touches) o << t << "; ";
  o << "] axes[";
  for (float a : s.axes) o << a << " ";
  return o << "] touchscreen " << s.touchSupported << " pads " << s.pads;
}

}  // namespace qs::test

/*
 * Converts an InputEvent to one line of text and back. FormatInputEvent writes the word for the
 * type, then the values that type uses, separated by spaces; ParseInputEvent splits such a line
 * and takes the same values in the same order. Both rely on kVerbs for the words, so a new event
 * type needs a row there as well as its cases in the switches. Only the parser checks ranges, and
 * it stores its result only when the whole line is valid.
 */
#include "engine/input/input_event.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/input/key_codes.h"

namespace qs {
namespace {

struct Verb {
  InputEventType type;
  const char* word;
};

constexpr Verb kVerbs[] = {
    {InputEventType::KeyDown, "keydown"},         {InputEventType::KeyUp, "keyup"},
    {InputEventType::Pointer, "pointer"},         {InputEventType::ButtonDown, "buttondown"},
    {InputEventType::ButtonUp, "buttonup"},       {InputEventType::Scroll, "scroll"},
    {InputEventType::FingerDown, "fingerdown"},   {InputEventType::FingerMove, "fingermove"},
    {InputEventType::FingerUp, "fingerup"},       {InputEventType::FocusLost, "focuslost"},
    {InputEventType::TouchScreen, "touchscreen"}, {InputEventType::PadAdded, "padadded"},
    {InputEventType::PadRemoved, "padremoved"},   {InputEventType::PadAxis, "padaxis"},
    {InputEventType::PadDown, "paddown"},         {InputEventType::PadUp, "padup"},
};

// A type without a row becomes "?", which the parser refuses as an unknown event.
const char* WordOf(InputEventType t) {
  for (const Verb& v : kVerbs)
    if (v.type == t) return v.word;
  return "?";
}

// Shortest text that reads back to the same float.
std::string Num(float v) {
  char buf[32];
  // Nine significant digits identify any finite float, so the loop ends on a faithful text: 0.5
  // passes at the first try, while one third fails at 6 and 7 digits and is written as 0.33333334.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

// Runs of blanks and tabs produce no empty words. The results are views into s, so its text must
// outlive them.
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole word must be consumed: "12x" fails because p stops at the x, and a number too large
// for int64_t fails through ec.
bool ToInt(std::string_view s, int64_t* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Refuses the empty word, which would otherwise pass with end at the start, and leading white
// space, which strtof skips. Comparing end with the full length also catches a NUL inside the
// word, where strtof stops early.
bool ToFloat(std::string_view s, float* v) {
  // strtof on a copy: the browser build's library has no from_chars for floats. The process
  // never changes its locale, so "." is the decimal point.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
  const std::string copy(s);
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it, so an old value must be wiped first.
  errno = 0;
  *v = std::strtof(copy.c_str(), &end);
  // ERANGE also flags a result below the normal range, which is exact for the subnormals the
  // writer prints; only an overflow (infinite) is refused.
  return (errno == 0 || errno == ERANGE) && end == copy.c_str() + copy.size() && std::isfinite(*v);
}

// A word of the script as an error message may show it: control bytes escaped, so a NUL does
// not cut the message short, and a runaway word shortened.
std::string Quoted(std::string_view word) {
  constexpr size_t kMaxShown = 40;
  std::string out = "'";
  // The limit counts bytes of the word, not of the output, where a control byte takes up to four
  // characters: a newline shows as \x0a.
  for (size_t i = 0; i < word.size() && i < kMaxShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c == 0) {
      out += "\\0";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  if (word.size() > kMaxShown) out += "...";
  return out + "'";
}

}  // namespace

std::string FormatInputEvent(const InputEvent& e) {
  std::string s = WordOf(e.type);
  auto add = [&](const std::string& part) { s += ' ', s += part; };
  switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp:
    case InputEventType::TouchScreen:
    case InputEventType::PadAdded:
    case InputEventType::PadRemoved:
      add(std::to_string(e.code));
      break;
    case InputEventType::Pointer:
    case InputEventType::Scroll:
      add(Num(e.pos.x)), add(Num(e.pos.y));
      break;
    case InputEventType::FingerDown:
    case InputEventType::FingerMove:
    case InputEventType::FingerUp:
      add(std::to_string(e.finger)), add(Num(e.pos.x)), add(Num(e.pos.y));
      break;
    case InputEventType::FocusLost:
      break;
    case InputEventType::PadAxis:
      add(std::to_string(e.code)), add(std::to_string(e.sub)), add(Num(e.value));
      break;
    case InputEventType::PadDown:
    case InputEventType::PadUp:
      add(std::to_string(e.code)), add(std::to_string(e.sub));
      break;
  }
  // Left out at 0, which is what the parser assumes when the pair is absent.
  if (e.ago > 0) add("ago"), add(Num(e.ago));
  return s;
}

// Both pointers must be valid. *error is written only on failure, so the return value, not the
// text, tells whether parsing worked.
bool ParseInputEvent(std::string_view text, InputEvent* out, std::string* error) {
  auto words = Split(text);
  if (words.empty()) return *error = "empty event", false;
  float ago = 0;
  // The optional tail is cut off before words are counted: "fingerdown 7 100 200.5 ago 0.25" goes
  // from six words to four, the number expected below. Three words is the least that leaves a verb
  // in front.
  if (words.size() >= 3 && words[words.size() - 2] == "ago") {
    constexpr float kMaxAgo = 3600.0f;  // older than a frame could ever be
    if (!ToFloat(words.back(), &ago) || !(ago >= 0 && ago <= kMaxAgo))
      return *error = "ago: bad seconds (0..3600)", false;
    words.resize(words.size() - 2);
  }
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs)
    if (words[0] == v.word) verb = &v;
  if (!verb) return *error = "unknown event " + Quoted(words[0]), false;

  InputEvent e;
  e.type = verb->type;
  size_t expected = 2;
  switch (e.type) {
    case InputEventType::FocusLost:
      expected = 1;
      break;
    case InputEventType::Pointer:
    case InputEventType::Scroll:
    case InputEventType::PadDown:
    case InputEventType::PadUp:
      expected = 3;
      break;
    case InputEventType::FingerDown:
    case InputEventType::FingerMove:
    case InputEventType::FingerUp:
    case InputEventType::PadAxis:
      expected = 4;
      break;
    default:
      break;
  }
  // expected counts the verb too. The exact match lets the cases below index words without testing
  // the size again.
  if (words.size() != expected)
    return *error =
               std::string(verb->word) + " takes " + std::to_string(expected - 1) + " value(s)",
           false;

  auto bad = [&](std::string_view what) {
    *error = std::string(verb->word) + ": bad " + std::string(what);
    return false;
  };
  int64_t n = 0;
  switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
      // The range is checked on the 64-bit value, before the cast to int could cut a large number
      // down to a plausible one.
      if (!ToInt(words[1], &n) || n <= 0 || n >= keys::kMaxKey) return bad("key identifier");
      e.code = int(n);
      break;
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp:
      if (!ToInt(words[1], &n) || n < 0 || n > 2) return bad("button (0..2)");
      e.code = int(n);
      break;
    case InputEventType::TouchScreen:
      if (!ToInt(words[1], &n) || (n != 0 && n != 1)) return bad("flag (0 or 1)");
      e.code = int(n);
      break;
    case InputEventType::PadAdded:
    case InputEventType::PadRemoved:
    case InputEventType::PadAxis:
    case InputEventType::PadDown:
    case InputEventType::PadUp:
      // The literal 3 has to stay in step with Input::kMaxGamepads, as the button limit above does
      // with the three buttons Input::Apply accepts.
      if (!ToInt(words[1], &n) || n < 0 || n > 3) return bad("pad slot (0..3)");
      e.code = int(n);
      if (e.type == InputEventType::PadAxis) {
        if (!ToInt(words[2], &n) || n < 0 || n >= int(GamepadAxis::Count)) return bad("axis");
        e.sub = int(n);
        if (!ToFloat(words[3], &e.value) || e.value < -1 || e.value > 1) return bad("value");
      } else if (e.type == InputEventType::PadDown || e.type == InputEventType::PadUp) {
        if (!ToInt(words[2], &n) || n < 0 || n >= int(GamepadButton::Count)) return bad("button");
        e.sub = int(n);
      }
      break;
    case InputEventType::Pointer:
    case InputEventType::Scroll:
      if (!ToFloat(words[1], &e.pos.x) || !ToFloat(words[2], &e.pos.y)) return bad("number");
      break;
    case InputEventType::FingerDown:
    case InputEventType::FingerMove:
    case InputEventType::FingerUp:
      if (!ToInt(words[1], &e.finger)) return bad("finger");
      if (!ToFloat(words[2], &e.pos.x) || !ToFloat(words[3], &e.pos.y)) return bad("number");
      break;
    case InputEventType::FocusLost:
      break;
  }
  e.ago = ago;
  *out = e;
  return true;
}

}  // namespace qs

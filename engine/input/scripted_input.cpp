#include "engine/input/scripted_input.h"

#include <charconv>

namespace qs {
namespace {

constexpr long kMaxIdleFrames = 1'000'000;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

ScriptedInput::~ScriptedInput() {
  if (Input::backend() == this) Input::UseBackend(nullptr);
  Detach();
}

bool ScriptedInput::ParseLine(std::string_view line, std::vector<std::vector<InputEvent>>* frames,
                              std::string* error) {
  if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  line = Trim(line);
  if (line.starts_with("idle ") || line == "idle") {
    const std::string_view n = Trim(line.substr(4));
    long count = 0;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
    if (ec != std::errc() || p != n.data() + n.size() || count < 1 || count > kMaxIdleFrames) {
      *error = "idle takes a frame count from 1 to " + std::to_string(kMaxIdleFrames);
      return false;
    }
    frames->insert(frames->end(), size_t(count), {});
    return true;
  }
  std::vector<InputEvent> events;
  while (!line.empty()) {
    const size_t semi = line.find(';');
    const std::string_view part = Trim(line.substr(0, semi));
    line = semi == std::string_view::npos ? std::string_view{} : line.substr(semi + 1);
    if (part.empty()) continue;
    InputEvent e;
    if (!ParseInputEvent(part, &e, error)) return false;
    events.push_back(e);
  }
  frames->push_back(std::move(events));
  return true;
}

bool ScriptedInput::Load(std::string_view script, std::string* error) {
  std::vector<std::vector<InputEvent>> parsed;
  int lineNo = 0;
  if (script.empty()) return true;
  // A script's final newline ends its last line rather than adding an empty frame.
  if (!script.empty() && script.back() == '\n') script.remove_suffix(1);
  while (true) {
    ++lineNo;
    const size_t nl = script.find('\n');
    const std::string_view line = script.substr(0, nl);
    const std::string_view content = Trim(line);
    // Lines that hold only a comment are notes, not frames.
    if (!(content.starts_with('#'))) {
      std::string why;
      if (!ParseLine(line, &parsed, &why)) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
      }
    }
    if (nl == std::string_view::npos) break;
    script.remove_prefix(nl + 1);
  }
  for (auto& f : parsed) frames_.push_back(std::move(f));
  return true;
}

bool ScriptedInput::AddFrame(std::string_view line, std::string* error) {
  std::vector<std::vector<InputEvent>> parsed;
  std::string why;
  if (!ParseLine(line, &parsed, &why)) {
    if (error) *error = why;
    return false;
  }
  for (auto& f : parsed) frames_.push_back(std::move(f));
  return true;
}

void ScriptedInput::Step() {
  Input::BeginFrame();
  if (!frames_.empty()) {
    const std::vector<InputEvent> events = std::move(frames_.front());
    frames_.pop_front();
    for (const InputEvent& e : events) Input::Apply(e);
  }
  Input::EndEvents();
}

void ScriptedInput::Attach() {
  if (attached_) return;
  attached_ = true;
  FrameLoop::AddModule(this);
}

void ScriptedInput::Detach() {
  if (!attached_) return;
  attached_ = false;
  FrameLoop::RemoveModule(this);
}

void InputRecorder::Start() {
  frames_.clear();
  recording_ = true;
  Input::SetObserver(this);
}

void InputRecorder::Stop() {
  recording_ = false;
  Input::SetObserver(nullptr);
}

void InputRecorder::OnFrame() {
  if (recording_) frames_.emplace_back();
}

void InputRecorder::OnEvent(const InputEvent& e) {
  // Events before the first recorded frame belong to no frame of the replay.
  if (recording_ && !frames_.empty()) frames_.back().push_back(e);
}

std::string InputRecorder::Text() const {
  std::string out;
  size_t idle = 0;
  auto flushIdle = [&] {
    if (idle == 1) out += "\n";
    if (idle > 1) out += "idle " + std::to_string(idle) + "\n";
    idle = 0;
  };
  for (const auto& frame : frames_) {
    if (frame.empty()) {
      ++idle;
      continue;
    }
    flushIdle();
    for (size_t i = 0; i < frame.size(); ++i) {
      if (i) out += "; ";
      out += FormatInputEvent(frame[i]);
    }
    out += "\n";
  }
  flushIdle();
  return out;
}

}  // namespace qs

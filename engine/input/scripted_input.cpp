/*
 * Queues frames of input events and plays one of them into Input at each step. Script text is
 * parsed into a Pending first and joins the queue through Commit only when all of it was accepted,
 * so a refused script leaves the queue as it was. Neighbouring idle frames are folded into one
 * run, while pending_ counts the single frames still to come. In the other direction, the recorder
 * collects events frame by frame and Text turns them back into script lines.
 */
#include "engine/input/scripted_input.h"

#include <charconv>

namespace qs {

// Limits of one queue. A replay at 60 frames a second runs a day at most; a live frame brings a
// few dozen events at most, even from a fast mouse; touch screens track ten or so fingers.
const size_t ScriptedInput::kMaxFrames = size_t(60) * 60 * 60 * 24;
const size_t ScriptedInput::kMaxEventsPerFrame = 1024;
const size_t ScriptedInput::kMaxFingersHeld = 32;

namespace {

// Bounds a single idle line; the total is checked apart from it. Five lines of "idle 1000000" fit
// an empty queue, a sixth passes kMaxFrames (5,184,000) and is refused.
constexpr long kMaxIdleFrames = 1'000'000;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is stripped too, so scripts with Windows line ends parse the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

ScriptedInput::~ScriptedInput() {
  if (Input::backend() == this) Input::UseBackend(nullptr);
  Detach();
}

// Only idle runs merge: "idle 3" followed by an empty line becomes one run with repeat 4. Frames
// with events keep their own entry even when they are equal.
void ScriptedInput::Push(std::vector<Run>* runs, Run run) {
  if (!runs->empty() && runs->back().events.empty() && run.events.empty())
    runs->back().repeat += run.repeat;
  else
    runs->push_back(std::move(run));
}

// Writes only to p and may leave it half filled on failure, so callers must then drop it.
bool ScriptedInput::ParseLine(std::string_view line, Pending* p, std::string* error) const {
  if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  line = Trim(line);
  auto roomFor = [&](size_t frames) {
    if (pending_ + p->frames + frames <= kMaxFrames) return true;
    *error = "the script runs past " + std::to_string(kMaxFrames) +
             " frames, the most a replay may hold";
    return false;
  };
  if (line.starts_with("idle ") || line == "idle") {
    const std::string_view n = Trim(line.substr(4));
    long count = 0;
    auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
    // The end pointer must reach the end of the text, so "idle 5x" is refused, and so is "idle"
    // with no number. The range check comes before the cast to size_t, which would turn a negative
    // count into a huge one.
    if (ec != std::errc() || ptr != n.data() + n.size() || count < 1 || count > kMaxIdleFrames) {
      *error = "idle takes a frame count from 1 to " + std::to_string(kMaxIdleFrames);
      return false;
    }
    if (!roomFor(size_t(count))) return false;
    Push(&p->runs, Run{{}, size_t(count)});
    p->frames += size_t(count);
    return true;
  }
  if (!roomFor(1)) return false;
  std::vector<InputEvent> events;
  while (!line.empty()) {
    const size_t semi = line.find(';');
    const std::string_view part = Trim(line.substr(0, semi));
    line = semi == std::string_view::npos ? std::string_view{} : line.substr(semi + 1);
    // Empty parts are skipped, so a trailing ';' is harmless; a line with no parts at all still
    // makes one idle frame.
    if (part.empty()) continue;
    InputEvent e;
    if (!ParseInputEvent(part, &e, error)) return false;
    if (events.size() == kMaxEventsPerFrame) {
      *error = "more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame";
      return false;
    }
    // Every finger held is a touch the input state tracks, so a script holds no more than a
    // touch screen could.
    if (e.type == InputEventType::FingerDown) {
      // A set, so a second fingerdown with the same handle counts once.
      p->fingers.insert(e.finger);
      if (p->fingers.size() > kMaxFingersHeld) {
        *error = "more than " + std::to_string(kMaxFingersHeld) + " fingers down at once";
        return false;
      }
    } else if (e.type == InputEventType::FingerUp) {
      p->fingers.erase(e.finger);
    } else if (e.type == InputEventType::FocusLost) {
      p->fingers.clear();
    }
    events.push_back(e);
  }
  Push(&p->runs, Run{std::move(events), 1});
  p->frames += 1;
  return true;
}

void ScriptedInput::Commit(Pending&& p) {
  for (Run& r : p.runs) {
    // Push saw only the new runs, so the seam with the queue is merged here: a queue ending in
    // "idle 2" that receives "idle 3" ends in one run of 5.
    if (!frames_.empty() && frames_.back().events.empty() && r.events.empty())
      frames_.back().repeat += r.repeat;
    else
      frames_.push_back(std::move(r));
  }
  pending_ += p.frames;
  fingers_ = std::move(p.fingers);
}

bool ScriptedInput::Load(std::string_view script, std::string* error) {
  Pending parsed;
  // Starts from the fingers the queued frames leave down, so the limit holds across several
  // scripts.
  parsed.fingers = fingers_;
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
  Commit(std::move(parsed));
  return true;
}

// Takes "idle N" as well, which adds N frames. Unlike in Load, a line holding only a comment adds
// an empty frame.
bool ScriptedInput::AddFrame(std::string_view line, std::string* error) {
  Pending parsed;
  parsed.fingers = fingers_;
  std::string why;
  if (!ParseLine(line, &parsed, &why)) {
    if (error) *error = why;
    return false;
  }
  Commit(std::move(parsed));
  return true;
}

void ScriptedInput::AddFrame(std::vector<InputEvent> events) {
  Pending p;
  // Commit replaces fingers_, so the current set is carried along.
  p.fingers = fingers_;
  Push(&p.runs, Run{std::move(events), 1});
  p.frames = 1;
  Commit(std::move(p));
}

// BeginFrame and EndEvents run even when the queue is empty, so Input still sees a complete frame.
void ScriptedInput::Step() {
  Input::BeginFrame();
  if (!frames_.empty()) {
    Run& front = frames_.front();
    --pending_;
    if (front.repeat > 1) {
      --front.repeat;
      for (const InputEvent& e : front.events) Input::Apply(e);
    } else {
      // The events are moved out first because pop_front destroys the run that held them.
      const std::vector<InputEvent> events = std::move(front.events);
      frames_.pop_front();
      for (const InputEvent& e : events) Input::Apply(e);
    }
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

// The recorded frames are kept, so Text still works after stopping; Start clears them.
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
  // Idle frames at the end have no later event to flush them, and the replay would come out
  // shorter without this.
  flushIdle();
  return out;
}

}  // namespace qs

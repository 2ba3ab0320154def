// The scripted backend: input for tests, autoplay and replays, from text with one line per
// frame. A line holds that frame's events (engine/input/input_event.h) separated by ';', or
// "idle N" for N frames without events; an empty line is one frame without events and '#'
// starts a comment. The recorder writes the same text from whatever a live backend delivers,
// so a recording replayed here reproduces the session's input exactly.
//
// A script comes from outside, so the queue holds a run of frames as one entry with a repeat
// count ("idle 1000000" costs one entry, not a million) and a script is refused whole, naming
// the line, when it asks for more than the limits in scripted_input.cpp allow.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/input/input.h"

namespace qs {

class ScriptedInput : public InputBackend, public EngineModule {
 public:
  // What one queue may hold; Load and AddFrame refuse what goes beyond.
  static const size_t kMaxFrames;
  static const size_t kMaxEventsPerFrame;
  static const size_t kMaxFingersHeld;

  ~ScriptedInput() override;
  // Appends the frames of a script. On a malformed line nothing is appended and error names
  // the line and the fault.
  bool Load(std::string_view script, std::string* error);
  // Appends one frame (one script line); false with a reason when malformed.
  bool AddFrame(std::string_view line, std::string* error = nullptr);
  void AddFrame(std::vector<InputEvent> events);
  // Frames queued and not yet delivered. Once empty, frames pass with no events.
  size_t pendingFrames() const { return pending_; }
  // One frame of the frame rule, normally run by the frame loop.
  void Step();

  void Attach() override;
  void Detach() override;
  void OnBeginFrame() override { Step(); }

 private:
  // `repeat` consecutive frames with the same events (only idle runs repeat in practice).
  struct Run {
    std::vector<InputEvent> events;
    size_t repeat = 1;
  };
  // A script being read: the runs it adds and the fingers it holds down, committed whole.
  struct Pending {
    std::vector<Run> runs;
    size_t frames = 0;
    std::set<int64_t> fingers;
  };
  bool ParseLine(std::string_view line, Pending* p, std::string* error) const;
  static void Push(std::vector<Run>* runs, Run run);
  void Commit(Pending&& p);

  std::deque<Run> frames_;
  size_t pending_ = 0;
  std::set<int64_t> fingers_;  // held at the end of what is queued, as the script says
  bool attached_ = false;
};

class InputRecorder : public InputObserver {
 public:
  // Begins recording with the next frame.
  void Start();
  void Stop();
  bool recording() const { return recording_; }
  // The script of what was recorded; runs of empty frames are written as "idle N".
  std::string Text() const;

  void OnFrame() override;
  void OnEvent(const InputEvent& e) override;

 private:
  std::vector<std::vector<InputEvent>> frames_;
  bool recording_ = false;
};

}  // namespace qs

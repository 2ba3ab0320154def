// The scripted backend: input for tests, autoplay and replays, from text with one line per
// frame. A line holds that frame's events (engine/input/input_event.h) separated by ';', or
// "idle N" for N frames without events; an empty line is one frame without events and '#'
// starts a comment. The recorder writes the same text from whatever a live backend delivers,
// so a recording replayed here reproduces the session's input exactly.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/input/input.h"

namespace qs {

class ScriptedInput : public InputBackend, public EngineModule {
 public:
  ~ScriptedInput() override;
  // Appends the frames of a script. On a malformed line nothing is appended and error names
  // the line and the fault.
  bool Load(std::string_view script, std::string* error);
  // Appends one frame (one script line); false with a reason when malformed.
  bool AddFrame(std::string_view line, std::string* error = nullptr);
  void AddFrame(std::vector<InputEvent> events) { frames_.push_back(std::move(events)); }
  // Frames queued and not yet delivered. Once empty, frames pass with no events.
  size_t pendingFrames() const { return frames_.size(); }
  // One frame of the frame rule, normally run by the frame loop.
  void Step();

  void Attach() override;
  void Detach() override;
  void OnBeginFrame() override { Step(); }

  static bool ParseLine(std::string_view line, std::vector<std::vector<InputEvent>>* frames,
                        std::string* error);

 private:
  std::deque<std::vector<InputEvent>> frames_;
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

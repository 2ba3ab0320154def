// Input from outside the program (replay scripts, data files) meeting the limits it must keep:
// what a path may name, how much a script may ask for, and that the recorder's text always
// reads back to the same events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/frame_loop.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/input/scripted_input.h"
#include "game/flow/display_texts.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_models.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

// Bit patterns of floats (the browser build's library has no std::bit_cast).
uint32_t BitsOf(float f) {
  // Copying the bytes is the defined way to see a float's bits; reading it through a uint32_t
  // pointer would break the aliasing rules.
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float FloatOf(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

namespace fs = std::filesystem;

// Owns a fresh folder for one test: the constructor makes it, file() fills it, and the destructor
// removes it with all it holds.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place to make a unique name, so it needs a writable,
    // null-terminated buffer, which data() of a non-const string gives.
    std::string tmpl = (fs::temp_directory_path() / "qs_replay_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failed removal there instead of throwing, which
    // inside a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string p = path_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the path is handed back. Binary mode keeps the bytes as given.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A recording replaces its file only once whole, through a temporary file of its own: a link
// planted at the old fixed temporary name (or any name beside it) is never written through.
TEST(WriteFileReplacing, NeverWritesThroughAPlantedLink) {
  test::TempDir dir;
  const std::string victim = dir.file("victim.txt"), target = dir.file("session.qsr");
  std::ofstream(victim) << "keep me";
  // The link at "session.qsr.tmp" leads to the victim, so a writer that simply opened that name
  // would overwrite "keep me".
  ASSERT_EQ(::symlink(victim.c_str(), (target + ".tmp").c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(target, "keydown 119\n", &error)) << error;
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keydown 119\n");
  std::ifstream v(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "keep me");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask 077 picks the permission bits of group and others; all must be clear, so that only
  // the owner can read the recording.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Nothing of ours is left beside it; a folder that is not there gives a reason.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  // The three are the victim, the finished recording and the planted link, which has to survive as
  // well. A leftover temporary file would make four.
  EXPECT_EQ(entries, 3);
  EXPECT_FALSE(WriteFileReplacing(dir.file("no/such/folder/x.qsr"), "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(ReadBoundedFile, ReadsRegularFilesAndRefusesTheRest) {
  TempDir dir;
  const std::string small = dir.file("small.txt", "idle 3\n");
  const std::string empty = dir.file("empty.txt", "");
  // With the limit of 64 used below, 64 bytes are still accepted and 65 are refused.
  const std::string exact = dir.file("exact.txt", std::string(64, 'x'));
  const std::string over = dir.file("over.txt", std::string(65, 'x'));
  struct Case {
    std::string path;
    bool ok;
    std::string text;  // what is read, or a part of the error
  };
  std::vector<Case> cases = {
      {small, true, "idle 3\n"},
      {empty, true, ""},
      {exact, true, std::string(64, 'x')},
      {over, false, "larger than the 64 bytes"},
      {dir.path() + "/missing.txt", false, "No such file"},
      {dir.path(), false, "a folder"},
  };
#ifndef __EMSCRIPTEN__
  // Devices and pipes: read as files they never end (/dev/zero) or never start (a FIFO with no
  // writer blocks the open itself).
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.path() + "/zero.txt";
  fs::create_symlink("/dev/zero", link);
  cases.push_back({"/dev/zero", false, "a character device"});
  // The link has a harmless .txt name, but the error speaks of the device it leads to: the check
  // has to look at the target, not at the link or its name.
  cases.push_back({link, false, "a character device"});
  cases.push_back({fifo, false, "a pipe"});
#endif
  for (const Case& c : cases) {
    // The starting text serves both outcomes: a read must replace it, even with nothing for the
    // empty file, and a refusal must leave it as it was.
    std::string out = "untouched", error;
    EXPECT_EQ(ReadBoundedFile(c.path, 64, &out, &error), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(out, c.text) << c.path;
    } else {
      EXPECT_NE(error.find(c.text), std::string::npos) << c.path << ": " << error;
      EXPECT_EQ(out, "untouched") << "a refused file leaves the output alone: " << c.path;
    }
  }
}

#ifndef __EMSCRIPTEN__
// Each data file named by a device is refused through its loader's own error, not a crash.
TEST(ReadBoundedFile, DataLoadersRefuseDevices) {
  TempDir dir;
  const std::string zero = dir.path() + "/zero.json";
  fs::create_symlink("/dev/zero", zero);
  std::string error;

  DisplayTexts texts;
  EXPECT_FALSE(texts.Load(zero, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  YardData yard;
  // Cleared so that the message left by the previous loader can't satisfy the next check.
  error.clear();
  EXPECT_FALSE(LoadYard(zero, &yard, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  // The machine files with one of them a device.
  const std::string machines = dir.path() + "/machines";
  // The real machine files are copied, so trailer.json is the only one that differs and the error
  // has to name it. It is removed first, because create_symlink fails on a name that exists.
  fs::copy(AssetDir() + "/machines", machines);
  fs::remove(machines + "/trailer.json");
  fs::create_symlink("/dev/zero", machines + "/trailer.json");
  MachineDimensions dims;
  error.clear();
  EXPECT_FALSE(LoadMachineDimensions(machines, &dims, &error));
  EXPECT_NE(error.find("trailer.json"), std::string::npos) << error;
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}
#endif

// Input and FrameLoop keep their state in statics that outlive a test, so both are reset before
// and after each one. The script member is new each time, as gtest builds a fixture object per
// test.
class ReplayScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    FrameLoop::ResetForTests();
    Input::ResetForTests();
  }
  void TearDown() override {
    Input::ResetForTests();
    FrameLoop::ResetForTests();
  }
  ScriptedInput script;
};

std::string Repeat(const std::string& line, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += line;
  return out;
}

TEST_F(ReplayScriptTest, ScriptsAskingTooMuchAreRefusedNamingTheLine) {
  std::string fingers;
  // The bound is inclusive, so this puts down fingers 0 to 32, which is 33 and one more than
  // allowed.
  for (int f = 0; f <= 32; ++f) fingers += "fingerdown " + std::to_string(f) + " 1 1;";
  struct Case {
    const char* name;
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"a day of frames is the most", Repeat("idle 1000000\n", 6),
       "line 6: the script runs past 5184000 frames, the most a replay may hold"},
      {"empty lines count too", "idle 1000000\n" + Repeat("idle 1000000\n", 4) + "idle 184000\n\n",
       "line 7: the script runs past 5184000 frames, the most a replay may hold"},
      {"events in one frame", "\n" + Repeat("keydown 97; ", 1025),
       "line 2: more than 1024 events in one frame"},
      {"fingers in one frame", fingers, "line 1: more than 32 fingers down at once"},
      {"fingers held over lines",
       Repeat("fingerdown 1 0 0\n", 3) + fingers.substr(0, fingers.rfind("fingerdown")) + "\n" +
           "fingerdown 99 0 0",
       "line 5: more than 32 fingers down at once"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(script.Load(c.script, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    // The same script object serves all the cases, so frames left from one refused text would also
    // shift the counts of the next.
    EXPECT_EQ(script.pendingFrames(), 0u) << c.name << ": nothing of a refused script is kept";
  }
  // Lifted fingers and a lost focus free their places.
  std::string lifts;
  for (int f = 0; f < 32; ++f) lifts += "fingerup " + std::to_string(f) + " 1 1;";
  // Cutting at the last "fingerdown" drops finger 32 and leaves 0 to 31, exactly the 32 allowed.
  std::string held = fingers.substr(0, fingers.rfind("fingerdown"));
  std::string error;
  // The text has five lines and so queues five frames, which stay pending because nothing steps
  // the script.
  EXPECT_TRUE(script.Load(held + "\n" + lifts + "\n" + held + "\nfocuslost\n" + held, &error))
      << error;
  // Right at the frame limit, counting the five frames queued above.
  EXPECT_TRUE(script.Load(Repeat("idle 1000000\n", 5) + "idle 183995\n", &error)) << error;
  EXPECT_EQ(script.pendingFrames(), ScriptedInput::kMaxFrames);
  EXPECT_FALSE(script.AddFrame("", &error)) << "the queue is full";
}

// The queue holds runs, yet delivers frame by frame what a frame-per-entry queue did.
TEST_F(ReplayScriptTest, RunsDeliverFrameByFrame) {
  constexpr int kA = keys::Letter('a');
  std::string error;
  // The frames are 0 to 2 idle, 3 and 4 from the empty lines, 5 with the key down, 6 and 7 idle,
  // and 8 with the key up. The newline at the end adds no frame. The two AddFrame calls below, one
  // with empty text and one with an empty list, add frames 9 and 10.
  ASSERT_TRUE(script.Load("idle 3\n\n\nkeydown 97\nidle 2\nkeyup 97\n", &error)) << error;
  ASSERT_TRUE(script.AddFrame("", &error));
  script.AddFrame(std::vector<InputEvent>{});
  const size_t total = 3 + 2 + 1 + 2 + 1 + 2;
  ASSERT_EQ(script.pendingFrames(), total);
  std::vector<int> downs, helds, ups;
  // Two steps more than were queued: stepping an empty queue must leave the count at 0 and repeat
  // no event.
  for (size_t i = 0; i < total + 2; ++i) {
    script.Step();
    EXPECT_EQ(script.pendingFrames(), i < total ? total - i - 1 : 0) << "frame " << i;
    downs.push_back(Input::GetKeyDown(kA)), helds.push_back(Input::GetKey(kA));
    ups.push_back(Input::GetKeyUp(kA));
  }
  // Down and up each show for a single frame, 5 and 8. Held covers 5 to 7 and is already false in
  // the frame of the release.
  EXPECT_EQ(downs, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(helds, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ups, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(ReplayScriptTest, ErrorsShowControlBytesEscaped) {
  struct Case {
    std::string script;
    std::string error;
  };
  // The length 13 is needed because the text holds a zero byte, where a plain C string would end.
  // The second script is split in two literals, since "\x7fa" would be read as one longer hex
  // escape. The third shows that an unknown word is cut to 40 characters plus dots.
  const Case cases[] = {
      {std::string("idle 2\njump\0x", 13), "line 2: unknown event 'jump\\0x'"},
      {"\x01\x7f"
       "a",
       "line 1: unknown event '\\x01\\x7fa'"},
      {std::string(100, 'z'), "line 1: unknown event '" + std::string(40, 'z') + "...'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(script.Load(c.script, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Collects what reaches the input state, frame by frame, with its exact bits.
class EventLog : public InputObserver {
 public:
  void OnFrame() override { frames.emplace_back(); }
  // OnFrame has to come before the first event, since back() of an empty list is undefined. Frames
  // without events keep their empty list, so indexes match frame numbers.
  void OnEvent(const InputEvent& e) override { frames.back().push_back(e); }
  std::vector<std::vector<InputEvent>> frames;
};

// Compares floats by their bits, because == takes 0.0 and -0.0 as equal and would miss a lost
// sign. Fields the event's type doesn't use are compared too, so they must come back with their
// defaults.
bool SameBits(const InputEvent& a, const InputEvent& b) {
  auto bits = [](float f) { return BitsOf(f); };
  return a.type == b.type && a.code == b.code && a.finger == b.finger && a.sub == b.sub &&
         bits(a.pos.x) == bits(b.pos.x) && bits(a.pos.y) == bits(b.pos.y) &&
         bits(a.value) == bits(b.value);
}

// Any finite float, with the awkward ones (subnormals, signed zeros, the extremes) often.
float AnyFloat(std::mt19937_64& rng) {
  const float special[] = {std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           0.0f,
                           -0.0f,
                           0.1f,
                           1e-40f};
  // A quarter of the draws come from the list. The rest are random bit patterns, redrawn when
  // infinite or NaN, which is about 1 in 256.
  if (rng() % 4 == 0) return special[rng() % std::size(special)];
  while (true) {
    const float f = FloatOf(uint32_t(rng()));
    if (std::isfinite(f)) return f;
  }
}

InputEvent AnyEvent(std::mt19937_64& rng) {
  InputEvent e;
  // Draws from 0 up to and including PadUp, so a type added after PadUp would not be covered until
  // this bound moves.
  e.type = InputEventType(rng() % (int(InputEventType::PadUp) + 1));
  const int64_t fingers[] = {0,
                             1,
                             -7,
                             123456789012,
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()};
  switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
      // Gives 1 to kMaxKey - 1, whether or not the number belongs to a known key; 0 is left out.
      e.code = 1 + int(rng() % (keys::kMaxKey - 1));
      break;
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp:
      e.code = int(rng() % 3);
      break;
    case InputEventType::TouchScreen:
      e.code = int(rng() % 2);
      break;
    case InputEventType::PadAdded:
    case InputEventType::PadRemoved:
      e.code = int(rng() % 4);
      break;
    case InputEventType::PadAxis:
      e.code = int(rng() % 4), e.sub = int(rng() % int(GamepadAxis::Count));
      // Axis values must lie in -1 to 1, so others are redrawn. About half of all float bit
      // patterns fall in that range, so the loop ends soon.
      do e.value = AnyFloat(rng);
      while (!(e.value >= -1 && e.value <= 1));
      break;
    case InputEventType::PadDown:
    case InputEventType::PadUp:
      e.code = int(rng() % 4), e.sub = int(rng() % int(GamepadButton::Count));
      break;
    case InputEventType::Pointer:
    case InputEventType::Scroll:
      e.pos = {AnyFloat(rng), AnyFloat(rng)};
      break;
    case InputEventType::FingerDown:
    case InputEventType::FingerMove:
    case InputEventType::FingerUp:
      e.finger = fingers[rng() % std::size(fingers)];
      e.pos = {AnyFloat(rng), AnyFloat(rng)};
      break;
    case InputEventType::FocusLost:
      break;
  }
  return e;
}

TEST_F(ReplayScriptTest, RecordingsOfRandomSessionsReplayBitForBit) {
  // The seed is fixed and the engine's sequence is set by the C++ standard, so a failing session
  // number points to the same events on the next run.
  std::mt19937_64 rng(20261223);
  for (int session = 0; session < 40; ++session) {
    std::vector<std::vector<InputEvent>> frames;
    const int length = 1 + int(rng() % 60);
    for (int f = 0; f < length; ++f) {
      std::vector<InputEvent> events;
      // About a third of the frames stay empty, so recordings hold idle stretches between the
      // events.
      if (rng() % 3 != 0) {
        const int n = 1 + int(rng() % 6);
        for (int i = 0; i < n; ++i) events.push_back(AnyEvent(rng));
      }
      frames.push_back(std::move(events));
    }

    Input::ResetForTests();
    ScriptedInput live;
    for (const auto& f : frames) live.AddFrame(f);
    InputRecorder recorder;
    // Recording starts before the first step and each queued frame is stepped once, so the text
    // covers the whole session.
    recorder.Start();
    for (size_t f = 0; f < frames.size(); ++f) live.Step();
    recorder.Stop();
    const std::string text = recorder.Text();

    // Clears what the live run left held, so that the replay starts from the same state as the
    // recording did.
    Input::ResetForTests();
    ScriptedInput replay;
    std::string error;
    ASSERT_TRUE(replay.Load(text, &error)) << "session " << session << ": " << error << "\n"
                                           << text;
    ASSERT_EQ(replay.pendingFrames(), frames.size()) << text;
    EventLog log;
    Input::SetObserver(&log);
    for (size_t f = 0; f < frames.size(); ++f) replay.Step();
    // The observer is taken off before the next ASSERT, which may return early and destroy log
    // while Input still points to it.
    Input::SetObserver(nullptr);
    ASSERT_EQ(log.frames.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
      // The sizes must agree before the events are compared, or the index below could run past the
      // end of the log.
      ASSERT_EQ(log.frames[f].size(), frames[f].size()) << "session " << session << " frame " << f;
      for (size_t i = 0; i < frames[f].size(); ++i)
        EXPECT_TRUE(SameBits(log.frames[f][i], frames[f][i]))
            << "session " << session << " frame " << f << ": wrote "
            << FormatInputEvent(frames[f][i]) << ", read " << FormatInputEvent(log.frames[f][i]);
    }
  }
}

TEST_F(ReplayScriptTest, NumbersReadAsWrittenAndOverflowsAreRefused) {
  struct Case {
    const char* line;
    bool ok;
    float x;
  };
  // The smallest subnormal and the largest float must come back exactly. 1e39 is above the largest
  // float, about 3.4e38, and must be refused rather than turned into infinity, which is refused as
  // a word too.
  const Case cases[] = {
      {"pointer 1.4013e-45 0", true, std::numeric_limits<float>::denorm_min()},
      {"pointer -1e-40 0", true, -1e-40f},
      {"pointer 3.40282347e38 0", true, std::numeric_limits<float>::max()},
      {"pointer 1e39 0", false, 0},
      {"pointer -1e39 0", false, 0},
      {"pointer inf 0", false, 0},
  };
  for (const Case& c : cases) {
    InputEvent e;
    std::string error;
    EXPECT_EQ(ParseInputEvent(c.line, &e, &error), c.ok) << c.line << ": " << error;
    if (c.ok) {
      EXPECT_EQ(BitsOf(e.pos.x), BitsOf(c.x)) << c.line;
    }
  }
}

}  // namespace
}  // namespace qs

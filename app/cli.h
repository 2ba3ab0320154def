// The command line. Parsing is separate from running so that tests can check every refusal.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

struct CommandLine {
  bool headless = false;
  long long frames = -1;  // -1: run until quit
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string lang;
  std::string quality;  // low, medium, high or auto; empty: the stored choice
  bool verbose = false;
  int level = 0;          // 0: none asked
  int testDrive = -1;     // vehicle index of the machine to test-drive; -1: none asked
  bool sandbox = false;   // the physics proving ground instead of the menu
  bool autoplay = false;  // the game plays `level` itself (game/autoplay)
  bool prefsTool = false;
  bool prefsReset = false;
  std::string prefsRestore;  // `prefs restore FILE`: the set-aside save to put back
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  std::string screenshot;  // PNG of the last frame; empty: none
  std::string record;      // where the session's input goes as a script at the end; empty: none
  std::string replay;      // input script to play instead of the live input; empty: none
};

// The vehicle index of the machine with a test drive that `key` names (its short name in the
// machine table: reachstacker, rtg, portal, ship), or -1.
int TestDriveMachine(const std::string& key);

// "1280x720" into its two numbers, each 64 to 16384; false for anything else.
bool ParseWindowSize(const std::string& text, int* width, int* height);

// Returns -1 to go on, or the exit code to leave with (0 after --help, 2 for bad arguments,
// with one line on stderr).
int ParseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace qs

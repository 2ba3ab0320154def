/*
 * Declares the options to CLI11, whose checks refuse a bad value while it parses straight into the
 * record. The test-drive machine and the window size wait as text in locals and are converted once
 * parsing has succeeded. The combinations that excludes() does not cover are checked after that,
 * and the last fields filled are those derived from what was given.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iterator>

#include "engine/core/application.h"
#include "engine/render/quality.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {
namespace {

// The machines the menu offers a test drive of; no other machine has one.
constexpr VehicleIndex kTestDriveMachines[] = {kReachstacker, kRtgCrane, kPortalCrane, kShipCrane};

// The last separator differs: with four machines, i = 3 gives 3 + 1 == 4 and so " or ", as in "a,
// b, c or d".
std::string TestDriveNames() {
  std::string names;
  for (size_t i = 0; i < std::size(kTestDriveMachines); ++i) {
    if (i > 0) names += i + 1 == std::size(kTestDriveMachines) ? " or " : ", ";
    names += MachineByIndex(kTestDriveMachines[i])->key;
  }
  return names;
}

}  // namespace

int TestDriveMachine(const std::string& key) {
  for (VehicleIndex v : kTestDriveMachines)
    if (MachineByIndex(v)->key == key) return v;
  return -1;
}

// The outputs count only when the result is true: a number is stored before its range is checked,
// so "32x720" returns false with *width already 32.
bool ParseWindowSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  // Both sides need a character, since std::stoi throws on an empty string: "1280x" has x at 4 and
  // size 5, so 4 + 1 >= 5 refuses it. A second x lands in the height's text and fails the digit
  // test.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto number = [](const std::string& s, int* out) {
    // Five digits keep std::stoi within int, 99999 at the largest.
    if (s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stoi(s);
    return *out >= 64 && *out <= 16384;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

int ParseCommandLine(int argc, char** argv, CommandLine& out) {
  CLI::App app{"Quayside: drive and operate the machines of a container terminal.", "quayside"};
  app.set_version_flag("--version", "Quayside v1.09");
  app.add_flag("--headless", out.headless, "Run without a window, sound or real-time clock");
  app.add_option("--frames", out.frames, "Run N frames, then exit")
      ->check(CLI::Validator(
          [](std::string& v) {
            // An empty string tells CLI11 the value is accepted. Eighteen digits fit a long long,
            // and a sign is no digit, so -1 (run until quit) comes only from the default.
            const bool count = !v.empty() && v.size() <= 18 &&
                               v.find_first_not_of("0123456789") == std::string::npos;
            return count ? std::string() : std::string("expects a count of frames, 0 or more");
          },
          "N"))
      ->type_name("N");
  auto* seed = app.add_option("--seed", out.seed, "Seed of the random source")->type_name("N");
  app.add_option("--data-dir", out.dataDir,
                 "Folder of saves and the log (default $XDG_DATA_HOME/quayside)")
      ->type_name("DIR")
      ->check(CLI::Validator(
          [](std::string& v) {
            // main takes an empty dataDir for the default folder, so an empty name is refused
            // rather than sent there unnoticed.
            return v.empty() ? std::string("the folder's name is empty") : std::string();
          },
          ""));
  app.add_option("--lang", out.lang, "Device language to assume, e.g. de or uk_UA.UTF-8")
      ->type_name("CODE")
      ->check(CLI::Validator(
          [](std::string& v) {
            return Application::LanguageCode(v).empty() ? "not a language code: " + v
                                                        : std::string();
          },
          ""));
  app.add_option("--quality", out.quality,
                 "Picture quality: low, medium, high, or auto to pick from the frame times "
                 "(default: the stored choice)")
      ->type_name("TIER")
      ->check(CLI::Validator(
          [](std::string& v) {
            return ParseQualityChoice(v) ? std::string()
                                         : "expects low, medium, high or auto, not " + v;
          },
          ""));
  app.add_flag("--verbose", out.verbose, "Also write the debug log to stderr");
  auto* level =
      app.add_option("--level", out.level, "Start level N (1 to 32) right after the menu starts")
          ->check(CLI::Range(1, 32))
          ->type_name("N");
  std::string testDrive;
  auto* test = app.add_option("--test-drive", testDrive,
                              "Start the test drive of MACHINE (" + TestDriveNames() +
                                  ") right after the menu starts")
                   ->type_name("MACHINE")
                   ->check(CLI::Validator(
                       [](std::string& v) {
                         return TestDriveMachine(v) < 0
                                    ? "no test drive of " + v + " (only " + TestDriveNames() + ")"
                                    : std::string();
                       },
                       ""));
  auto* sandbox =
      app.add_flag("--sandbox", out.sandbox, "Load the physics proving ground instead of the menu");
  // CLI11 applies an exclusion both ways, so these three pairs let through at most one of --level,
  // --test-drive and --sandbox.
  level->excludes(test);
  level->excludes(sandbox);
  sandbox->excludes(test);
  auto* autoplay = app.add_flag(
      "--autoplay", out.autoplay,
      "Let the game play the level (--level N) or the test drive (--test-drive MACHINE) itself "
      "(for tests): the result is the last line, the exit code 0 only for a finished level or a "
      "test drive that moved a container, 3 for one it cannot play yet");
  autoplay->excludes(sandbox);
  std::string windowSize;
  auto* window =
      app.add_option("--window", windowSize, "Window size in pixels, e.g. 1280x720")
          ->type_name("WxH")
          ->check(CLI::Validator(
              [](std::string& v) {
                int w = 0, h = 0;
                return ParseWindowSize(v, &w, &h) ? std::string() : "not a window size: " + v;
              },
              "WxH"));
  app.add_flag("--fullscreen", out.fullscreen, "Start fullscreen (F11 toggles)")->excludes(window);
  app.add_option("--screenshot", out.screenshot,
                 "Write the last frame as a PNG (after --frames N, default 1)")
      ->type_name("FILE");

  auto* record = app.add_option("--record", out.record,
                                "Write the session's input to FILE as a script when it ends")
                     ->type_name("FILE");
  app.add_option("--replay", out.replay,
                 "Play the input script FILE instead of the live input, 1/60 s a frame; the "
                 "run ends with the script unless --frames is given")
      ->type_name("FILE")
      ->excludes(record)
      ->excludes(autoplay);

  auto* prefs = app.add_subcommand("prefs", "Print every stored key and its value");
  // Fallthrough hands options a subcommand does not know to its parent, so `quayside prefs reset
  // --data-dir DIR` works; the nested commands need it too, to pass them up both levels.
  prefs->fallthrough();
  auto* reset =
      prefs->add_subcommand("reset", "Reset the stored settings and progress to defaults");
  reset->fallthrough();
  auto* restore = prefs->add_subcommand(
      "restore", "Put a set-aside save (as `quayside prefs` lists them) back, once it decrypts");
  restore->add_option("FILE", out.prefsRestore, "The set-aside file's name in the data folder")
      ->required();
  restore->fallthrough();

  try {
    // CLI11 throws for help and version as well, and both types derive from ParseError, so their
    // handlers must come first or --help would leave with 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::puts("Quayside v1.09");
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string msg = e.what();
    for (char& c : msg)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "quayside: %s (see --help)\n", msg.c_str());
    return 2;
  }
  if (!testDrive.empty()) out.testDrive = TestDriveMachine(testDrive);
  // Must follow the conversion above: until then out.testDrive is still -1, even with --test-drive
  // given.
  if (out.autoplay && out.level <= 0 && out.testDrive < 0) {
    std::fprintf(stderr,
                 "quayside: --autoplay needs --level N or --test-drive MACHINE (see --help)\n");
    return 2;
  }
  if (!windowSize.empty()) ParseWindowSize(windowSize, &out.windowWidth, &out.windowHeight);
  if (!out.screenshot.empty() && out.headless) {
    std::fprintf(stderr,
                 "quayside: --screenshot needs a window; without a display use "
                 "SDL_VIDEODRIVER=offscreen instead of --headless (see --help)\n");
    return 2;
  }
  // At -1 the run has no last frame to capture, so a screenshot alone means one frame. With a
  // replay it stays -1 and main takes the script's length; an explicit --frames 0 is kept.
  if (!out.screenshot.empty() && out.frames < 0 && out.replay.empty()) out.frames = 1;
  // Tells `--seed 0` from no seed at all, which out.seed cannot, being 0 both times.
  out.seedGiven = seed->count() > 0;
  out.prefsTool = prefs->parsed();
  out.prefsReset = reset->parsed();
  return -1;
}

}  // namespace qs

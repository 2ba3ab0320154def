/*
 * Feeds argument lists to ParseCommandLine and checks its return code, its output and the
 * CommandLine it fills. The code tells the caller what to do next: -1 means carry on with the
 * stored options, 0 means help was printed, and 2 means the arguments were refused. The Parse
 * helper adds the program name and builds argv. Each parse starts from a fresh CommandLine, so
 * fields that no argument touched still hold their defaults and can be checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli.h"

namespace qs {
namespace {

// The arguments come by value because argv needs writable characters. The pointers are taken after
// the program name is inserted, since the insert moves the strings and would leave earlier
// pointers stale. They last until this call returns.
int Parse(std::vector<std::string> args, CommandLine& cl) {
  args.insert(args.begin(), "quayside");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(int(argv.size()), argv.data(), cl);
}

TEST(CommandLine, BadArgumentsExitWithTwo) {
  // Refusals come in several kinds: malformed values, values out of range, a missing value, an
  // unknown option, and options that are fine alone but conflict, such as --window with
  // --fullscreen. A size can also be well formed and still refused, as 10x10 is.
  const std::vector<std::vector<std::string>> bad = {
      {"--level", "abc"},
      {"--frames", "-3"},
      {"--level", "40"},
      {"--level", "0"},
      {"--bogus"},
      {"--seed", "x"},
      {"--lang", "12"},
      {"--frames"},
      {"--window", "1280"},
      {"--window", "x720"},
      {"--window", "1280x-720"},
      {"--window", "10x10"},
      {"--window", "800x600", "--fullscreen"},
      {"--headless", "--screenshot", "a.png"},
      // Levels are 1 to 32; the test level (-1) is reached only through --test-drive.
      {"--level", "33"},
      {"--level", "-1"},
      {"--level", "x"},
      {"--level", "0", "--headless"},
      {"--level"},
      // Only the four machines the menu offers have a test drive.
      {"--test-drive", "bus"},
      {"--test-drive", "straddle"},
      {"--test-drive", "RTG"},
      {"--test-drive", ""},
      {"--test-drive"},
      // One starting point at a time.
      {"--level", "3", "--sandbox"},
      {"--sandbox", "--level", "3"},
      {"--level", "3", "--test-drive", "rtg"},
      {"--sandbox", "--test-drive", "ship"},
      // The autoplay plays a level or a test drive, nothing else.
      {"--autoplay", "--sandbox", "--level", "1"},
      {"--autoplay"},
      {"--autoplay", "--headless"},
      {"--quality", "ultra"},
      {"--quality", ""},
      {"--quality"},
      // An empty folder name is not "no folder given", which would be the player's own saves.
      {"--data-dir", ""},
      {"--headless", "--data-dir", "", "--frames", "5"},
  };
  for (const auto& args : bad) {
    CommandLine cl;
    testing::internal::CaptureStderr();
    std::string line;
    // The quotes make an empty argument visible in a failure message.
    for (const auto& a : args) line += "'" + a + "' ";
    EXPECT_EQ(Parse(args, cl), 2) << line;
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(err.rfind("quayside: ", 0), 0u) << line << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << line << err;  // one line
  }
}

// What an accepted command line leaves in CommandLine for main to act on.
TEST(CommandLine, StartingPointsAreStored) {
  struct Case {
    std::vector<std::string> args;
    // With no starting point given, level is 0 and testDrive is -1. Zero is free to mean that
    // because --level 0 is refused. The machine numbers have gaps: ship is 5, not 4.
    int level, testDrive;
    bool sandbox, autoplay;
  };
  const std::vector<Case> cases = {
      {{}, 0, -1, false, false},
      {{"--level", "1"}, 1, -1, false, false},
      {{"--level", "32", "--headless"}, 32, -1, false, false},
      {{"--test-drive", "reachstacker"}, 0, 1, false, false},
      {{"--test-drive", "rtg", "--headless", "--frames", "5"}, 0, 2, false, false},
      {{"--test-drive", "portal"}, 0, 4, false, false},
      {{"--test-drive", "ship"}, 0, 5, false, false},
      {{"--sandbox", "--headless"}, 0, -1, true, false},
      {{"--autoplay", "--level", "7", "--headless"}, 7, -1, false, true},
      {{"--test-drive", "ship", "--autoplay"}, 0, 5, false, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    CommandLine cl;
    testing::internal::CaptureStderr();
    ASSERT_EQ(Parse(c.args, cl), -1) << line;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << line;
    EXPECT_EQ(cl.level, c.level) << line;
    EXPECT_EQ(cl.testDrive, c.testDrive) << line;
    EXPECT_EQ(cl.sandbox, c.sandbox) << line;
    EXPECT_EQ(cl.autoplay, c.autoplay) << line;
  }
}

TEST(CommandLine, GoodArgumentsAreTaken) {
  CommandLine cl;
  ASSERT_EQ(Parse({"--headless", "--frames", "60", "--seed", "9", "--data-dir", "/tmp/x", "--lang",
                   "uk_UA.UTF-8", "--level", "32", "--verbose"},
                  cl),
            -1);
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 60);
  EXPECT_TRUE(cl.seedGiven);
  EXPECT_EQ(cl.seed, 9u);
  EXPECT_EQ(cl.dataDir, "/tmp/x");
  EXPECT_EQ(cl.level, 32);
  EXPECT_TRUE(cl.verbose);
  EXPECT_FALSE(cl.sandbox);
  EXPECT_FALSE(cl.prefsTool);

  // None of these options was on the line above.
  EXPECT_EQ(cl.windowWidth, 1280);  // defaults
  EXPECT_EQ(cl.windowHeight, 720);
  EXPECT_FALSE(cl.fullscreen);
  EXPECT_EQ(cl.screenshot, "");

  CommandLine w;
  ASSERT_EQ(Parse({"--window", "800x600", "--screenshot", "/tmp/a.png"}, w), -1);
  EXPECT_EQ(w.windowWidth, 800);
  EXPECT_EQ(w.windowHeight, 600);
  EXPECT_EQ(w.screenshot, "/tmp/a.png");
  EXPECT_EQ(w.frames, 1);  // a screenshot alone is of the first frame
  // An explicit --frames wins over the single frame that a screenshot implies.
  CommandLine f;
  ASSERT_EQ(Parse({"--fullscreen", "--screenshot", "b.png", "--frames", "30"}, f), -1);
  EXPECT_TRUE(f.fullscreen);
  EXPECT_EQ(f.frames, 30);

  CommandLine p;
  // The preferences tool is chosen by bare words, not by an option, and still takes --data-dir.
  ASSERT_EQ(Parse({"prefs", "reset", "--data-dir", "/tmp/y"}, p), -1);
  EXPECT_TRUE(p.prefsTool);
  EXPECT_TRUE(p.prefsReset);
  EXPECT_EQ(p.dataDir, "/tmp/y");

  CommandLine h;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Parse({"--help"}, h), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  // The last two entries are pieces of description, not option names. They are searched for as
  // unbroken text, so wrapping the help inside either phrase fails the test.
  for (const char* opt :
       {"--headless", "--frames", "--seed", "--data-dir", "--lang", "--level", "--test-drive",
        "--sandbox", "--autoplay", "--window", "--fullscreen", "--screenshot", "--record",
        "--replay", "--verbose", "reachstacker, rtg, portal or ship",
        "Let the game play the level (--level N) or the test drive"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace qs

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli.h"

namespace qs {
namespace {

int Parse(std::vector<std::string> args, CommandLine& cl) {
  args.insert(args.begin(), "quayside");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(int(argv.size()), argv.data(), cl);
}

TEST(CommandLine, BadArgumentsExitWithTwo) {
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
  };
  for (const auto& args : bad) {
    CommandLine cl;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Parse(args, cl), 2) << args[0];
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("quayside: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // one line
  }
}

TEST(CommandLine, GoodArgumentsAreTaken) {
  CommandLine cl;
  ASSERT_EQ(Parse({"--headless", "--frames", "60", "--seed", "9", "--data-dir", "/tmp/x",
                   "--lang", "uk_UA.UTF-8", "--level", "32", "--verbose", "--sandbox"},
                  cl),
            -1);
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 60);
  EXPECT_TRUE(cl.seedGiven);
  EXPECT_EQ(cl.seed, 9u);
  EXPECT_EQ(cl.dataDir, "/tmp/x");
  EXPECT_EQ(cl.level, 32);
  EXPECT_TRUE(cl.verbose);
  EXPECT_TRUE(cl.sandbox);
  EXPECT_FALSE(cl.prefsTool);
  CommandLine plain;
  ASSERT_EQ(Parse({"--headless"}, plain), -1);
  EXPECT_FALSE(plain.sandbox);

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
  CommandLine f;
  ASSERT_EQ(Parse({"--fullscreen", "--screenshot", "b.png", "--frames", "30"}, f), -1);
  EXPECT_TRUE(f.fullscreen);
  EXPECT_EQ(f.frames, 30);

  CommandLine p;
  ASSERT_EQ(Parse({"prefs", "reset", "--data-dir", "/tmp/y"}, p), -1);
  EXPECT_TRUE(p.prefsTool);
  EXPECT_TRUE(p.prefsReset);
  EXPECT_EQ(p.dataDir, "/tmp/y");

  CommandLine h;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Parse({"--help"}, h), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  for (const char* opt : {"--headless", "--frames", "--seed", "--data-dir", "--lang", "--level",
                          "--sandbox", "--window", "--fullscreen", "--screenshot"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace qs

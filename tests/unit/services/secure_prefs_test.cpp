/*
 * Drives an encrypted key-value store against real files in a temporary folder, mostly by writing
 * with one store and opening the result with another. PrefsStore keeps the values in memory and
 * turns them into bytes, while FileStorage reads, writes and locks in the folder. A store is
 * opened with a password and salt, then changed, and reaches prefs.dat only when it is flushed.
 * SecurePrefs wraps one such store for the whole process and flushes it from the frame loop. A
 * file that does not decrypt is renamed out of the way, so opening fails but the store can still
 * be used.
 */
#include "engine/services/secure_prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPw = "test-password";
constexpr const char* kSalt = "test-salt";

// Reads in binary so that files can be compared byte for byte. A missing file gives an empty
// string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are in place before the next line runs.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> SetAsideFiles(const test::TempDir& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("prefs.dat.bad-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(PrefsStore, RoundTripsIntegersAndTextsEncrypted) {
  test::TempDir dir;
  FileStorage storage(dir.path());
  {
    // This store ends with the block, so the values checked further down can come only from the
    // file.
    PrefsStore s(storage);
    ASSERT_TRUE(s.Open(kPw, kSalt));
    EXPECT_EQ(s.GetInt("Coins"), 0);     // never written
    EXPECT_EQ(s.GetString("Keycodes"), "");
    s.SetInt("Coins", 120);
    s.SetInt("Negative", -7);
    s.SetString("Keycodes", "W;S;A;D");
    s.SetString("Unicode", "Gerät \xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(s.GetInt("Coins"), 120);  // visible at once, before any flush
    EXPECT_EQ(s.GetInt("Keycodes"), 0);  // a text key read as an integer
    ASSERT_TRUE(s.Flush());
  }
  const std::string bytes = Slurp(dir.file("prefs.dat"));
  // Both a key and a value are searched for, since the names of the keys must not be readable in
  // the file either.
  EXPECT_EQ(bytes.find("Keycodes"), std::string::npos);
  EXPECT_EQ(bytes.find("W;S;A;D"), std::string::npos);
  PrefsStore again(storage);
  ASSERT_TRUE(again.Open(kPw, kSalt));
  EXPECT_EQ(again.GetInt("Coins"), 120);
  EXPECT_EQ(again.GetInt("Negative"), -7);
  EXPECT_EQ(again.GetString("Keycodes"), "W;S;A;D");
  EXPECT_EQ(again.GetString("Unicode"), "Gerät \xe6\x97\xa5\xe6\x9c\xac");
  // A fresh nonce per write: the same table never encrypts to the same bytes twice.
  EXPECT_NE(again.Encode(), again.Encode());
}

TEST(PrefsStore, WritesOnlyWhenSomethingChanged) {
  test::TempDir dir;
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  s.Open(kPw, kSalt);
  EXPECT_FALSE(s.dirty());
  s.SetInt("A", 1);
  ASSERT_TRUE(s.Flush());
  // With the file gone, any write shows itself by bringing it back, which the two checks below
  // rely on.
  fs::remove(dir.file("prefs.dat"));
  s.SetInt("A", 1);  // same value: nothing to write
  ASSERT_TRUE(s.Flush());
  EXPECT_FALSE(fs::exists(dir.file("prefs.dat")));
  s.SetInt("A", 2);
  ASSERT_TRUE(s.Flush());
  EXPECT_TRUE(fs::exists(dir.file("prefs.dat")));
}

// Needs fork(), which the browser build does not have.
#ifndef __EMSCRIPTEN__
TEST(PrefsStore, CrashBetweenTemporaryWriteAndRenameKeepsTheOldFile) {
  test::TempDir dir;
  {
    // The first store is finished before the fork, so the child starts from a complete file on
    // disk.
    FileStorage storage(dir.path());
    PrefsStore s(storage);
    s.Open(kPw, kSalt);
    s.SetInt("Coins", 100);
    ASSERT_TRUE(s.Flush());
  }
  const std::string before = Slurp(dir.file("prefs.dat"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileStorage storage(dir.path());
    PrefsStore s(storage);
    s.Open(kPw, kSalt);
    s.SetInt("Coins", 5);
    // The hook is set in the child's own copy of memory, so the parent's stays unset. It runs once
    // the new bytes are in the temporary file but before the rename, and _exit ends the child
    // there without running destructors.
    FileStorage::afterTempWriteHook = [] { _exit(0); };  // the power goes out here
    s.Flush();
    // Reached only when the flush came back without running the hook, which the parent sees as
    // exit code 1.
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child did not reach the rename";
  EXPECT_EQ(Slurp(dir.file("prefs.dat")), before);
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  EXPECT_TRUE(s.Open(kPw, kSalt));
  EXPECT_EQ(s.GetInt("Coins"), 100);
  // The temporary file left by the child must not be taken for a damaged save.
  EXPECT_TRUE(SetAsideFiles(dir).empty());
}
#endif

TEST(PrefsStore, DamagedFilesAreSetAsideAndTheStoreStartsFresh) {
  struct Case {
    const char* what;
    // Takes the good file's bytes and returns what is written in their place. The last case leaves
    // them alone and changes the password instead, which the store cannot tell from damage.
    std::function<std::string(std::string)> damage;
    const char* password;
  } cases[] = {
      {"flipped ciphertext byte", [](std::string b) { b[b.size() / 2] ^= 1; return b; }, kPw},
      {"flipped nonce byte (header is authenticated)", [](std::string b) { b[10] ^= 0x40; return b; }, kPw},
      {"truncated", [](std::string b) { return b.substr(0, b.size() - 5); }, kPw},
      {"cut to a few bytes", [](std::string b) { return b.substr(0, 6); }, kPw},
      {"empty", [](std::string) { return std::string(); }, kPw},
      {"not ours", [](std::string) { return std::string("{\"Coins\": 999}"); }, kPw},
      {"other password", [](std::string b) { return b; }, "another-password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    FileStorage storage(dir.path());
    {
      PrefsStore s(storage);
      s.Open(kPw, kSalt);
      s.SetInt("Coins", 340);
      ASSERT_TRUE(s.Flush());
    }
    const std::string damaged = c.damage(Slurp(dir.file("prefs.dat")));
    Spit(dir.file("prefs.dat"), damaged);
    Log::ClearRecent();
    PrefsStore s(storage);
    EXPECT_FALSE(s.Open(c.password, kSalt));
    EXPECT_EQ(s.GetInt("Coins"), 0);  // as on a first run
    EXPECT_TRUE(s.values().empty());
    const auto aside = SetAsideFiles(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Slurp(aside[0]), damaged);  // kept byte for byte
    EXPECT_NE(Log::Recent().find("kept as prefs.dat.bad-"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("prefs.dat")));
    // The next write makes a good file again.
    s.SetInt("Coins", 100);
    ASSERT_TRUE(s.Flush());
    PrefsStore fresh(storage);
    // Opened with the case's own password, because the store that wrote this file was opened with
    // it.
    EXPECT_TRUE(fresh.Open(c.password, kSalt));
    EXPECT_EQ(fresh.GetInt("Coins"), 100);
  }
}

TEST(PrefsStore, SecondDamagedFileGetsItsOwnName) {
  test::TempDir dir;
  FileStorage storage(dir.path());
  // Two damaged files in quick succession must not share a name, or the second would replace the
  // first.
  for (int i = 0; i < 2; ++i) {
    Spit(dir.file("prefs.dat"), "garbage" + std::to_string(i));
    PrefsStore s(storage);
    EXPECT_FALSE(s.Open(kPw, kSalt));
  }
  EXPECT_EQ(SetAsideFiles(dir).size(), 2u);
}

// The browser has no flock; a page keeps its store to itself by other means.
#ifndef __EMSCRIPTEN__
TEST(FileStorage, OneProcessAtATimeHoldsTheFolder) {
  test::TempDir dir;
  // Two objects in one process are enough here: flock belongs to the opened file, not to the
  // process, so a second open of the same folder conflicts as another process would.
  FileStorage first(dir.path()), second(dir.path());
  std::string error;
  ASSERT_TRUE(first.Lock(&error)) << error;
  EXPECT_FALSE(second.Lock(&error));
  EXPECT_NE(error.find("already using the data folder " + dir.path()), std::string::npos);
  // Deleting the lock file does not let a second game in: the folder itself is held.
  fs::remove(dir.file("quayside.lock"));
  FileStorage third(dir.path());
  EXPECT_FALSE(third.Lock(&error));
}
#endif

TEST(SecurePrefs, FlushesAtTheEndOfAFrameThatWrote) {
  test::TempDir dir;
  // The storage has to be in place before Init, which opens the store on it.
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
  SecurePrefs::Init(kPw, kSalt);
  SecurePrefs::SetInt("Coins", 42);
  EXPECT_FALSE(fs::exists(dir.file("prefs.dat")));
  // The write above stayed in memory; the end of this tick is what creates the file.
  FrameLoop::Tick(0.02);
  ASSERT_TRUE(fs::exists(dir.file("prefs.dat")));
  SecurePrefs::Close();
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  s.Open(kPw, kSalt);
  EXPECT_EQ(s.GetInt("Coins"), 42);
}

}  // namespace
}  // namespace qs

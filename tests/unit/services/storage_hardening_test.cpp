// The store's file handling against what a hostile or unlucky data folder holds: planted links,
// links to a store elsewhere, devices, FIFOs, oversized and unreadable files, leftovers of a
// killed run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/services/secure_prefs.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPw = "test-password";
constexpr const char* kSalt = "test-salt";

// A missing or unreadable file gives an empty string, so comparing with known contents also proves
// that the file is there and can be read.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because a folder is listed in no fixed order, and the tests compare the whole list.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// lstat looks at the entry itself, where stat would follow the link and describe its target. A
// missing path counts as no link.
bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A good store with Coins = 340 in `dir`, its bytes returned.
std::string WriteGoodStore(const std::string& dir) {
  FileStorage storage(dir);
  PrefsStore s(storage);
  s.Open(kPw, kSalt);
  s.SetInt("Coins", 340);
  EXPECT_TRUE(s.Flush());
  return Slurp(dir + "/prefs.dat");
}

TEST(StorageHardening, PlantedLinkAtTheOldTemporaryNameIsNeverWrittenThrough) {
  test::TempDir dir, elsewhere;
  const std::string doc = elsewhere.file("doc.txt");
  Spit(doc, "the player's own document");
  // A writer that simply opened this name would follow the link and overwrite the document with
  // the save.
  fs::create_symlink(doc, dir.file("prefs.dat.tmp"));
  FileStorage storage(dir.path());
  std::string error;
  ASSERT_TRUE(storage.Lock(&error)) << error;
  PrefsStore s(storage);
  s.Open(kPw, kSalt);
  s.SetInt("Coins", 5);
  ASSERT_TRUE(s.Flush());
  EXPECT_EQ(Slurp(doc), "the player's own document");
  // The save must be a plain file of its own, not the planted link renamed into place.
  EXPECT_FALSE(IsLink(dir.file("prefs.dat")));
  PrefsStore again(storage);
  ASSERT_TRUE(again.Open(kPw, kSalt));
  EXPECT_EQ(again.GetInt("Coins"), 5);
}

// What the temporary file looks like while it exists, seen from the crash hook.
std::string gTempSeen;
// The hook captures nothing, so it hands what it saw back through these globals.
mode_t gTempMode = 0;
std::string gTempDir;

TEST(StorageHardening, TemporaryFileIsNewOwnerOnlyAndUniquelyNamed) {
  test::TempDir dir;
  gTempDir = dir.path();
  gTempSeen.clear();
  // Runs during both flushes below and overwrites what it saw the first time, which is why the
  // first name is copied out between them.
  FileStorage::afterTempWriteHook = [] {
    for (auto& e : fs::directory_iterator(gTempDir)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("prefs.dat.", 0) == 0 && n != "prefs.dat") {
        gTempSeen = n;
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        gTempMode = st.st_mode;
      }
    }
  };
  // With no mask, a file opened with mode 0666 would really get 0666 and fail the check for 0600
  // below.
  const mode_t oldMask = ::umask(0);  // the mode must come from the open, not the umask
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  s.Open(kPw, kSalt);
  s.SetInt("Coins", 1);
  // The result is kept and asserted only after the mask and the hook are put back: a failed ASSERT
  // leaves the test at once, and both would otherwise stay changed for the tests that follow.
  const bool flushed = s.Flush();
  const std::string first = gTempSeen;
  s.SetInt("Coins", 2);
  s.Flush();
  ::umask(oldMask);
  FileStorage::afterTempWriteHook = nullptr;
  ASSERT_TRUE(flushed);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, "prefs.dat.tmp");
  EXPECT_NE(first, gTempSeen) << "two writes used the same temporary name";
  EXPECT_TRUE(S_ISREG(gTempMode));
  EXPECT_EQ(gTempMode & 0777, 0600u);
  // Neither write may leave its temporary file behind.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"prefs.dat"});
}

TEST(StorageHardening, LeftoversOfAKilledRunGoAtTheNextStartAndLinkTargetsStay) {
  test::TempDir dir, elsewhere;
  const std::string doc = elsewhere.file("doc.txt");
  Spit(doc, "keep me");
  fs::create_symlink(doc, dir.file("prefs.dat.tmp"));
  // The name a killed write leaves: the fixed prefix and sixteen lowercase hexadecimal digits. The
  // link below has the same form, so cleaning up has to remove the link and not touch what it
  // points to.
  Spit(dir.file("prefs.dat.tmp-0123456789abcdef"), "half a write");
  fs::create_symlink(doc, dir.file("prefs.dat.tmp-fedcba9876543210"));
  // Not ours: near misses of the pattern, and the player's own files.
  const std::vector<std::string> kept = {"notes.tmp", "prefs.dat.tmp-123",
                                         "prefs.dat.tmp-0123456789ABCDEF", "prefs.dat.tmp.txt"};
  // One name has too few digits, one has capitals, one has another ending and one does not start
  // with prefs.dat. All of them must survive.
  for (const std::string& n : kept) Spit(dir.file(n), n);
  FileStorage storage(dir.path());
  std::string error;
  // Taking the lock is what clears the leftovers, at a moment when no other game can be writing in
  // the folder.
  ASSERT_TRUE(storage.Lock(&error)) << error;
  std::vector<std::string> expected = kept;
  expected.push_back("quayside.lock");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.path()), expected);
  EXPECT_EQ(Slurp(doc), "keep me");
}

TEST(StorageHardening, LinkedSaveIsRefusedAndNeverDetached) {
  test::TempDir dir, elsewhere;
  // The target is a good save that would open with this password, so the refusal is about the link
  // alone.
  const std::string good = WriteGoodStore(elsewhere.path());
  const std::string target = elsewhere.file("prefs.dat");
  fs::create_symlink(target, dir.file("prefs.dat"));
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  EXPECT_FALSE(s.Open(kPw, kSalt));
  EXPECT_NE(s.openError().find("symbolic link"), std::string::npos) << s.openError();
  EXPECT_NE(s.openError().find("link the whole data folder"), std::string::npos);
  EXPECT_TRUE(s.setAsideName().empty());
  // The value can still be set in memory, but Flush refuses to write it: renaming a new file over
  // the link would cut the folder off from the real save.
  s.SetInt("Coins", 1);
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(IsLink(dir.file("prefs.dat")));
  EXPECT_EQ(fs::read_symlink(dir.file("prefs.dat")), target);
  EXPECT_EQ(Slurp(target), good);
  // Even asked directly, the storage does not swap the link for a plain file.
  std::string error;
  EXPECT_FALSE(storage.WriteDurable("prefs.dat", "x", &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos);
  EXPECT_TRUE(IsLink(dir.file("prefs.dat")));
}

// Needs fork(), which the browser build does not have.
#ifndef __EMSCRIPTEN__
// Opens, writes and flushes the store in a child process that an alarm ends if it blocks, so a
// hang or an abort fails the test instead of the whole binary. The child's exit code: 0 when
// the open reported an error naming `expect`, 1 when it did not, 2 when it set the file aside.
int OpenInChild(const std::string& dir, const std::string& expect) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Opening a FIFO that nobody writes to can block for ever, and /dev/zero never ends. After
    // five seconds the signal's default action kills the child.
    alarm(5);
    FileStorage storage(dir);
    PrefsStore s(storage);
    s.Open(kPw, kSalt);
    // Tested before the error text, so a file that was set aside is reported as 2 whatever the
    // message says.
    if (!s.setAsideName().empty()) _exit(2);
    s.SetInt("Coins", 1);
    // The result is ignored here; the caller compares the planted entry before and after to see
    // whether anything was written.
    s.Flush();
    // _exit keeps the child from going on to run the rest of the test program.
    _exit(s.openError().find(expect) != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is moved above the child's own codes 0 to 2: an abort, signal 6, comes back
  // as 106.
  if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

TEST(StorageHardening, WhatIsNotARegularFileOfOursIsAClearErrorAndLeftAlone) {
  // Each case plants something at the save's path and names the words its error must contain. The
  // oversized file is one byte over the read limit, the smallest size that must be refused.
  struct Case {
    const char* what;
    std::function<void(const std::string& prefs)> plant;
    const char* expect;
  } cases[] = {
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "symbolic link"},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
      {"larger than any store",
       [](const std::string& p) { Spit(p, std::string(FileStorage::kMaxReadBytes + 1, 'x')); },
       "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string prefs = dir.file("prefs.dat");
    c.plant(prefs);
    // Taken with lstat, so for a link it is the link that is compared. The inode number gives away
    // a file that was replaced by another of the same name, mode and size.
    struct stat before;
    ASSERT_EQ(::lstat(prefs.c_str(), &before), 0);
    const int code = OpenInChild(dir.path(), c.expect);
    EXPECT_NE(code, 2) << "set aside";
    EXPECT_LT(code, 100) << "the open hung or crashed (signal " << code - 100 << ")";
    EXPECT_EQ(code, 0) << "no error naming \"" << c.expect << "\"";
    struct stat after;
    // Reported without ending the test, so that the remaining cases still run.
    if (::lstat(prefs.c_str(), &after) != 0) {
      ADD_FAILURE() << "the file is gone";
      continue;
    }
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

#endif

// A storage whose file exists but cannot be read, as permission or the disk can make it.
class UnreadableStorage : public FileStorage {
 public:
  using FileStorage::FileStorage;
  // An empty result together with an error text means the read failed, which the store must keep
  // apart from a first run without a file.
  std::optional<std::string> Read(const std::string&, std::string* error) override {
    *error = "cannot open prefs.dat: Input/output error";
    return std::nullopt;
  }
};

TEST(StorageHardening, UnreadableIsNotDamageTheFileStaysAndNothingIsSaved) {
  test::TempDir dir;
  // The file on disk is good and only reading it fails, so renaming or overwriting it would lose a
  // save that may be readable next time.
  const std::string good = WriteGoodStore(dir.path());
  UnreadableStorage storage(dir.path());
  Log::ClearRecent();
  PrefsStore s(storage);
  EXPECT_FALSE(s.Open(kPw, kSalt));
  EXPECT_NE(s.openError().find("Input/output error"), std::string::npos) << s.openError();
  EXPECT_TRUE(s.setAsideName().empty());
  EXPECT_EQ(Log::Recent().find("kept as"), std::string::npos);
  s.SetInt("Coins", 100);
  // Writing now would replace the 340 coins in the file with a table that holds only the 100 just
  // set.
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"prefs.dat"});
  EXPECT_EQ(Slurp(dir.file("prefs.dat")), good);
}

TEST(StorageHardening, PermissionDeniedLeavesTheSaveWhereItIs) {
  // Permission bits do not stop root from reading, so the open would succeed and the test would
  // prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  test::TempDir dir;
  const std::string good = WriteGoodStore(dir.path());
  fs::permissions(dir.file("prefs.dat"), fs::perms::none);
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  EXPECT_FALSE(s.Open(kPw, kSalt));
  EXPECT_NE(s.openError().find("Permission denied"), std::string::npos) << s.openError();
  EXPECT_TRUE(s.setAsideName().empty());
  // Reading is allowed again before the comparison; without it Slurp would return an empty string.
  fs::permissions(dir.file("prefs.dat"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Slurp(dir.file("prefs.dat")), good);
}

TEST(StorageHardening, AnUnreadableSaveStopsTheGame) {
  test::TempDir dir;
  WriteGoodStore(dir.path());
  // The quit request is kept for the whole process, so one left by an earlier test would make the
  // check below pass by itself.
  Application::clearQuit();
  SecurePrefs::UseStorage(std::make_unique<UnreadableStorage>(dir.path()));
  SecurePrefs::Init(kPw, kSalt);
  // Init asks the game to quit rather than let it play on with an empty store whose progress could
  // not be saved.
  EXPECT_TRUE(Application::quitRequested());
  SecurePrefs::Close();
  // The error is read after Close, so it has to outlive the store it came from.
  const std::string error = SecurePrefs::openError();
  EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  // A readable folder afterwards plays on.
  test::TempDir fresh;
  Application::clearQuit();
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(fresh.path()));
  SecurePrefs::Init(kPw, kSalt);
  EXPECT_FALSE(Application::quitRequested());
  // The failure of the earlier Init must not stick to the new storage.
  EXPECT_TRUE(SecurePrefs::openError().empty());
  SecurePrefs::Close();
}

TEST(StorageHardening, DamagedFilesAreStillSetAside) {
  test::TempDir dir;
  // The counterpart of the unreadable cases: these bytes can be read but not decrypted, so the
  // file is renamed and no open error is given.
  Spit(dir.file("prefs.dat"), "garbage");
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  EXPECT_FALSE(s.Open(kPw, kSalt));
  EXPECT_TRUE(s.openError().empty());
  EXPECT_FALSE(s.setAsideName().empty());
}

TEST(StorageHardening, LogFileIsTheOwnersOnly) {
  test::TempDir dir;
  const mode_t oldMask = ::umask(022);
  // The file exists already with the wider mode 0644. A mode passed when opening applies only to a
  // file being created, so the log has to narrow an existing one itself.
  Spit(dir.file("quayside.log"), "an older run's log");
  ::chmod(dir.file("quayside.log").c_str(), 0644);
  Log::Open(dir.file("quayside.log"), false);
  Log::Debug("hello");
  // Closed before the checks, so that the line written is in the file when it is read back.
  Log::Close();
  ::umask(oldMask);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("quayside.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(Slurp(dir.file("quayside.log")).find("hello"), std::string::npos);
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// A set-aside save goes back only when it decrypts with this store's key; the save it replaces
// is set aside in turn, and anything but a set-aside file's own name is refused, nothing moved.
TEST(StoreRestore, PutsBackOnlyASetAsideSaveThatDecrypts) {
  test::TempDir dir;
  const std::string good = WriteGoodStore(dir.path());
  // An exact copy of the good save under a set-aside name. It holds 340 coins while the current
  // save is changed to 5 below, so the number tells which of the two is in use.
  Spit(dir.file("prefs.dat.bad-20260101-000000"), good);
  Spit(dir.file("prefs.dat.bad-20260202-000000"), "QSPF damaged beyond reading");
  FileStorage storage(dir.path());
  PrefsStore s(storage);
  ASSERT_TRUE(s.Open(kPw, kSalt));
  s.SetInt("Coins", 5);
  ASSERT_TRUE(s.Flush());
  const std::string current = Slurp(dir.file("prefs.dat"));
  EXPECT_EQ(s.SetAsideFiles(), (std::vector<std::string>{"prefs.dat.bad-20260101-000000",
                                                         "prefs.dat.bad-20260202-000000"}));

  struct Refused {
    std::string name, why;
  };
  // The first two have the right form but are damaged or absent. The others must be refused for
  // the name alone, including one that starts correctly and then climbs out of the folder.
  for (const Refused& r : std::vector<Refused>{
           {"prefs.dat.bad-20260202-000000", "cannot be restored"},
           {"prefs.dat.bad-20990101-000000", "there is no"},
           {"../prefs.dat.bad-20260101-000000", "not the name of a set-aside save"},
           {"prefs.dat.bad-/../../x", "not the name of a set-aside save"},
           {"prefs.dat", "not the name of a set-aside save"},
           {"quayside.log", "not the name of a set-aside save"}}) {
    SCOPED_TRACE(r.name);
    std::string error;
    EXPECT_FALSE(s.Restore(r.name, &error));
    EXPECT_NE(error.find(r.why), std::string::npos) << error;
    // A refused restore must change neither the file nor the values in memory; the next case
    // relies on both.
    EXPECT_EQ(Slurp(dir.file("prefs.dat")), current);
    EXPECT_EQ(s.GetInt("Coins"), 5);
  }

  std::string error;
  ASSERT_TRUE(s.Restore("prefs.dat.bad-20260101-000000", &error)) << error;
  EXPECT_EQ(s.GetInt("Coins"), 340);
  // The bytes go back as they were. Encrypting the values again would use a fresh nonce and give a
  // different file.
  EXPECT_EQ(Slurp(dir.file("prefs.dat")), good);
  const std::vector<std::string> aside = s.SetAsideFiles();
  // Still two: the restored save has left the list, and the one it replaced has joined it under an
  // old- name instead of bad-, so a restore can itself be undone.
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(aside[0], "prefs.dat.bad-20260202-000000");
  EXPECT_EQ(aside[1].rfind("prefs.dat.old-", 0), 0u);
  EXPECT_EQ(Slurp(dir.file(aside[1])), current);
}

}  // namespace
}  // namespace qs

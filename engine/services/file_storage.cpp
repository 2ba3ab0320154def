// A folder on disk that holds the game's files.
//
// Every file name is taken inside the folder and never followed when it is a symbolic link: a
// link planted there (or made by a player for a save) is refused, not written through, and
// never replaced by a plain file. The folder itself may be a link; a player who keeps saves
// elsewhere links the folder, so the temporary file, the rename and the lock stay in one place.
//
// A durable write goes to a temporary file created new and exclusively under a name of its own
// (`<name>.tmp-<16 hex digits>`), flushed, renamed over the file, and the folder flushed. A run
// killed half way leaves such a file; the next process to take the lock removes it, as it does
// the fixed `prefs.dat.tmp` of older builds, by unlinking the name (a link goes, not its target).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/services/storage.h"

namespace qs {
namespace {

constexpr const char* kTempInfix = ".tmp-";
constexpr size_t kTempSuffixDigits = 16;
// What older builds called their temporary file; removed at start like our own.
constexpr const char* kLegacyTemp = "prefs.dat.tmp";
// Attempts at a fresh temporary name before giving up (a clash is already one in 2^64).
constexpr int kTempNameAttempts = 8;

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

std::string RandomHex() {
  static std::mt19937_64 gen{(uint64_t(std::random_device{}()) << 32) ^ std::random_device{}() ^
                             uint64_t(::getpid())};
  static const char kDigits[] = "0123456789abcdef";
  uint64_t v = gen();
  std::string out(kTempSuffixDigits, '0');
  for (size_t i = 0; i < kTempSuffixDigits; ++i, v >>= 4) out[i] = kDigits[v & 0xf];
  return out;
}

bool IsOurTemp(const std::string& entry) {
  if (entry == kLegacyTemp) return true;
  const size_t at = entry.rfind(kTempInfix);
  if (at == std::string::npos || at == 0) return false;
  const std::string suffix = entry.substr(at + std::strlen(kTempInfix));
  if (suffix.size() != kTempSuffixDigits) return false;
  for (char c : suffix)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/quayside";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/quayside";
}

bool EnsureDir(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    if (error) *error = "cannot create data folder " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

FileStorage::FileStorage(std::string dir) : dir_(std::move(dir)) {}

FileStorage::~FileStorage() {
  if (lockFd_ >= 0) ::close(lockFd_);
  if (dirLockFd_ >= 0) ::close(dirLockFd_);
}

std::optional<std::string> FileStorage::Read(const std::string& name, std::string* error) {
  const std::string p = path(name);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  // Non-blocking so that a FIFO in its place cannot hang the game; a link is not followed.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) {
      return fail(p +
                  " is a symbolic link, which is not followed; link the whole data folder "
                  "instead, or pass --data-dir");
    }
    return fail(Errno("cannot open " + p));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const std::string why = Errno("cannot examine " + p);
    ::close(fd);
    return fail(why);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(p + " is not a regular file");
  }
  if (uint64_t(st.st_size) > kMaxReadBytes) {
    ::close(fd);
    return fail(p + " is larger than " + std::to_string(kMaxReadBytes) +
                " bytes, too large to be ours");
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = Errno("cannot read " + p);
      ::close(fd);
      return fail(why);
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
    // It may grow while we read it.
    if (out.size() > kMaxReadBytes) {
      ::close(fd);
      return fail(p + " is larger than " + std::to_string(kMaxReadBytes) +
                  " bytes, too large to be ours");
    }
  }
  ::close(fd);
  return out;
}

bool FileStorage::WriteDurable(const std::string& name, std::string_view bytes,
                               std::string* error) {
  const std::string final = path(name);
  struct stat st;
  if (::lstat(final.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (error) *error = final + " is a symbolic link; not replacing it with a plain file";
    return false;
  }
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    tmp = final + kTempInfix + RandomHex();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = Errno("cannot create " + tmp);
    return false;
  }
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    if (error) *error = Errno("cannot write " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  ::close(fd);
  if (afterTempWriteHook) afterTempWriteHook();
  if (::rename(tmp.c_str(), final.c_str()) != 0) {
    if (error) *error = Errno("cannot replace " + final);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is durable only once the folder itself is on disk. A file system that cannot
  // flush a folder says EINVAL; there is nothing more to do there.
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    if (error) *error = Errno("cannot open folder " + dir_ + " to flush it");
    return false;
  }
  const bool flushed = ::fsync(dfd) == 0 || errno == EINVAL;
  if (!flushed && error) *error = Errno("cannot flush folder " + dir_);
  ::close(dfd);
  return flushed;
}

bool FileStorage::Exists(const std::string& name) {
  struct stat st;
  return ::lstat(path(name).c_str(), &st) == 0;
}

std::vector<std::string> FileStorage::List(const std::string& prefix) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir_.c_str());
  if (!d) return names;
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st;
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool FileStorage::Rename(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(path(from).c_str(), path(to).c_str()) != 0) {
    if (error) *error = Errno("cannot rename " + path(from));
    return false;
  }
  return true;
}

bool FileStorage::Lock(std::string* error) {
  if (lockFd_ >= 0) return true;
  if (!EnsureDir(dir_, error)) return false;
  const std::string lp = path("quayside.lock");
  const int fd = ::open(lp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = Errno("cannot open lock file " + lp);
    return false;
  }
  // The lock file alone can be deleted while a game runs, letting a second one in; the folder
  // cannot be, so it is locked too (the lock file stays for anything that looks for it).
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    if (error) *error = Errno("cannot open the data folder " + dir_);
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::flock(dfd, LOCK_EX | LOCK_NB) != 0) {
    if (error) {
      *error = "another Quayside is already using the data folder " + dir_ +
               " (close it first, or pass a different --data-dir)";
    }
    ::close(fd);
    ::close(dfd);
    return false;
  }
  lockFd_ = fd;
  dirLockFd_ = dfd;
  RemoveLeftoverTemps();
  return true;
}

void FileStorage::RemoveLeftoverTemps() {
  DIR* d = ::opendir(dir_.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    // unlinkat removes the name itself: a link goes, whatever it points at stays.
    if (IsOurTemp(e->d_name)) ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace qs

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/services/storage.h"

namespace qs {
namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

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
}

std::optional<std::string> FileStorage::Read(const std::string& name, std::string* error) {
  const int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && error) *error = Errno("cannot open " + path(name));
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = Errno("cannot read " + path(name));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

bool FileStorage::WriteDurable(const std::string& name, std::string_view bytes,
                               std::string* error) {
  const std::string final = path(name);
  const std::string tmp = final + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
  // The rename is durable only once the folder itself is on disk.
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool FileStorage::Exists(const std::string& name) {
  struct stat st;
  return ::stat(path(name).c_str(), &st) == 0;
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
  const int fd = ::open(lp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = Errno("cannot open lock file " + lp);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) {
      *error = "another Quayside is already using the data folder " + dir_ +
               " (close it first, or pass a different --data-dir)";
    }
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

}  // namespace qs

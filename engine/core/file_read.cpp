#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qs {
namespace {

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "a socket";
#endif
  return "not a regular file";
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string* out,
                     std::string* error) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; the fstat below then
  // refuses it. A regular file ignores the flag.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = std::string("not a regular file (") + KindOf(st.st_mode) + ")";
    return false;
  }
  auto tooLarge = [&] {
    *error = "larger than the " + SizeText(maxBytes) + " such a file may hold";
    return false;
  };
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();

  // The size is a hint: the file may grow or shrink while read, so the cap is kept on what is
  // actually read, one byte past it being enough to know it was passed.
  std::string text;
  text.reserve(size_t(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    if (text.size() + size_t(n) > maxBytes) return tooLarge();
    text.append(buf, size_t(n));
  }
  *out = std::move(text);
  return true;
}

}  // namespace qs

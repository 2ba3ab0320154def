/*
 * Writes the bytes to a temporary file in the target's folder, syncs and closes it, then renames
 * it over the target; the first failure skips the remaining steps except the close.
 */
#include "engine/core/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qs {

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* error) {
  std::vector<char> temp(path.begin(), path.end());
  for (char c : std::string_view(".tmp-XXXXXX")) temp.push_back(c);
  temp.push_back('\0');
  // mkstemp opens with O_CREAT | O_EXCL and mode 0600: a name that exists, a link included, is
  // never taken.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = std::string("cannot create a temporary file beside it: ") + std::strerror(errno);
    return false;
  }
  bool ok = true;
  // A write may take only part: if 4 of 10 bytes go out, the next call starts at offset 4.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // Kept at once, because the close and unlink that follow may change errno.
  int saved = ok ? 0 : errno;
  if (ok && ::fsync(fd) != 0) ok = false, saved = errno;
  if (::close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && std::rename(temp.data(), path.c_str()) != 0) ok = false, saved = errno;
  if (!ok) {
    *error = std::strerror(saved ? saved : EIO);
    ::unlink(temp.data());
  }
  return ok;
}

}  // namespace qs

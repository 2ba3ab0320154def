/*
 * Sends each message as one prefixed line to an in-memory history, to the log file if one is open,
 * and to stderr when verbose. The history works without Open, so messages logged before it or
 * after Close are still kept there.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace qs {
namespace {

FILE* gFile = nullptr;
bool gVerbose = false;
std::string gRecent;
constexpr size_t kRecentLimit = 1 << 20;

void Write(const char* level, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 16);
  line += level;
  line += text;
  line += '\n';
  // Dropping the older half at once keeps trimming rare; the cut can fall inside a line.
  if (gRecent.size() + line.size() > kRecentLimit) gRecent.erase(0, gRecent.size() / 2);
  gRecent += line;
  if (gFile) {
    std::fwrite(line.data(), 1, line.size(), gFile);
    // Flushed per line, so what was logged survives a crash of the process.
    std::fflush(gFile);
  }
  if (gVerbose) std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void Log::Open(const std::string& path, bool verbose) {
  Close();
  gVerbose = verbose;
  std::error_code ec;
  // Errors land in ec and are ignored: if the rename fails, the open below truncates the old log
  // instead.
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path + ".1", ec);
  // The log names folders and what went wrong with the player's files: the owner's to read.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);  // a file left by an older build keeps its mode through O_TRUNC
    gFile = ::fdopen(fd, "w");
    // On success the stream owns fd and Close releases both; on failure fd is still ours to close.
    if (!gFile) ::close(fd);
  }
  if (!gFile) std::fprintf(stderr, "quayside: cannot open log file %s\n", path.c_str());
}

void Log::Close() {
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
}

void Log::SetVerbose(bool verbose) { gVerbose = verbose; }
void Log::Debug(std::string_view text) { Write("", text); }
void Log::Warning(std::string_view text) { Write("warning: ", text); }
void Log::Error(std::string_view text) { Write("error: ", text); }
const std::string& Log::Recent() { return gRecent; }
void Log::ClearRecent() { gRecent.clear(); }

}  // namespace qs

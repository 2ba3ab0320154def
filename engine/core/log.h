// The debug log: a file in the data folder, and stderr when verbose. Progress, damage and key
// assignments are written here with fixed texts, so tests may read it back.
#pragma once

#include <string>
#include <string_view>

namespace qs {

class Log {
 public:
  // Opens (truncates) the log file; the previous run's log is kept as FILE.1.
  static void Open(const std::string& path, bool verbose);
  static void Close();
  static void SetVerbose(bool verbose);
  static void Debug(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // Everything written since start-up (bounded), for tests and support.
  static const std::string& Recent();
  static void ClearRecent();
};

}  // namespace qs

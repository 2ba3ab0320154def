// Where stored files live. Everything the game keeps goes through this one interface, so the
// browser build can keep the same bytes in IndexedDB instead of a folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class Storage {
 public:
  virtual ~Storage() = default;
  // The whole file, or nullopt when it does not exist; error set when it exists but cannot be
  // read (the caller must then leave it alone).
  virtual std::optional<std::string> Read(const std::string& name, std::string* error) = 0;
  // Replaces the file so that after a crash at any moment either the old or the new content is
  // there, whole.
  virtual bool WriteDurable(const std::string& name, std::string_view bytes,
                            std::string* error) = 0;
  virtual bool Exists(const std::string& name) = 0;
  virtual bool Rename(const std::string& from, const std::string& to, std::string* error) = 0;
  // Takes the single-process lock of this storage; false with a message when another process
  // holds it.
  virtual bool Lock(std::string* error) = 0;
  virtual std::string Describe() const = 0;
  // The names of the regular files whose names start with prefix, sorted; none where the
  // storage cannot list.
  virtual std::vector<std::string> List(const std::string& prefix) { return {}; }
};

// A folder on disk: temporary file, fsync, rename, fsync of the folder; the lock is an flock on
// a file in the folder, released by the kernel when the process ends however it ends. Names in
// the folder are never followed as symbolic links; reads take regular files only, up to
// kMaxReadBytes, and never block.
class FileStorage : public Storage {
 public:
  // Every file kept here is small; anything larger is not ours.
  static constexpr uint64_t kMaxReadBytes = 1 << 20;

  explicit FileStorage(std::string dir);
  ~FileStorage() override;
  std::optional<std::string> Read(const std::string& name, std::string* error) override;
  bool WriteDurable(const std::string& name, std::string_view bytes, std::string* error) override;
  bool Exists(const std::string& name) override;
  std::vector<std::string> List(const std::string& prefix) override;
  bool Rename(const std::string& from, const std::string& to, std::string* error) override;
  // Also removes temporary files left by a run that was killed mid-write, once the folder is
  // ours alone.
  bool Lock(std::string* error) override;
  std::string Describe() const override { return dir_; }
  const std::string& dir() const { return dir_; }

  // For tests of crash safety: called after the temporary file is durable and before the
  // rename; a test makes it end the process.
  static inline void (*afterTempWriteHook)() = nullptr;

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void RemoveLeftoverTemps();
  std::string dir_;
  int lockFd_ = -1;
  int dirLockFd_ = -1;  // the folder itself, which cannot be deleted from under the game
};

// The default data folder: $XDG_DATA_HOME/quayside, else ~/.local/share/quayside.
std::string DefaultDataDir();
// Creates the folder and its parents; false with a message when that is impossible.
bool EnsureDir(const std::string& dir, std::string* error);

}  // namespace qs

// Browser storage: the store's folder is an IndexedDB-backed file system mounted in the page.
// Files are written exactly as on the desktop (temporary file, rename); after each change the
// folder is synced to IndexedDB, so a reload or a closed tab keeps everything that was written.
#pragma once

#include <functional>

#include "engine/services/storage.h"

namespace qs {

class IdbStorage : public FileStorage {
 public:
  // Mounts the folder and loads it from IndexedDB; done runs once the files are there.
  static void Mount(const std::string& dir, std::function<void(bool ok)> done);
  explicit IdbStorage(std::string dir) : FileStorage(std::move(dir)) {}
  bool WriteDurable(const std::string& name, std::string_view bytes, std::string* error) override;
  bool Rename(const std::string& from, const std::string& to, std::string* error) override;
  // The page holds its folder alone; flock means nothing in a browser.
  bool Lock(std::string*) override { return true; }
  // Saves the folder to IndexedDB now, whatever changed (the page is going away).
  static void SyncNow();
  // Number of syncs to IndexedDB that finished (tests and the page wait on it).
  static int syncsDone();
};

}  // namespace qs

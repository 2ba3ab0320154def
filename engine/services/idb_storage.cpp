/*
 * Puts FileStorage on Emscripten's in-memory file system and copies that to and from IndexedDB.
 * Mount loads the saved data and reports through its callback, so reads belong after that. Writes
 * and renames change memory first, then start a copy whose result arrives later in qs_idb_synced.
 */
#include "engine/services/idb_storage.h"

#include <emscripten.h>

#include "engine/core/log.h"

namespace qs {
namespace {

std::function<void(bool)> gMountDone;
int gSyncs = 0;

void Sync() {
  // Populate = false: memory to IndexedDB.
  EM_ASM({
    FS.syncfs(
        false, function(err) {
          if (err) console.error('quayside: saving to IndexedDB failed', err);
          Module.ccall('qs_idb_synced', null, ['number'], [err ? 0 : 1]);
        });
  });
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void qs_idb_synced(int ok) {
  if (ok) ++gSyncs;
}

extern "C" EMSCRIPTEN_KEEPALIVE void qs_idb_mounted(int ok) {
  if (!ok) Log::Error("could not load saved data from IndexedDB; starting without it");
  if (gMountDone) {
    // Moved to a local first, so the callback can call Mount again without replacing itself while
    // running.
    auto done = std::move(gMountDone);
    done(ok != 0);
  }
}

void IdbStorage::Mount(const std::string& dir, std::function<void(bool)> done) {
  gMountDone = std::move(done);
  EM_ASM(
      {
        var dir = UTF8ToString($0);
        try {
          // Throws when the folder already exists; caught so that mounting goes on.
          FS.mkdir(dir);
        } catch (e) {
        }
        FS.mount(IDBFS, {}, dir);
        FS.syncfs(
            true, function(err) {
              if (err) console.error('quayside: loading from IndexedDB failed', err);
              Module.ccall('qs_idb_mounted', null, ['number'], [err ? 0 : 1]);
            });
      },
      dir.c_str());
}

bool IdbStorage::WriteDurable(const std::string& name, std::string_view bytes, std::string* error) {
  if (!FileStorage::WriteDurable(name, bytes, error)) return false;
  // The copy finishes later, so true means written in memory, not yet in IndexedDB.
  Sync();
  return true;
}

bool IdbStorage::Rename(const std::string& from, const std::string& to, std::string* error) {
  if (!FileStorage::Rename(from, to, error)) return false;
  Sync();
  return true;
}

void IdbStorage::SyncNow() {
  Sync();
}

int IdbStorage::syncsDone() {
  return gSyncs;
}

}  // namespace qs

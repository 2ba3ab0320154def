// The encrypted preferences store.
//
// Values change in memory at once; the file is rewritten only when something changed, at the end
// of the frame, at scene change and at exit (never more than once a frame). Each rewrite
// encrypts the whole table with XChaCha20-Poly1305 under a fresh random nonce; the key is keyed
// BLAKE2b of the password, keyed by a BLAKE2b hash of the salt, so any salt length works. The
// file header (magic, version, nonce) is authenticated as associated data.
//
// A file that was read but does not decrypt or parse is renamed aside with a timestamp and
// logged, and the store starts empty as on a first run. A file that cannot be read at all (no
// permission, an I/O error, a link, not a regular file, too large) is not damage: it is left
// exactly where it is, the store stays empty and unsaved for the run, and openError() says why
// so that the game can stop rather than seem to have lost its progress. The store never crashes
// and never overwrites a file it could not read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/services/storage.h"

namespace qs {

class PrefsStore {
 public:
  using Value = std::variant<int, std::string>;
  static constexpr const char* kFileName = "prefs.dat";

  explicit PrefsStore(Storage& storage);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Loads the file. Returns false when the file was damaged and has been set aside, or when it
  // could not be read (openError() then says why and nothing will be saved); the store is then
  // empty. A missing file is a first run and returns true.
  bool Open(const std::string& password, const std::string& salt);
  bool isOpen() const { return open_; }
  const std::string& setAsideName() const { return setAside_; }
  const std::string& openError() const { return openError_; }

  int GetInt(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteAll();
  const std::map<std::string, Value>& values() const { return values_; }

  bool dirty() const { return dirty_; }
  // Rewrites the file when something changed; false (and logged) when the write failed, in
  // which case the values stay dirty and the next flush tries again.
  bool Flush();

  // Saves set aside by earlier runs: damaged ones ("prefs.dat.bad-<time>") and ones a restore
  // replaced ("prefs.dat.old-<time>"), sorted by name (that is, by time).
  std::vector<std::string> SetAsideFiles() const;
  // Puts a set-aside save back once it has been read and decrypted with this store's key: the
  // save it replaces is set aside in turn as "prefs.dat.old-<time>", and the restored values
  // become the store's. Only names of this folder's set-aside files are taken. False, with
  // nothing changed, and a reason otherwise.
  bool Restore(const std::string& name, std::string* error);

  // The on-disk form, exposed for tests of the format.
  std::string Encode() const;
  bool Decode(const std::string& bytes, std::string* error);
  // The decrypted table's parser on its own (the decoder's last stage, for the fuzz target).
  static bool ParseTable(const std::string& plain, std::map<std::string, Value>* out,
                         std::string* error);

 private:
  Storage& storage_;
  unsigned char key_[32] = {};
  std::map<std::string, Value> values_;
  bool open_ = false;
  bool dirty_ = false;
  bool persist_ = true;
  bool writeFailing_ = false;
  std::string setAside_;
  std::string openError_;
};

// Process-wide facade used by the game: opened at each scene start with the build's password and
// salt, read and written anywhere.
class SecurePrefs {
 public:
  // Storage to use from now on (default: a FileStorage in the application's data folder).
  static void UseStorage(std::unique_ptr<Storage> storage);
  static Storage* storage();
  // Opens the store; a second call with the same password and salt keeps the open store.
  static void Init(const std::string& password, const std::string& salt);
  static bool isOpen();
  // Why the store's file could not be read (empty when it could, or was absent or damaged); when
  // set, Init has asked the application to quit. Kept past Close, cleared by UseStorage.
  static const std::string& openError();
  static int GetInt(const std::string& key);
  static std::string GetString(const std::string& key);
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void Flush();
  static PrefsStore* store();
  // Flushes and forgets the store and its storage (tests, the prefs tool).
  static void Close();
};

}  // namespace qs

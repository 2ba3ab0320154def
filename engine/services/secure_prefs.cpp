/*
 * Keeps int and text values in a sorted in-memory table and stores them as one encrypted file.
 * PrefsStore::Open derives the key, reads the file through Storage and hands it to Decode, which
 * decrypts it and calls ParseTable. The setters change the table and raise dirty_; Flush then
 * turns the table into bytes with Encode and writes them, unless persist_ has been turned off.
 * SecurePrefs wraps one process-wide store: Init has to run before values can be kept, and it
 * hooks Flush to frame end, shutdown and scene unload.
 */
#include "engine/services/secure_prefs.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace qs {
namespace {

constexpr char kMagic[4] = {'Q', 'S', 'P', 'F'};
constexpr unsigned char kVersion = 1;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// The magic takes bytes 0 to 3, the version byte 4, and the nonce starts at 8; bytes 5 to 7 stay
// zero. With the 24-byte nonce the header is 32 bytes.
constexpr size_t kHeaderBytes = 8 + kNonceBytes;
constexpr unsigned char kTypeInt = 0, kTypeText = 1;

// Writes the low byte first whatever the machine's byte order, so 258 becomes 02 01 00 00.
// Reader::u32 reverses it.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// Walks the table with bounds checks. A read past the end clears ok and returns zero or an empty
// string without moving pos, so a caller may chain reads and test ok afterwards.
struct Reader {
  const std::string& s;
  size_t pos = 0;
  bool ok = true;
  uint32_t u32() {
    if (pos + 4 > s.size()) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t(static_cast<unsigned char>(s[pos + size_t(i)])) << (8 * i);
    pos += 4;
    return v;
  }
  unsigned char u8() {
    if (pos + 1 > s.size()) return ok = false, 0;
    return static_cast<unsigned char>(s[pos++]);
  }
  std::string bytes(uint32_t n) {
    // pos never passes s.size(), so the subtraction cannot wrap, while pos + n could where size_t
    // has 32 bits.
    if (n > s.size() - pos) return ok = false, std::string();
    std::string v = s.substr(pos, n);
    pos += n;
    return v;
  }
};

std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

PrefsStore::PrefsStore(Storage& storage) : storage_(storage) {}

PrefsStore::~PrefsStore() {
  sodium_memzero(key_, sizeof key_);
}

int PrefsStore::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : 0;
}

std::string PrefsStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : "";
}

// Setting the value already held leaves dirty_ alone, so it causes no rewrite. The comparison
// covers the type too: the text "5" and the int 5 differ, and the new type replaces the old.
void PrefsStore::SetInt(const std::string& key, int value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == Value(value)) return;
  values_[key] = value;
  dirty_ = true;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == Value(value)) return;
  values_[key] = value;
  dirty_ = true;
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

// Lays out the table as tag, count and entries, each entry being type, key length, key, then an
// int or a length and text. One entry "a" = 5 takes 4 + 4 + 1 + 4 + 1 + 4 = 18 bytes, and the file
// 32 + 18 + 16 = 66 with header and authentication tag.
std::string PrefsStore::Encode() const {
  std::string plain = "QSPD";
  PutU32(plain, uint32_t(values_.size()));
  for (const auto& [k, v] : values_) {
    plain += char(v.index() == 0 ? kTypeInt : kTypeText);
    PutU32(plain, uint32_t(k.size()));
    plain += k;
    if (const int* i = std::get_if<int>(&v)) {
      PutU32(plain, uint32_t(*i));
    } else {
      const std::string& t = std::get<std::string>(v);
      PutU32(plain, uint32_t(t.size()));
      plain += t;
    }
  }
  std::string out(kHeaderBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  std::memcpy(out.data(), kMagic, 4);
  out[4] = char(kVersion);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + 8);
  // The nonce must be in place before the encrypt call, because the whole header, nonce included,
  // is passed as associated data.
  randombytes_buf(nonce, kNonceBytes);
  unsigned long long clen = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(out.data() + kHeaderBytes), &clen,
      reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(out.data()), kHeaderBytes, nullptr, nonce, key_);
  sodium_memzero(plain.data(), plain.size());
  out.resize(kHeaderBytes + size_t(clen));
  return out;
}

// Fills a local map and moves it to out only when everything parsed, so a failure leaves out
// untouched. A key that occurs twice keeps its later value.
bool PrefsStore::ParseTable(const std::string& plain, std::map<std::string, Value>* out,
                            std::string* error) {
  Reader r{plain};
  std::map<std::string, Value> values;
  if (r.bytes(4) != "QSPD") {
    *error = "decrypted content has no table";
    return false;
  }
  const uint32_t count = r.u32();
  // Testing r.ok here ends the loop at the first read that runs out, however large count is.
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    const unsigned char type = r.u8();
    std::string key = r.bytes(r.u32());
    if (type == kTypeInt) {
      values[key] = int(r.u32());
    } else if (type == kTypeText) {
      values[key] = r.bytes(r.u32());
    } else {
      r.ok = false;
    }
  }
  if (!r.ok || r.pos != plain.size()) {
    *error = "decrypted table is malformed";
    return false;
  }
  *out = std::move(values);
  return true;
}

// Replaces values_ only after decryption and parsing both succeed; on failure the table in memory
// is as before. Uses key_, so Open must have derived it first.
bool PrefsStore::Decode(const std::string& bytes, std::string* error) {
  if (bytes.size() < kHeaderBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES ||
      std::memcmp(bytes.data(), kMagic, 4) != 0) {
    *error = "not a preferences file (too short or wrong header)";
    return false;
  }
  if (static_cast<unsigned char>(bytes[4]) != kVersion) {
    *error = "unknown preferences file version " + std::to_string(int(bytes[4]));
    return false;
  }
  // Has room for the authentication tag as well, 16 bytes more than the table needs; the resize
  // below trims it. A 66-byte file gives 34 bytes here and 18 after.
  std::string plain(bytes.size() - kHeaderBytes, '\0');
  // The table in clear goes once parsed, on every way out.
  struct Wipe {
    std::string& s;
    ~Wipe() { sodium_memzero(s.data(), s.size()); }
  } wipe{plain};
  unsigned long long plen = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Checks the tag over header and ciphertext, so one changed byte in either, even an unused
  // header byte, fails here just as a wrong key does.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &plen, nullptr, b + kHeaderBytes,
          bytes.size() - kHeaderBytes, b, kHeaderBytes, b + 8, key_) != 0) {
    *error = "the file does not decrypt (damaged, or written with another password)";
    return false;
  }
  plain.resize(size_t(plen));
  std::map<std::string, Value> values;
  if (!ParseTable(plain, &values, error)) return false;
  values_ = std::move(values);
  return true;
}

bool PrefsStore::Open(const std::string& password, const std::string& salt) {
  if (sodium_init() < 0) {
    Log::Error("libsodium failed to initialise; preferences will not be saved");
    persist_ = false;
  }
  unsigned char saltKey[crypto_generichash_KEYBYTES];
  crypto_generichash(saltKey, sizeof saltKey, reinterpret_cast<const unsigned char*>(salt.data()),
                     salt.size(), nullptr, 0);
  crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(password.data()),
                     password.size(), saltKey, sizeof saltKey);
  sodium_memzero(saltKey, sizeof saltKey);
  // State from an earlier Open on this object is dropped, unsaved changes included, so a caller
  // that wants them kept must Flush first.
  values_.clear();
  dirty_ = false;
  open_ = true;
  setAside_.clear();
  openError_.clear();

  std::string readError;
  std::optional<std::string> bytes = storage_.Read(kFileName, &readError);
  std::string problem;
  if (!bytes) {
    if (readError.empty()) return true;  // first run
    // Not damage: the file may be perfectly good. Leave it be and save nothing over it.
    persist_ = false;
    openError_ = "the preferences file cannot be read (" + readError + "); it was left as it is";
    Log::Error(openError_);
    return false;
  } else if (!Decode(*bytes, &problem)) {
    values_.clear();
  } else {
    return true;
  }

  // Two files set aside within one second would share a name, so the first clash gets the suffix
  // -2, the next -3.
  std::string aside = std::string(kFileName) + ".bad-" + Timestamp();
  for (int n = 2; storage_.Exists(aside); ++n)
    aside = std::string(kFileName) + ".bad-" + Timestamp() + "-" + std::to_string(n);
  std::string renameError;
  if (storage_.Rename(kFileName, aside, &renameError)) {
    setAside_ = aside;
    Log::Error("preferences file " + storage_.Describe() + "/" + kFileName +
               " could not be read (" + problem + "); kept as " + aside + "; starting fresh");
  } else {
    // Never write over a file we could not read and could not move.
    persist_ = false;
    Log::Error("preferences file " + storage_.Describe() + "/" + kFileName +
               " could not be read (" + problem + ") nor set aside (" + renameError +
               "); this run will not save preferences");
  }
  return false;
}

std::vector<std::string> PrefsStore::SetAsideFiles() const {
  std::vector<std::string> names = storage_.List(std::string(kFileName) + ".bad-");
  for (std::string& n : storage_.List(std::string(kFileName) + ".old-")) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

bool PrefsStore::Restore(const std::string& name, std::string* error) {
  const std::string bad = std::string(kFileName) + ".bad-", old = std::string(kFileName) + ".old-";
  const bool ours = (name.compare(0, bad.size(), bad) == 0 && name.size() > bad.size()) ||
                    (name.compare(0, old.size(), old) == 0 && name.size() > old.size());
  if (!ours || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    *error = "\"" + name + "\" is not the name of a set-aside save (prefs.dat.bad-... or " +
             "prefs.dat.old-..., as `quayside prefs` lists them)";
    return false;
  }
  if (!open_ || !persist_) {
    *error = "the store is not open for writing";
    return false;
  }
  std::string readError;
  const std::optional<std::string> bytes = storage_.Read(name, &readError);
  if (!bytes) {
    *error = readError.empty() ? "there is no " + name + " in " + storage_.Describe() : readError;
    return false;
  }
  // Decode writes the restored table straight into values_, so the old one is kept here to put
  // back if the current save cannot be moved.
  std::map<std::string, Value> before = values_;
  std::string problem;
  if (!Decode(*bytes, &problem)) {
    values_ = std::move(before);
    *error = name + " cannot be restored: " + problem + "; nothing was changed";
    return false;
  }
  if (storage_.Exists(kFileName)) {
    std::string aside = old + Timestamp();
    for (int n = 2; storage_.Exists(aside); ++n)
      aside = old + Timestamp() + "-" + std::to_string(n);
    std::string renameError;
    if (!storage_.Rename(kFileName, aside, &renameError)) {
      values_ = std::move(before);
      *error = "the current save could not be set aside (" + renameError + "); nothing was changed";
      return false;
    }
    Log::Warning("preferences file " + std::string(kFileName) + " set aside as " + aside +
                 " to restore " + name);
  }
  std::string renameError;
  if (!storage_.Rename(name, kFileName, &renameError)) {
    *error = "could not put " + name + " back (" + renameError + ")";
    return false;
  }
  dirty_ = false;
  setAside_.clear();
  return true;
}

bool PrefsStore::Flush() {
  if (!dirty_ || !open_) return true;
  if (!persist_) return false;
  std::string error;
  if (!storage_.WriteDurable(kFileName, Encode(), &error)) {
    // Flush runs at the end of each frame, so a lasting failure is logged once, not once per
    // frame.
    if (!writeFailing_) Log::Error("preferences not saved: " + error + "; will retry");
    writeFailing_ = true;
    return false;
  }
  if (writeFailing_) Log::Debug("preferences saved again");
  writeFailing_ = false;
  dirty_ = false;
  return true;
}

// ---- process-wide facade ----

namespace {

// Declared before gStore, which holds a reference to it: globals here are destroyed in reverse
// order, so the store goes first.
std::unique_ptr<Storage> gStorage;
std::unique_ptr<PrefsStore> gStore;
std::string gPassword, gSalt;
std::string gOpenError;

class PrefsModule : public EngineModule {
 public:
  void OnEndFrame() override { SecurePrefs::Flush(); }
  void OnShutdown() override { SecurePrefs::Flush(); }
};
PrefsModule gModule;
// Stays true after Close, so a later Init does not register the module and hook again; without a
// store their Flush does nothing.
bool gHooked = false;

}  // namespace

void SecurePrefs::UseStorage(std::unique_ptr<Storage> storage) {
  Close();
  gOpenError.clear();
  gStorage = std::move(storage);
}

Storage* SecurePrefs::storage() {
  return gStorage.get();
}

void SecurePrefs::Init(const std::string& password, const std::string& salt) {
  if (gStore && gStore->isOpen() && password == gPassword && salt == gSalt) return;
  // The old store still has its own key here, so pending changes are written under the password
  // they belong to.
  Flush();
  if (!gStorage) {
    const std::string dir =
        Application::dataDir().empty() ? DefaultDataDir() : Application::dataDir();
    std::string err;
    EnsureDir(dir, &err);
    gStorage = std::make_unique<FileStorage>(dir);
  }
  std::string lockError;
  if (!gStorage->Lock(&lockError)) Log::Error(lockError);
  gStore = std::make_unique<PrefsStore>(*gStorage);
  // The result is not needed: a damaged file means a fresh start, and only openError stops the
  // game.
  gStore->Open(password, salt);
  if (!gStore->openError().empty()) {
    // Playing on would look like lost progress; the player must see the reason first.
    gOpenError = gStore->openError();
    Application::Quit();
  }
  // Kept to recognise a repeated Init, which must not reload the file and lose values not yet
  // flushed.
  gPassword = password;
  gSalt = salt;
  if (!gHooked) {
    gHooked = true;
    FrameLoop::AddModule(&gModule);
    SceneManager::AddUnloadHook([](Scene&) { SecurePrefs::Flush(); });
  }
}

bool SecurePrefs::isOpen() {
  return gStore && gStore->isOpen();
}
const std::string& SecurePrefs::openError() {
  return gOpenError;
}

// Reads and writes before Init behave as on an empty store that is never saved; nothing in the
// game should do that, and it must not crash if it does.
int SecurePrefs::GetInt(const std::string& key) {
  return gStore ? gStore->GetInt(key) : 0;
}
std::string SecurePrefs::GetString(const std::string& key) {
  return gStore ? gStore->GetString(key) : "";
}
void SecurePrefs::SetInt(const std::string& key, int value) {
  if (gStore)
    gStore->SetInt(key, value);
  else
    Log::Error("preferences written before the store was opened: " + key);
}
void SecurePrefs::SetString(const std::string& key, const std::string& value) {
  if (gStore)
    gStore->SetString(key, value);
  else
    Log::Error("preferences written before the store was opened: " + key);
}
bool SecurePrefs::HasKey(const std::string& key) {
  return gStore && gStore->HasKey(key);
}
void SecurePrefs::Flush() {
  if (gStore) gStore->Flush();
}
PrefsStore* SecurePrefs::store() {
  return gStore.get();
}

void SecurePrefs::Close() {
  Flush();
  // The store holds a reference to the storage, so it is destroyed first.
  gStore.reset();
  gStorage.reset();
  gPassword.clear();
  gSalt.clear();
}

}  // namespace qs

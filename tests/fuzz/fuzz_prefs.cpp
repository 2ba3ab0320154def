// The preferences store's decoder. The first byte chooses the stage: even, the whole file as it
// would be read from disk (header, authenticated decryption, table); odd, the decrypted table's
// parser on its own, since random bytes never pass the authentication. A table that parses must
// survive an encode and decode unchanged.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs;
  static std::unique_ptr<PrefsStore> store;
  static std::unique_ptr<FileStorage> storage;
  if (!store) {
    std::string t = (std::filesystem::temp_directory_path() / "qs-fuzz-prefs-XXXXXX").string();
    if (!mkdtemp(t.data())) fuzz::Fail("no temporary folder");
    storage = std::make_unique<FileStorage>(t);
    store = std::make_unique<PrefsStore>(*storage);
    // A first run: nothing on disk, so this only derives the key.
    fuzz::Check(store->Open("fuzz-password", "fuzz-salt"), "a fresh store opens");
    std::filesystem::remove_all(t);
  }
  if (size == 0) return 0;
  const std::string rest = fuzz::AsString(data + 1, size - 1);
  std::string error;
  if ((data[0] & 1) == 0) {
    store->Decode(rest, &error);
    return 0;
  }
  std::map<std::string, PrefsStore::Value> values;
  if (!PrefsStore::ParseTable(rest, &values, &error)) return 0;
  store->DeleteAll();
  for (const auto& [k, v] : values) {
    if (const int* i = std::get_if<int>(&v))
      store->SetInt(k, *i);
    else
      store->SetString(k, std::get<std::string>(v));
  }
  const std::string encoded = store->Encode();
  fuzz::Check(store->Decode(encoded, &error), "an encoded table decodes");
  fuzz::Check(store->values() == values, "a table survives encode and decode");
  return 0;
}

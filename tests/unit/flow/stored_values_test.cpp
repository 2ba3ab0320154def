// A forged or damaged save: every ranged key is read within its range, the stored text of the
// save is left as it is, and the language lookup meets no overflow.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/application.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

class StoredValuesTest : public testing::Test {
 protected:
  void SetUp() override {
    SecurePrefs::Close();
    SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
    SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
    GameSceneLoader::ResetForTests();
  }
  void TearDown() override {
    SecurePrefs::Close();
    GameSceneLoader::ResetForTests();
    Application::setLanguageOverride("");
  }
  test::TempDir dir;
};

TEST_F(StoredValuesTest, OutOfRangeValuesReadAsTheirFirstRunValue) {
  struct Case {
    const char* key;
    int stored, read;
  };
  const Case cases[] = {
      {keys::kLanguage, INT_MIN, 0},
      {keys::kLanguage, 13, 0},
      {keys::kLanguage, 12, 12},
      {keys::kStraddleLife, 5000, 100},
      {keys::kStraddleLife, -1, 100},
      {keys::kStraddleLife, 0, 0},
      {keys::kTruckSpeed, 0, 35},
      {keys::kTruckSpeed, 65, 65},
      {keys::kSideloaderSpeed, 71, 40},
      {keys::kStraddleModLevel, 9, 1},
      {keys::kReachstackerModLevel, 4, 4},
      {keys::kLevelFinished, 40, 0},
      {keys::kLevelFinished, 32, 32},
      {keys::kCoins, INT_MIN, 100},
      {keys::kEarnedXP, -5, 0},
  };
  for (const Case& c : cases) {
    SecurePrefs::SetInt(c.key, c.stored);
    EXPECT_EQ(StoredInt(c.key), c.read) << c.key << " = " << c.stored;
    EXPECT_EQ(SecurePrefs::GetInt(c.key), c.stored) << "the save keeps what it holds";
  }
  // Keys without a range are read as they stand; an option is on only at exactly 1 anyway.
  EXPECT_EQ(StoredRangeOf("SomethingElse"), nullptr);
  SecurePrefs::SetInt(keys::kRearSteer, 2);
  EXPECT_EQ(StoredInt(keys::kRearSteer), 2);
}

TEST_F(StoredValuesTest, AForgedLanguageFollowsTheDevice) {
  Application::setLanguageOverride("de");
  SecurePrefs::SetInt(keys::kLanguage, INT_MIN);
  GameSceneLoader::SelectSystemLanguage();
  EXPECT_EQ(GameSceneLoader::selectedLanguage, 2);
  SecurePrefs::SetInt(keys::kLanguage, 10);
  GameSceneLoader::SelectSystemLanguage();
  EXPECT_EQ(GameSceneLoader::selectedLanguage, 9);
}

}  // namespace
}  // namespace qs

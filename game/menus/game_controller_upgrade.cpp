// GameControllerStart: the upgrade showroom. Four wheeled machines, four levels each; a level
// costs experience points and raises the machine's stored top speed, which the level applies
// when it starts. Everything but the machine on show is read from the store at each refresh.
#include "engine/core/scene_object.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/menus/game_controller_start.h"

namespace qs {

namespace {

// One row per showroom machine: its name as shown, stored keys, and the price rule
// priceStep * level + priceBase of the upgrade from a level.
struct ShowroomMachine {
  const char* name;
  const char* levelKey;
  const char* speedKey;
  std::array<int, 4> speeds;  // km/h at levels 1 to 4
  int priceStep, priceBase;
};

// The row number is the vehicle number. FillSpeedTables, SpeedsOf and the camera list in
// ChangeCamera keep this same order, so a row that moves here has to move there too.
constexpr ShowroomMachine kShowroom[kShowroomMachines] = {
    {"SIDELOADER\nTRUCK",
     keys::kSideloaderModLevel,
     keys::kSideloaderSpeed,
     {40, 50, 60, 70},
     300,
     1000},
    {"STRADDLE\nCARRIER",
     keys::kStraddleModLevel,
     keys::kStraddleSpeed,
     {40, 50, 60, 70},
     400,
     1400},
    {"PORT TRUCK", keys::kTruckModLevel, keys::kTruckSpeed, {35, 45, 55, 65}, 850, 1200},
    {"REACHSTACKER",
     keys::kReachstackerModLevel,
     keys::kReachstackerSpeed,
     {35, 45, 55, 65},
     450,
     1500},
};
// Also the length of a speed row; the scrollbar's quarter per level in ChangeCamera rests on it.
constexpr int kTopLevel = 4;

void SetText(const Ref<UiText>& t, const std::string& s) {
  if (t) t->text = s;
}

}  // namespace

// SpeedsOf reads these copies and not kShowroom, so they have to be filled before the first
// ChangeCamera or purchase.
void GameControllerStart::FillSpeedTables() {
  sideloaderSpeeds = kShowroom[0].speeds;
  straddleSpeeds = kShowroom[1].speeds;
  truckSpeeds = kShowroom[2].speeds;
  reachstackerSpeeds = kShowroom[3].speeds;
}

// The number is not checked here: callers pass selectedVehicle, which ChangeCamera has brought
// into 0 to 3 before its own lookup.
const std::array<int, 4>& GameControllerStart::SpeedsOf(int vehicle) const {
  const std::array<int, 4>* tables[kShowroomMachines] = {&sideloaderSpeeds, &straddleSpeeds,
                                                         &truckSpeeds, &reachstackerSpeeds};
  return *tables[vehicle];
}

void GameControllerStart::OnClickUpgradeButton() {
  if (upgradePanel) upgradePanel->SetActive(true);
  if (mainScreenObj) mainScreenObj->SetActive(false);
  ChangeCamera();
}

void GameControllerStart::OnClickCloseUpgradePanel() {
  if (upgradePanel) upgradePanel->SetActive(false);
  if (mainScreenObj) mainScreenObj->SetActive(true);
  // The showroom's cameras draw only while it is open.
  for (Ref<Camera>* c :
       {&sideloaderTruckOutCamera, &straddleOutCamera, &truckOutCamera, &reachOutCamera})
    if (*c) (*c)->setEnabled(false);
}

void GameControllerStart::NextVehicle() {
  selectedVehicle = selectedVehicle >= kShowroomMachines - 1 ? 0 : selectedVehicle + 1;
  ChangeCamera();
}

void GameControllerStart::PreviousVehicle() {
  selectedVehicle = selectedVehicle <= 0 ? kShowroomMachines - 1 : selectedVehicle - 1;
  ChangeCamera();
}

void GameControllerStart::ChangeCamera() {
  if (selectedVehicle < 0 || selectedVehicle >= kShowroomMachines) selectedVehicle = 0;
  const ShowroomMachine& m = kShowroom[selectedVehicle];
  const std::array<int, 4>& speeds = SpeedsOf(selectedVehicle);
  const std::string points = GameSceneLoader::pointName;
  const int xp = StoredInt(keys::kEarnedXP);
  SetText(earnedXpText, Word("earnedName") + ": " + std::to_string(xp) + " " + points);

  const Ref<Camera>* cams[kShowroomMachines] = {&sideloaderTruckOutCamera, &straddleOutCamera,
                                                &truckOutCamera, &reachOutCamera};
  for (int i = 0; i < kShowroomMachines; ++i)
    if (*cams[i]) (*cams[i])->setEnabled(i == selectedVehicle);
  SetText(vehicleText, m.name);
  // Kept in a field, like upgradeCost, because the purchase handler works from the values of the
  // last refresh.
  modLevel = StoredInt(m.levelKey);

  // Levels count from 1 and the table from 0, so the stored level has to be 1 to 4 here.
  SetText(maxSpeedText,
          Word("maxSpeedName") + ": " + std::to_string(speeds[size_t(modLevel - 1)]) + "km/h");
  // The sideloader at level 2 asks 300 * 2 + 1000 = 1600 points.
  upgradeCost = m.priceStep * modLevel + m.priceBase;
  // The port truck at level 2 goes from 45 to 55, shown as +10km/h. Level 4 has no next entry to
  // read, hence the test first.
  const std::string gain =
      modLevel < kTopLevel
          ? "+" + std::to_string(speeds[size_t(modLevel)] - speeds[size_t(modLevel - 1)]) + "km/h"
          : "";
  // The points must exceed the cost: at a cost of 1600, 1600 points are refused and 1601 accepted.
  // OnClickUpgradeVehicleButton applies the same test, so the two have to change together.
  const bool canBuy = modLevel <= kTopLevel - 1 && upgradeCost < xp;
  if (canBuy) {
    SetText(upgradeSpeedText, gain);
    SetText(upgradeCostText, Word("costName") + ": " + std::to_string(upgradeCost) + " " + points);
  } else if (modLevel < kTopLevel) {
    SetText(upgradeSpeedText, gain);
    SetText(upgradeCostText, Word("notEnoughName"));
  } else {
    SetText(upgradeCostText, Word("highestSpeedName"));
    SetText(upgradeSpeedText, "");
  }
  if (upgradeButton) upgradeButton->gameObject().SetActive(canBuy);
  if (upgradeScrollbar) upgradeScrollbar->SetSize(float(modLevel) * 0.25f);
}

void GameControllerStart::OnClickUpgradeVehicleButton() {
  const int xp = StoredInt(keys::kEarnedXP);
  // The button's visibility dates from the last refresh, so the points are read afresh and the
  // test repeated before anything is written.
  if (upgradeCost >= xp || modLevel > kTopLevel - 1) return;
  const ShowroomMachine& m = kShowroom[selectedVehicle];
  SecurePrefs::SetInt(keys::kEarnedXP, xp - upgradeCost);
  SecurePrefs::SetInt(m.levelKey, modLevel + 1);
  // modLevel still holds the old level, which as an index gives the entry of the new one: from
  // level 2, entry 2 is the speed of level 3.
  SecurePrefs::SetInt(m.speedKey, SpeedsOf(selectedVehicle)[size_t(modLevel)]);
  // Rereads the points and the level, so a further click pays the next price.
  ChangeCamera();
  // The menu's own experience line follows the purchase.
  experienceText = std::to_string(StoredInt(keys::kEarnedXP)) + " XP";
  if (experienceLabel) experienceLabel->text = experienceText;
}

}  // namespace qs

/*
 * Keeps the process-wide provider and implements the local one, which checks reports against the
 * identifiers given at construction and stores results through SecurePrefs. SignIn has to succeed
 * before a report is accepted. Each report then runs through its checks in order, and the first
 * that fails ends it in Refuse. A report that passes is written only when it beats the stored
 * value, yet completes with true either way. The getters read the store directly and need no
 * sign-in.
 */
#include "engine/services/game_services.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/secure_prefs.h"

namespace qs {

namespace {

// Built on first use, so callers in other files' static initialisers find it constructed; it
// starts out null.
std::unique_ptr<GameServices>& Active() {
  static std::unique_ptr<GameServices> provider;
  return provider;
}

// Identifiers become parts of stored key names: letters, digits and underscores only.
bool WellFormed(std::string_view id) {
  // An empty identifier is refused because its key would be the bare prefix.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void Complete(const GameServices::Completion& done, bool ok) {
  if (done) done(ok);
}

bool Refuse(const GameServices::Completion& done, const std::string& why) {
  Log::Error("game services: " + why);
  Complete(done, false);
  return false;
}

}  // namespace

GameServices* GameServices::active() {
  return Active().get();
}

// Replacing the provider destroys the previous one, so a pointer kept from active() dangles
// afterwards.
void GameServices::Use(std::unique_ptr<GameServices> provider) {
  Active() = std::move(provider);
}

LocalGameServices::LocalGameServices(std::vector<std::string> achievements, std::string leaderboard)
    : leaderboard_(std::move(leaderboard)) {
  for (std::string& a : achievements) {
    if (WellFormed(a))
      achievements_.push_back(std::move(a));
    else
      Log::Error("game services: achievement identifier \"" + a + "\" is not usable, left out");
  }
  // The malformed name stays stored, so ReportScore checks the form again: otherwise an empty name
  // would match an empty leaderboard_.
  if (!WellFormed(leaderboard_))
    Log::Error("game services: leaderboard identifier \"" + leaderboard_ +
               "\" is not usable; scores will be refused");
}

void LocalGameServices::SignIn(Completion done) {
  // Evaluated on each call, so a refused second sign-in also ends an earlier one.
  signedIn_ = !refuseSignIn;
  Log::Debug(signedIn_ ? "game services: signed in (local)" : "game services: sign-in refused");
  Complete(done, signedIn_);
}

bool LocalGameServices::Known(std::string_view achievement) const {
  return std::find(achievements_.begin(), achievements_.end(), achievement) != achievements_.end();
}

std::string LocalGameServices::AchievementKey(std::string_view achievement) {
  return std::string(kAchievementPrefix) + std::string(achievement);
}

std::string LocalGameServices::BestScoreKey(int context) {
  return std::string(kBestScorePrefix) + std::to_string(context);
}

void LocalGameServices::ReportScore(int value, std::string_view leaderboard, int context,
                                    Completion done) {
  if (!signedIn_) return void(Refuse(done, "score reported before sign-in"));
  if (leaderboard != leaderboard_ || !WellFormed(leaderboard))
    return void(Refuse(done, "unknown leaderboard \"" + std::string(leaderboard) + "\""));
  if (value < 0) return void(Refuse(done, "negative score " + std::to_string(value)));
  if (context < 0) return void(Refuse(done, "negative score context " + std::to_string(context)));
  const std::string key = BestScoreKey(context);
  // HasKey lets a first score of 0 be stored, which BestScore then tells apart from no score. With
  // 40 stored, another 40 writes nothing and 41 replaces it.
  if (!SecurePrefs::HasKey(key) || SecurePrefs::GetInt(key) < value) {
    SecurePrefs::SetInt(key, value);
    Log::Debug("game services: best score of " + std::to_string(context) + " is now " +
               std::to_string(value));
  }
  Complete(done, true);
}

void LocalGameServices::ReportAchievementProgress(std::string_view achievement, double progress,
                                                  Completion done) {
  if (!signedIn_) return void(Refuse(done, "achievement reported before sign-in"));
  if (!Known(achievement))
    return void(Refuse(done, "unknown achievement \"" + std::string(achievement) + "\""));
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // conversion to int.
  if (!(progress >= 0.0 && progress <= 100.0))
    return void(
        Refuse(done, "achievement progress " + std::to_string(progress) + " is outside 0..100"));
  // Whole percent, rounded down: an achievement is earned only by a full 100.
  const int percent = int(std::floor(progress));
  const std::string key = AchievementKey(achievement);
  const int before = SecurePrefs::GetInt(key);
  // With 99 stored, a report of 99.9 floors to 99 and writes nothing; 100 is stored and logged
  // once, since later reports cannot exceed it.
  if (percent > before) {
    SecurePrefs::SetInt(key, percent);
    if (percent >= 100)
      Log::Debug("game services: achievement earned: " + std::string(achievement));
  }
  Complete(done, true);
}

int LocalGameServices::AchievementPercent(std::string_view achievement) const {
  return SecurePrefs::GetInt(AchievementKey(achievement));
}

std::optional<int> LocalGameServices::BestScore(int context) const {
  const std::string key = BestScoreKey(context);
  if (!SecurePrefs::HasKey(key)) return std::nullopt;
  return SecurePrefs::GetInt(key);
}

}  // namespace qs

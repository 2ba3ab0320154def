// Game services: achievements and a leaderboard behind one interface.
//
// The game reports through whichever provider is active; the shipped provider is local. It signs
// in at once and keeps everything in the preferences store under keys of its own, so it never
// collides with the game's stored keys:
//   "qsAchievement.<id>"   progress of an achievement in whole percent (100 = earned); it only
//                          ever rises, so an achievement is earned once however often reported
//   "qsBestScore.<ctx>"    the best score reported in one context (the game passes the level)
// Completion callbacks are called before the report returns: a local report has nothing to wait
// for, and callers treat reports as fire-and-forget anyway. Bad input (an unknown or malformed
// identifier, a progress outside 0..100, a negative score) is logged, stores nothing and
// completes with false.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class GameServices {
 public:
  using Completion = std::function<void(bool success)>;
  virtual ~GameServices() = default;

  // Whether the platform's services can be used at all (a sign-in may still fail).
  virtual bool IsAvailable() const = 0;
  virtual void SignIn(Completion done) = 0;
  virtual bool signedIn() const = 0;
  // A score for a leaderboard; `context` tells the provider which level it was made in.
  virtual void ReportScore(int value, std::string_view leaderboard, int context,
                           Completion done) = 0;
  // Progress of an achievement in percent (100 earns it).
  virtual void ReportAchievementProgress(std::string_view achievement, double progress,
                                         Completion done) = 0;

  // The process-wide provider, or nullptr while none has been made.
  static GameServices* active();
  // Makes `provider` the active one (nullptr forgets it; tests).
  static void Use(std::unique_ptr<GameServices> provider);
};

class LocalGameServices final : public GameServices {
 public:
  static constexpr const char* kAchievementPrefix = "qsAchievement.";
  static constexpr const char* kBestScorePrefix = "qsBestScore.";

  // The achievements and the one leaderboard this game has; reports naming anything else are
  // refused, so a mistyped identifier shows in the log instead of earning nothing silently.
  LocalGameServices(std::vector<std::string> achievements, std::string leaderboard);

  // Tests: sign-in fails, as on a device without the platform's services account.
  bool refuseSignIn = false;

  bool IsAvailable() const override { return true; }
  void SignIn(Completion done) override;
  bool signedIn() const override { return signedIn_; }
  void ReportScore(int value, std::string_view leaderboard, int context, Completion done) override;
  void ReportAchievementProgress(std::string_view achievement, double progress,
                                 Completion done) override;

  // What the local screens show.
  int AchievementPercent(std::string_view achievement) const;
  bool Earned(std::string_view achievement) const { return AchievementPercent(achievement) >= 100; }
  std::optional<int> BestScore(int context) const;
  const std::vector<std::string>& achievements() const { return achievements_; }

  static std::string AchievementKey(std::string_view achievement);
  static std::string BestScoreKey(int context);

 private:
  bool Known(std::string_view achievement) const;
  std::vector<std::string> achievements_;
  std::string leaderboard_;
  bool signedIn_ = false;
};

}  // namespace qs

// AdService: the game's own interstitials and rewarded videos.
//
// Nothing leaves the device: an "ad" is a full-screen card of the game's own (a gameplay tip
// with a picture of the game), which the game's card view draws from what this service says is
// on screen. The service keeps the life cycle a mediation service would give the game, so the
// game's flow is written against the same contract:
//   load (unit) -> after settings.loadDelay seconds: loaded, or load failed when told to fail
//   show (unit) -> displayed, or display failed (not loaded, or no card view to show it on)
//   on screen   -> an interstitial may be closed after settings.closableAfter seconds; a
//                  rewarded video pays its reward after settings.rewardAfter seconds and may be
//                  closed at any time, paying nothing when closed earlier
//   closed      -> hidden
// Every callback is queued and runs from Update, which the frame loop's owner calls once per
// frame with unscaled time: callbacks arrive on the main thread between frames, never inside
// the call that caused them. Bad input (an SDK key or unit of the wrong form, a call before
// Initialize) is logged with the reason and answered with the failure callback of the call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qs {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial };

// What a callback is told about the ad besides its unit (the game does not read it).
struct AdInfo {
  std::string unit;
  AdFormat format = AdFormat::Interstitial;
  int style = 0;
};

using AdCallback = std::function<void(const std::string& unit, const AdInfo& info)>;
using AdRewardCallback = std::function<void(const std::string& unit, const std::string& label,
                                            int amount, const AdInfo& info)>;

struct InterstitialCallbacks {
  AdCallback loaded, loadFailed, displayed, clicked, hidden, displayFailed;
};

struct RewardedCallbacks {
  AdCallback loaded, loadFailed, displayed, clicked, revenuePaid, hidden, displayFailed;
  AdRewardCallback rewardReceived;
};

struct AdSettings {
  // Seconds a load takes: long enough that the game really waits for its ads.
  float loadDelay = 1.5f;
  // Every load fails, so that the game's back-off can be watched (QS_ADS_FAIL=1).
  bool failLoads = false;
  // Seconds before an interstitial's close button appears.
  float closableAfter = 3.0f;
  // Seconds a rewarded video runs before it pays.
  float rewardAfter = 10.0f;
  // Which of the two card styles the view draws ("AdsChoice").
  int style = 0;
};

// The ad on screen, as the card view draws it.
struct AdScreen {
  AdFormat format = AdFormat::Interstitial;
  std::string unit;
  float shownFor = 0.0f;  // seconds on screen
  bool rewardPaid = false;
  int clicks = 0;
};

class AdService {
 public:
  static constexpr size_t kSdkKeyLength = 86;
  static constexpr size_t kUnitLength = 16;
  static constexpr const char* kRewardLabel = "reward";
  static constexpr int kRewardAmount = 1;

  // The process-wide service.
  static AdService& Get();

  AdSettings settings;

  void SetSdkKey(const std::string& key);
  // Takes the environment's overrides (QS_ADS_FAIL, QS_ADS_LOAD_DELAY) once, then accepts calls.
  // Without a valid SDK key the service stays uninitialised and every load fails.
  void Initialize();
  bool initialized() const { return initialized_; }

  void SetInterstitialCallbacks(InterstitialCallbacks c) { interstitial_ = std::move(c); }
  void SetRewardedCallbacks(RewardedCallbacks c) { rewarded_ = std::move(c); }

  void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
  void LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
  // Warms a rewarded-interstitial slot of its own; nothing subscribes to it and it is never
  // shown, so it only spends a load.
  void LoadRewardedInterstitialAd(const std::string& unit) {
    Load(AdFormat::RewardedInterstitial, unit);
  }
  void ShowInterstitial(const std::string& unit) { Show(AdFormat::Interstitial, unit); }
  void ShowRewardedAd(const std::string& unit) { Show(AdFormat::Rewarded, unit); }
  bool IsReady(AdFormat format, const std::string& unit) const;

  // Lets time pass for the loads and the ad on screen, then runs the callbacks that are due.
  void Update(float seconds);

  // The card view: while at least one is attached, ads can be shown. When the last one goes
  // (its scene is left) the ad on screen goes with it: hidden, and a video unpaid.
  void AttachView() { ++views_; }
  void DetachView();
  // A view going with its scene while another scene is to follow: the engine tears the old
  // scene down before it builds the new one, so without this the ad on screen would always end
  // with the scene it came up in. The view stays counted until SettleViews, which the views call
  // once the next scene has started (its own view attached by then, or none).
  void HandOverView() { ++handedOver_; }
  void SettleViews();
  const AdScreen* onScreen() const { return screen_.unit.empty() ? nullptr : &screen_; }
  bool CanClose() const;
  // Seconds until the ad may be closed (interstitial) or pays (rewarded); 0 once there.
  float SecondsLeft() const;
  // The card's own button (the tip's "more"): counts a click.
  void Click();
  // The card's close button; refused (false) while an interstitial is not yet closable.
  bool Close();

  // Every load started: when (on the service's clock, the sum of Update's seconds) and of what.
  struct LoadRecord {
    AdFormat format;
    std::string unit;
    double at;
  };
  const std::vector<LoadRecord>& loads() const { return loads_; }
  double clock() const { return clock_; }

  // Back to the state at process start (tests, and a new level scene's own test set-ups).
  void ResetForTests();

  static bool ValidSdkKey(const std::string& key);
  static bool ValidUnit(const std::string& unit);

 private:
  struct Slot {
    AdFormat format = AdFormat::Interstitial;
    bool loading = false, ready = false;
    float remaining = 0.0f;
  };
  void Load(AdFormat format, const std::string& unit);
  void Show(AdFormat format, const std::string& unit);
  void EndScreen();
  void Post(std::function<void()> call) { queue_.push_back(std::move(call)); }
  void PostCallback(const AdCallback& cb, AdFormat format, const std::string& unit);
  const AdCallback* LoadedCallback(AdFormat f) const;
  const AdCallback* FailedCallback(AdFormat f) const;

  bool initialized_ = false, envRead_ = false;
  std::string sdkKey_;
  InterstitialCallbacks interstitial_;
  RewardedCallbacks rewarded_;
  std::map<std::pair<int, std::string>, Slot> slots_;
  std::vector<std::function<void()>> queue_;
  AdScreen screen_;
  int views_ = 0;
  int handedOver_ = 0;  // of views_, those whose scene is gone (see HandOverView)
  std::vector<LoadRecord> loads_;
  double clock_ = 0.0;
};

}  // namespace qs

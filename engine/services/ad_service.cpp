/*
 * Plays the part of an ad network inside the process: a load is a countdown in a slot, and the ad
 * on screen is a record that gathers viewing time. A key and Initialize come first, then Load,
 * then Update once a frame until the slot is ready, then Show. Update moves both clocks and
 * afterwards runs the queued callbacks, so game code is not called from inside Load, Show or
 * Close. An empty screen_.unit means that no ad is showing.
 */
#include "engine/services/ad_service.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace qs {

namespace {

const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded video";
    case AdFormat::RewardedInterstitial:
      return "rewarded interstitial";
  }
  return "ad";
}

}  // namespace

AdService& AdService::Get() {
  static AdService service;
  return service;
}

bool AdService::ValidSdkKey(const std::string& key) {
  if (key.size() != kSdkKeyLength) return false;
  // The cast is needed because isalnum is undefined for negative values, which a plain char
  // holding a non-ASCII byte can have.
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

bool AdService::ValidUnit(const std::string& unit) {
  if (unit.size() != kUnitLength) return false;
  for (char c : unit)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A refused key leaves an earlier accepted one in place. The log gives the length only, not the
// key.
void AdService::SetSdkKey(const std::string& key) {
  if (!ValidSdkKey(key)) {
    Log::Error("ads: the SDK key must be " + std::to_string(kSdkKeyLength) +
               " letters, digits, '-' or '_'; got " + std::to_string(key.size()) +
               " characters, the key is not taken");
    return;
  }
  sdkKey_ = key;
}

void AdService::Initialize() {
  // The environment is read on the first call only, so a later Initialize does not overwrite
  // settings changed in between.
  if (!envRead_) {
    envRead_ = true;
    if (const char* fail = std::getenv("QS_ADS_FAIL"))
      settings.failLoads = std::string(fail) == "1";
    if (const char* delay = std::getenv("QS_ADS_LOAD_DELAY")) {
      char* end = nullptr;
      const float d = std::strtof(delay, &end);
      // The whole text must be a number: "2.5" passes, "2.5s" stops at the s, and an empty value
      // leaves end at the start. A NaN fails both comparisons.
      if (end != delay && *end == '\0' && d >= 0.0f && d <= 600.0f)
        settings.loadDelay = d;
      else
        Log::Error(std::string("ads: QS_ADS_LOAD_DELAY = \"") + delay +
                   "\" is not a number of seconds from 0 to 600; kept " +
                   std::to_string(settings.loadDelay));
    }
  }
  if (sdkKey_.empty()) {
    Log::Error("ads: initialise without a valid SDK key; every load will fail");
    return;
  }
  initialized_ = true;
  Log::Debug(std::string("ads: initialised, loads take ") + std::to_string(settings.loadDelay) +
             " s" + (settings.failLoads ? ", told to fail every load" : ""));
}

// Null for a rewarded interstitial, which has no load callbacks here; callers must test the
// pointer.
const AdCallback* AdService::LoadedCallback(AdFormat f) const {
  if (f == AdFormat::Interstitial) return &interstitial_.loaded;
  if (f == AdFormat::Rewarded) return &rewarded_.loaded;
  return nullptr;
}

const AdCallback* AdService::FailedCallback(AdFormat f) const {
  if (f == AdFormat::Interstitial) return &interstitial_.loadFailed;
  if (f == AdFormat::Rewarded) return &rewarded_.loadFailed;
  return nullptr;
}

// Unset callbacks are dropped here, so callers need not check. The info is filled in now and
// carries the style in force when the event happened.
void AdService::PostCallback(const AdCallback& cb, AdFormat format, const std::string& unit) {
  if (!cb) return;
  // The callback is copied: the game may register new ones before the queue runs.
  AdInfo info{unit, format, settings.style};
  Post([cb, unit, info] { cb(unit, info); });
}

void AdService::Load(AdFormat format, const std::string& unit) {
  const AdCallback* failed = FailedCallback(format);
  if (!initialized_ || !ValidUnit(unit)) {
    Log::Error(
        std::string("ads: ") + FormatName(format) + " load of \"" + unit + "\" refused: " +
        (!initialized_ ? "the service is not initialised" : "a unit is 16 hexadecimal digits"));
    if (failed) PostCallback(*failed, format, unit);
    return;
  }
  // The key holds the format as well as the unit, so one unit loaded under two formats has two
  // independent slots.
  Slot& s = slots_[{int(format), unit}];
  s.format = format;
  if (s.loading) return;  // the one under way answers for both
  if (s.ready) {
    if (const AdCallback* loaded = LoadedCallback(format)) PostCallback(*loaded, format, unit);
    return;
  }
  s.loading = true;
  // Even a delay of zero finishes in the next Update, not inside this call.
  s.remaining = settings.loadDelay;
  // Only the latest few hundred are kept: a scene left open for days must not grow it.
  if (loads_.size() >= 512) loads_.erase(loads_.begin(), loads_.begin() + 256);
  // At 512 entries the oldest 256 go, leaving 257 after this push. Only loads that start a
  // countdown are recorded.
  loads_.push_back({format, unit, clock_});
}

bool AdService::IsReady(AdFormat format, const std::string& unit) const {
  auto it = slots_.find({int(format), unit});
  return it != slots_.end() && it->second.ready;
}

void AdService::Show(AdFormat format, const std::string& unit) {
  const AdCallback& displayFailed =
      format == AdFormat::Rewarded ? rewarded_.displayFailed : interstitial_.displayFailed;
  auto it = slots_.find({int(format), unit});
  const char* why = nullptr;
  if (it == slots_.end() || !it->second.ready)
    why = "nothing is loaded for it";
  else if (!screen_.unit.empty())
    why = "another ad is on screen";
  else if (views_ == 0)
    why = "there is no card view to show it on";
  // A refusal leaves the slot as it was, so an ad that is ready can still be shown later.
  if (why) {
    Log::Warning(std::string("ads: ") + FormatName(format) + " \"" + unit +
                 "\" cannot be shown: " + why);
    PostCallback(displayFailed, format, unit);
    return;
  }
  it->second.ready = false;  // each load shows once
  // The slot is already free again, so the same unit can load its next ad while this one is
  // showing.
  screen_ = AdScreen{format, unit, 0.0f, false, 0};
  if (format == AdFormat::Rewarded) {
    PostCallback(rewarded_.displayed, format, unit);
    PostCallback(rewarded_.revenuePaid, format, unit);
  } else {
    PostCallback(interstitial_.displayed, format, unit);
  }
}

bool AdService::CanClose() const {
  if (screen_.unit.empty()) return false;
  // A rewarded ad may be closed at any moment, at the cost of its reward if that is not yet paid;
  // the other formats hold the viewer for closableAfter seconds.
  return screen_.format == AdFormat::Rewarded || screen_.shownFor >= settings.closableAfter;
}

// For a rewarded ad this counts down to the reward, not to when it can be closed. With rewardAfter
// at 5 and 3 seconds shown it gives 2, and from 5 seconds on it stays 0.
float AdService::SecondsLeft() const {
  if (screen_.unit.empty()) return 0.0f;
  const float until =
      screen_.format == AdFormat::Rewarded ? settings.rewardAfter : settings.closableAfter;
  return until > screen_.shownFor ? until - screen_.shownFor : 0.0f;
}

void AdService::Click() {
  if (screen_.unit.empty()) return;
  ++screen_.clicks;
  PostCallback(screen_.format == AdFormat::Rewarded ? rewarded_.clicked : interstitial_.clicked,
               screen_.format, screen_.unit);
}

// Losing the last view ends the ad without asking CanClose, as no view is left to close it from.
// The hidden callback is still posted, so a game waiting for it goes on.
void AdService::DetachView() {
  views_ = views_ > 0 ? views_ - 1 : 0;
  if (views_ > 0 || screen_.unit.empty()) return;
  Log::Debug("ads: the last card view is gone; the ad on screen ends with it");
  EndScreen();
}

// Views counted in handedOver_ are still part of views_ until they are detached here, one by one.
void AdService::SettleViews() {
  for (; handedOver_ > 0; --handedOver_) DetachView();
}

bool AdService::Close() {
  if (!CanClose()) return false;
  EndScreen();
  return true;
}

void AdService::EndScreen() {
  const AdScreen closed = screen_;
  // Cleared before the hidden callback can run, so a Show made from that callback finds the screen
  // free. The copy keeps the format and unit for the lines below.
  screen_ = AdScreen{};
  if (closed.format == AdFormat::Rewarded && !closed.rewardPaid)
    Log::Debug("ads: rewarded video closed after " + std::to_string(closed.shownFor) +
               " s, before its reward");
  PostCallback(closed.format == AdFormat::Rewarded ? rewarded_.hidden : interstitial_.hidden,
               closed.format, closed.unit);
}

void AdService::Update(float seconds) {
  // A negative step would lengthen the loads and take back viewing time.
  if (seconds < 0.0f) seconds = 0.0f;
  clock_ += seconds;
  for (auto& [key, s] : slots_) {
    if (!s.loading) continue;
    // With a delay of 1 second and steps of 0.4, the remainder goes 0.6, 0.2, -0.2, and the load
    // ends in the third Update.
    s.remaining -= seconds;
    if (s.remaining > 0.0f) continue;
    s.loading = false;
    // failLoads is read when the load ends, so changing it also affects loads under way. A failed
    // slot is neither loading nor ready, and a new Load may try again.
    s.ready = !settings.failLoads;
    const AdCallback* cb = s.ready ? LoadedCallback(s.format) : FailedCallback(s.format);
    if (cb) PostCallback(*cb, s.format, key.second);
  }
  if (!screen_.unit.empty()) {
    screen_.shownFor += seconds;
    if (screen_.format == AdFormat::Rewarded && !screen_.rewardPaid &&
        screen_.shownFor >= settings.rewardAfter) {
      // Set even when no callback is registered, so the reward falls due once per showing, while
      // the ad is still on screen.
      screen_.rewardPaid = true;
      if (AdRewardCallback cb = rewarded_.rewardReceived) {
        AdInfo info{screen_.unit, screen_.format, settings.style};
        const std::string unit = screen_.unit;
        Post([cb, unit, info] { cb(unit, kRewardLabel, kRewardAmount, info); });
      }
    }
  }
  // Callbacks may queue more (a hidden ad reloads at once); those wait for the next frame.
  std::vector<std::function<void()>> due;
  // Calling straight from queue_ would let a callback that posts another grow the vector during
  // the walk and invalidate its iterators.
  due.swap(queue_);
  for (auto& call : due) call();
}

void AdService::ResetForTests() {
  // Counted before the assignment below wipes both numbers. Views already handed over are left
  // out: 3 attached with 1 handed over leaves 2. Callbacks still queued are dropped without
  // running.
  const int views = views_ - handedOver_;
  *this = AdService();
  views_ = views > 0 ? views : 0;  // views belong to the scenes that attached them
}

}  // namespace qs

#include "engine/render/quality.h"

#include <algorithm>
#include <cstdio>

namespace qs {
namespace {

// The tiers. Costs are frame times against medium, measured on the full yard on two software
// rasteriser threads (the weak device's stand-in): they only steer the first automatic choice,
// which the step-down then corrects.
const QualitySettings kTiers[kQualityTierCount] = {
    // low: a quarter of the pixels, upscaled (which also softens the edges: no smoothing pass
    // on top, a software rasteriser pays a full frame for one); short shadows, one tap.
    {.renderScale = 0.5f,
     .shadowMapSize = 1024,
     .shadowDistance = 45.0f,
     .detailDistance = 70.0f,
     .detailRadius = 2.5f,
     .shadowTaps = 1,
     .edges = EdgeSmoothing::kNone,
     .samples = 1,
     .relativeCost = 0.5f},
    // medium: the starting point of the automatic choice.
    {.renderScale = 0.75f,
     .shadowMapSize = 2048,
     .shadowDistance = 100.0f,
     .detailDistance = 200.0f,
     .detailRadius = 2.5f,
     .shadowTaps = 4,
     .edges = EdgeSmoothing::kMultisample,
     .samples = 4,
     .relativeCost = 1.0f},
    // high: full resolution, shadows reaching far, every part.
    {.renderScale = 1.0f,
     .shadowMapSize = 2048,
     .shadowDistance = 150.0f,
     .detailDistance = 0.0f,
     .detailRadius = 0.0f,
     .shadowTaps = 4,
     .edges = EdgeSmoothing::kMultisample,
     .samples = 4,
     .relativeCost = 1.7f},
};

const char* const kTierNames[kQualityTierCount] = {"low", "medium", "high"};

}  // namespace

QualitySettings QualitySettingsFor(QualityTier tier) {
  return kTiers[std::clamp(int(tier), 0, kQualityTierCount - 1)];
}

const char* QualityTierName(QualityTier tier) {
  return kTierNames[std::clamp(int(tier), 0, kQualityTierCount - 1)];
}

std::optional<QualityChoice> ParseQualityChoice(std::string_view text) {
  if (text == "auto") return QualityChoice{true, QualityTier::kMedium};
  for (int i = 0; i < kQualityTierCount; ++i)
    if (text == kTierNames[i]) return QualityChoice{false, QualityTier(i)};
  return std::nullopt;
}

std::optional<QualityChoice> QualityChoiceFromStored(int value) {
  if (value == 0) return QualityChoice{true, QualityTier::kMedium};
  if (value >= 1 && value <= kQualityTierCount) return QualityChoice{false, QualityTier(value - 1)};
  return std::nullopt;
}

int StoredQualityValue(const QualityChoice& c) {
  return c.automatic ? 0 : int(c.tier) + 1;
}

QualityGovernor::QualityGovernor(QualityChoice choice) : QualityGovernor(choice, Tuning{}) {}

QualityGovernor::QualityGovernor(QualityChoice choice, const Tuning& tuning)
    : choice_(choice), tuning_(tuning), tier_(choice.tier) {}

double QualityGovernor::Median(std::vector<double>& v) const {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

bool QualityGovernor::AddFrame(double frameMs) {
  if (!choice_.automatic || !(frameMs >= 0.0)) return false;
  const double sec = frameMs / 1000.0;
  elapsedSec_ += sec;
  if (!chosen_) {
    if (elapsedSec_ <= tuning_.settleSeconds) return false;
    frames_.push_back(frameMs);
    if (elapsedSec_ < tuning_.settleSeconds + tuning_.measureSeconds) return false;
    const double measured = Median(frames_);
    frames_.clear();
    chosen_ = true;
    // A higher tier when its predicted time fits with headroom; the starting tier while it
    // keeps to the budget (frames held to the display's refresh measure the budget itself, with
    // no room to predict from); otherwise the best lower tier that fits, or the lowest.
    const double base = QualitySettingsFor(tier_).relativeCost;
    auto fits = [&](int i) {
      return measured * QualitySettingsFor(QualityTier(i)).relativeCost / base <=
             tuning_.budgetMs * tuning_.choiceHeadroom;
    };
    QualityTier best = QualityTier::kLow;
    bool found = false;
    for (int i = kQualityTierCount - 1; i > int(tier_) && !found; --i)
      if (fits(i)) best = QualityTier(i), found = true;
    if (!found && measured <= tuning_.budgetMs * tuning_.stepDownOver) best = tier_, found = true;
    for (int i = int(tier_) - 1; i >= 0 && !found; --i)
      if (fits(i)) best = QualityTier(i), found = true;
    char line[160];
    std::snprintf(line, sizeof line, "first choice %s: %.1f ms a frame at %s",
                  QualityTierName(best), measured, QualityTierName(tier_));
    reason_ = line;
    const bool changed = best != tier_;
    tier_ = best;
    return changed;
  }
  frames_.push_back(frameMs);
  windowSec_ += sec;
  if (windowSec_ < tuning_.windowSeconds) return false;
  const double measured = Median(frames_);
  frames_.clear();
  windowSec_ = 0;
  if (tier_ == QualityTier::kLow || measured <= tuning_.budgetMs * tuning_.stepDownOver)
    return false;
  const QualityTier from = tier_;
  tier_ = QualityTier(int(tier_) - 1);
  char line[160];
  std::snprintf(line, sizeof line, "stepped down from %s to %s: %.1f ms a frame",
                QualityTierName(from), QualityTierName(tier_), measured);
  reason_ = line;
  return true;
}

}  // namespace qs

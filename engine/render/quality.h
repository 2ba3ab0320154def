// Quality tiers of the renderer and the governor that picks one from measured frame times.
//
// A tier is a handful of numbers (render scale, shadow map, shadow reach, far-detail reach,
// edge smoothing), all in kTiers in quality.cpp. The governor, when the player leaves the
// choice to the game, watches the first seconds of frames: after a short settling time it
// takes the median frame time at the tier it started on and predicts the others from their
// relative costs, then keeps the best tier whose prediction fits the budget. After that it only
// steps down, one tier at a time, when a window of frames runs long; it never climbs back on
// its own, so a busy moment cannot make the picture flicker between tiers. Frames held to the
// display's refresh leave no room to predict from: the starting tier is kept while they keep to
// the budget. A fixed choice (low, medium or high) is left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

enum class QualityTier { kLow = 0, kMedium = 1, kHigh = 2 };
inline constexpr int kQualityTierCount = 3;

// How edges are smoothed: a post-process filter over the finished frame, or multisampling
// where the hardware offers it (a filter otherwise).
enum class EdgeSmoothing { kNone, kFilter, kMultisample };

// Left at its defaults: the reference picture (full scale, one shadow tap, nothing left out or
// smoothed), what the renderer draws until a tier is set.
struct QualitySettings {
  float renderScale = 1.0f;    // share of the output's width and height the scene is drawn at
  int shadowMapSize = 1024;    // texels on a side
  float shadowDistance = 150;  // at most this far along the view; the scene may ask for less
  float detailDistance = 0;    // small parts beyond this are not drawn; 0 draws them all
  float detailRadius = 0;      // what counts as small: bounding radius below this, metres
  int shadowTaps = 1;          // 1: one filtered tap; 4: a soft 4-tap edge
  EdgeSmoothing edges = EdgeSmoothing::kNone;
  int samples = 4;              // for kMultisample
  bool nearestUpscale = false;  // the scene buffer drawn over the output unfiltered
  float relativeCost = 1.0f;    // frame time against the medium tier, for the first choice
};

QualitySettings QualitySettingsFor(QualityTier tier);
const char* QualityTierName(QualityTier tier);  // "low", "medium", "high"

// What the player chose: a tier, or the game's own choice.
struct QualityChoice {
  bool automatic = true;
  QualityTier tier = QualityTier::kMedium;
};
// "low", "medium", "high" or "auto"; nothing for anything else.
std::optional<QualityChoice> ParseQualityChoice(std::string_view text);
// The same as the integer the store keeps: 0 automatic, 1 low, 2 medium, 3 high; nothing for
// other values.
std::optional<QualityChoice> QualityChoiceFromStored(int value);
int StoredQualityValue(const QualityChoice& c);

class QualityGovernor {
 public:
  struct Tuning {
    double budgetMs = 1000.0 / 60.0;
    double settleSeconds = 0.5;   // frames of the first moments (loading, shader builds) ignored
    double measureSeconds = 2.0;  // then this long measured for the first choice
    double windowSeconds = 1.5;   // later, one window's median decides a step down
    double stepDownOver = 1.2;    // ... when above the budget by this factor
    // The first choice keeps this much headroom under the budget for the prediction's error.
    double choiceHeadroom = 0.85;
  };

  explicit QualityGovernor(QualityChoice choice);
  QualityGovernor(QualityChoice choice, const Tuning& tuning);

  // One frame's wall time. Returns true when the tier changed with this frame.
  bool AddFrame(double frameMs);
  QualityTier tier() const { return tier_; }
  bool automatic() const { return choice_.automatic; }
  bool firstChoiceMade() const { return chosen_ || !choice_.automatic; }
  // Why the tier last changed, for the log; empty before any change.
  const std::string& reason() const { return reason_; }

 private:
  double Median(std::vector<double>& v) const;
  QualityChoice choice_;
  Tuning tuning_;
  QualityTier tier_;
  bool chosen_ = false;
  double elapsedSec_ = 0, windowSec_ = 0;
  std::vector<double> frames_;
  std::string reason_;
};

}  // namespace qs

/*
 * Settles the starting quality from the argument or the store, hands it to the renderer and saves
 * later tier changes.
 */
#include "game/flow/render_quality_setup.h"

#include "engine/core/log.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"

namespace qs {

void SetUpRenderQuality(GlRenderer& renderer, const std::string& asked) {
  // The store opens with the first scene; the choice is read before it.
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  std::optional<QualityChoice> choice =
      asked.empty() ? QualityChoiceFromStored(SecurePrefs::GetInt(keys::kRenderQuality))
                    : ParseQualityChoice(asked);
  // With no usable choice, the default-constructed one applies.
  QualityChoice q = choice.value_or(QualityChoice{});
  if (q.automatic) {
    const int measured = SecurePrefs::GetInt(keys::kRenderQualityMeasured);
    // Stored as tier + 1, so 3 becomes QualityTier(2); 0 or a number above the count keeps the
    // tier already in q.
    if (measured >= 1 && measured <= kQualityTierCount) q.tier = QualityTier(measured - 1);
  }
  renderer.UseQualityGovernor(q);
  // Captures nothing, so it can outlive this call.
  renderer.onQualityChange = [](QualityTier tier, const std::string& why) {
    SecurePrefs::SetInt(keys::kRenderQualityMeasured, int(tier) + 1);
    Log::Debug(std::string("quality: ") + QualityTierName(tier) + ": " + why);
  };
}

}  // namespace qs

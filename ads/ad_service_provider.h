#pragma once
// Provides the game's ad service (Common::IAdService) over BaseAdsManager::INSTANCE, so the
// core, the UI and the battle reach whichever provider is live. Every ad manager's creation
// step provides it; start-up does too, so a first win before any ad call still reaches it.

namespace ads {

void ProvideAdService();

}  // namespace ads

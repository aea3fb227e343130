#pragma once
// Puts the readiness checks on a scene's rewarded-ad buttons as the scene loads: in a battle
// the power-bubble button is re-checked every 2 seconds (RewardedAdsButtonSelfCheck) and the
// extra-bubbles button every 91st frame (RewardReady). A button that already has its check
// keeps the one it has, so a scene loaded again is not checked twice.

#include <string_view>

void WatchRewardedAdButtons(std::string_view scene);

#pragma once
// The icons of reward codes, the same on every screen: the menu's panels, the reward pop-up
// and the battle read one table. Each name is a drawing of resources/sprites/.

#include <string>

namespace UI {

struct RewardSpriteMap {
    std::string coinSprite = "icon_coin", rocketPropSprite = "icon_rocket", lightingPropSprite = "icon_lightning",
                laserPropSprite = "icon_laser", universalBallSprite = "icon_rainbow_ball",
                bombBoosterSprite = "icon_bomb", rocketBoosterSprite = "icon_rocket",
                addSlotBoosterSprite = "icon_plus", ferSprite = "garden_fertilizer", seed = "flower_seed";
    // Above 1000 the seed; an unlisted code the coin.
    const std::string& GetSpriteByIndex(int rewardIndex) const;
};

// The table every screen reads.
const RewardSpriteMap& RewardSprites();

}  // namespace UI

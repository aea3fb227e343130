/*
 * Turns a reward code into a sprite name from one table, built on first use and shared from then
 * on.
 */
#include "ui/reward_art.h"

namespace UI {

const std::string& RewardSpriteMap::GetSpriteByIndex(int id) const {
    // Tested before the switch: 1003 gives the seed, while 1000 itself ends at the coin.
    if (id > 1000) return seed;
    switch (id) {
        case 101: return rocketPropSprite;
        case 102: return lightingPropSprite;
        case 103: return laserPropSprite;
        case 104: return universalBallSprite;
        case 105: return bombBoosterSprite;
        case 106: return rocketBoosterSprite;
        case 107: return addSlotBoosterSprite;
        case 999: return ferSprite;
        default: return coinSprite;
    }
}

const RewardSpriteMap& RewardSprites() {
    static const RewardSpriteMap sprites;
    return sprites;
}

}  // namespace UI

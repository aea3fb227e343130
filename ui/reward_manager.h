#pragma once
// Grants every reward of the game: turns a RewardData record into save changes (times a
// ratio, 2 after a rewarded ad), logs one analytics event per claim, starts the coin and
// item flights and writes the save. Owns the one reward pop-up of the current scene.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config_tables.h"
#include "core/reward_types.h"
#include "core/singleton.h"
#include "engine/base/object.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"

namespace Common {

class RewardManager final : public GameMain::Singleton<RewardManager> {
public:
    // One applied reward code: the slot flying to the bag, the coins credited, the slot
    // starting the coin flight (-1: none).
    struct RewardResult {
        int flyIndex = -1;
        int coins = 0;
        int coinIndex = -1;
    };

    static constexpr int kMaxRewardCode = 1012;

    // Opens the pop-up for a record with the plain and (when allowed) doubled claim.
    void Show(RewardType rewardType, const Config::RewardData& rewardData, bool canDoubleClaim);
    // Claims with ratio 2 once a rewarded ad pays; nothing happens otherwise. False (logged)
    // when no ad service is provided, so the caller can offer its buttons again. onClaimed
    // runs right after the doubled claim credited the record.
    bool DoubleClaim(RewardType rewardType, const Config::RewardData& rewardData, std::function<void()> callback,
                     std::function<void()> onClaimed = {});
    // Grants the record. Returns false (logged, nothing credited or written) for a source
    // outside the table or a reward code above kMaxRewardCode. A claim that starts no
    // flight runs callback at once so its pop-up can close.
    bool Claim(RewardType rewardType, const Config::RewardData& rewardData, int rewardRatio,
               std::function<void()> callback,
               const std::vector<std::pair<int, engine::Ref<engine::GameObject>>>& dailybonusList = {});

    // The analytics event of a claim; nullopt for Garden and for an unknown source.
    static std::optional<std::string> EventName(RewardType rewardType, int rewardRatio, int id);
    // Applies one code to Global::Config::save; nullopt for a code above kMaxRewardCode.
    static std::optional<RewardResult> GetReward(int code, int rewardNum, int rewardRatio, int itemIndex);
};

}  // namespace Common

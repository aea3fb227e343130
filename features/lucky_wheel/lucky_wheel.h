#pragma once
// The lucky wheel: free spins first, then spins paid by a rewarded ad; a spin turns the wheel
// 8 to 10 times over 5 s onto the drawn slot and opens the reward pop-up, which can double it.
// The spin counts live in the key-value store ("freeTimes", "totalTimes"). The drawn reward is
// stored with the spin and cleared when its pop-up is claimed, so a quit or a scene switch
// during the spin pays it at the next start instead of losing it.

#include <optional>
#include <string>
#include <vector>

#include "core/config_tables.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI {

class LuckyWheel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::LuckyWheel;
    static constexpr const char* kLook = "UI/LuckyWheelPanel";
    static constexpr float kSpinSeconds = 5.f;

    // The key of a spin's drawn reward until its pop-up is claimed. Absent (an older store)
    // means nothing is owed.
    static constexpr const char* PendingRewardKey = "wheelPendingReward";

    // Spin buttons show while ad spins are left ("totalTimes" above 0).
    static bool CanReceiveRewards();
    // The reward of a spin that was not paid yet; nullopt when none (or when the stored text
    // is unreadable, which is logged and dropped).
    static std::optional<Config::RewardData> PendingReward();
    // Pays a spin's reward that never reached its pop-up's claim, once, at the plain amount.
    // True when something was owed.
    static bool PayPendingSpin();

    // Resets the wheel, queues the panel, draws it and logs "Wheel_Open".
    void Show() override;
    void Init();
    // Draws a row and turns the wheel onto its slot; false (nothing turns) over an empty table
    // or a row whose slot the wheel lacks.
    bool TurntableReward();
    bool IsSpinning() const { return spinning_; }

    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> wheel;
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::GameObject> ads;
    engine::Ref<engine::GameObject> free;
    engine::Ref<engine::GameObject> lamp;
    struct Slot {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::ui::Image> icon;
        engine::Ref<engine::Text> amount;
    };
    std::vector<Slot> rewardList;

protected:
    void BindLook() override;
    void Start() override;

private:
    void OnSpinClick();
    bool spinning_ = false;
};

}  // namespace UI

#pragma once
// The seven-day sign-in calendar: one cell a calendar day, claimed plainly or doubled after a
// rewarded ad; the rewards fly from the cell to the panel's coin label and bag. While it lives
// the panel is the reward machinery's sign-in flight target.

#include <array>
#include <optional>

#include "core/config_tables.h"
#include "core/services.h"
#include "engine/base/date_time.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"
#include "ui/reward_services.h"

namespace UI::Panel {

class DailyRewardItem final : public Common::View {
public:
    engine::Ref<engine::GameObject> selected;
    struct Slot {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::ui::Image> icon;
        engine::Ref<engine::Text> amount;
    };
    std::array<Slot, 3> dailyRewards;
    engine::Ref<engine::LocalizedText> dayText;
    engine::Ref<engine::GameObject> locked;

    void Init(const Config::RewardData& dailyRewardData);

protected:
    void BindLook() override;
};

class DailyBonus final : public Common::PanelOf<void>, public UI::IDailyBonusTargets {
public:
    static constexpr Common::PanelType kType = Common::PanelType::DailyBonus;
    static constexpr const char* kLook = "UI/DailyBonusPanel";

    // Nothing signed on today's date yet.
    static bool CanReceiveRewards();

    // Queues the panel and logs "Daily_Open".
    void Show() override;
    void Init();
    // Signs the bound cell and pays its row times the ratio; nothing when the cell is not the
    // one claimable now (claimed already today, by either button or a late ad).
    bool Claim(int cell, int rewardRatio);
    // The cell the buttons claim, -1 when none.
    int BoundCell() const { return boundCell_; }

    engine::Text* CoinText() override { return coinText.Get(); }
    engine::GameObject* Bag() override { return bag.Get(); }

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> claimBtn;
    engine::Ref<engine::Button> doubleClaimBtn;
    std::array<engine::Ref<DailyRewardItem>, 7> rewardList;
    engine::Ref<engine::GameObject> bag;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::GameObject> claimContainer;
    engine::Ref<engine::GameObject> adsContainer;
    int signNum = 0;
    engine::DateTime today;

protected:
    void BindLook() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetButtons(bool shown);

    int boundCell_ = -1;
    std::optional<Common::Services::Scope<UI::IDailyBonusTargets>> targets_;
    engine::Sequence opening_;
};

}  // namespace UI::Panel

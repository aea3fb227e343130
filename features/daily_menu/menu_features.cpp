#include "features/daily_menu/menu_features.h"

#include "core/services.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/free_coins_rules.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "ui/menu_services.h"
#include "ui/panel_manager.h"
#include "ui/reward_services.h"

namespace Daily {

namespace {

using Shell::MenuFeature;

// A daily panel's button opens it; the panel manager is asked at each click, as it is the
// scene's.
template <class PanelT>
bool ShowPanel(int) {
    return Common::PanelManager::Instance().Show<PanelT>() != nullptr;
}

bool ShopBadgeDue() {
    const FreeCoinsState coins = FreeCoinsNow();
    return coins.Ready() && !coins.LimitReached();
}

// Each daily panel's menu entry: its button opens the panel, the badge shows what can be claimed.
void RegisterDailyEntries(Shell::IMenuFeatures& table) {
    table.Register(MenuFeature::DailyBonus, {ShowPanel<UI::Panel::DailyBonus>, UI::Panel::DailyBonus::CanReceiveRewards, {}});
    table.Register(MenuFeature::LuckyWheel, {ShowPanel<UI::LuckyWheel>, UI::LuckyWheel::CanReceiveRewards, {}});
    table.Register(MenuFeature::StageRewards, {ShowPanel<UI::StageRewards>, UI::StageRewards::CanReceiveRewards, {}});
    table.Register(MenuFeature::DailyTask, {ShowPanel<UI::DailyTask>, UI::DailyTask::IsCanCompletedTask, {}});
    table.Register(MenuFeature::Shop, {ShowPanel<UI::Panel::ShopPanel>, ShopBadgeDue, {}});
    table.Register(MenuFeature::DailyChallenge, {ShowPanel<UI::Panel::ChallengePanel>, {}, {}});
}

// The star-reward panel's "collect stars" opens the play panel the way a level button does.
class PlayPanelThroughMenu final : public UI::IPlayPanelOpener {
public:
    void OpenPlayPanel(int levelId) override { Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(levelId); }
};

// A free-coins view in the shop also redraws the menu's own free-coins button.
class MenuFreeCoinsButton final : public UI::Panel::IFreeCoinsListener {
public:
    void OnFreeCoinsChanged() override { Common::Services::Get<UI::IMainMenuTargets>().InitDailyCoinsBtn(); }
};

}  // namespace

void ProvideDailyFeatures() {
    RegisterDailyEntries(Shell::MenuTable());
    Common::Services::Provide<UI::IPlayPanelOpener, PlayPanelThroughMenu>();
    Common::Services::Provide<UI::Panel::IFreeCoinsListener, MenuFreeCoinsButton>();
}

}  // namespace Daily

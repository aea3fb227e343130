#include "features/daily_menu/menu_features.h"

#include "core/global.h"
#include "core/services.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/free_coins_rules.h"
#include "features/daily_coins/shop_panel.h"
#include "features/daily_task/daily_task.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "ui/panel_manager.h"

namespace Daily {

namespace {

using Shell::MenuFeature;

class DailyMenuFeatures final : public Shell::IMenuFeatures {
public:
    explicit DailyMenuFeatures(Shell::IMenuFeatures& previous) : previous_(previous) {}

    bool Open(MenuFeature feature, int param) override {
        Common::PanelManager& panels = Common::PanelManager::Instance();
        switch (feature) {
            case MenuFeature::DailyBonus: return panels.Show<UI::Panel::DailyBonus>() != nullptr;
            case MenuFeature::LuckyWheel: return panels.Show<UI::LuckyWheel>() != nullptr;
            case MenuFeature::StageRewards: return panels.Show<UI::StageRewards>() != nullptr;
            case MenuFeature::DailyTask: return panels.Show<UI::DailyTask>() != nullptr;
            case MenuFeature::Shop: return panels.Show<UI::Panel::ShopPanel>() != nullptr;
            case MenuFeature::DailyChallenge: return panels.Show<UI::Panel::ChallengePanel>() != nullptr;
            default: return previous_.Open(feature, param);
        }
    }

    bool BadgeDue(MenuFeature feature) override {
        switch (feature) {
            case MenuFeature::DailyBonus: return UI::Panel::DailyBonus::CanReceiveRewards();
            case MenuFeature::LuckyWheel: return UI::LuckyWheel::CanReceiveRewards();
            case MenuFeature::StageRewards: return UI::StageRewards::CanReceiveRewards();
            case MenuFeature::DailyTask: return UI::DailyTask::IsCanCompletedTask();
            case MenuFeature::Shop: {
                const FreeCoinsState coins = FreeCoinsNow();
                return coins.Ready() && !coins.LimitReached();
            }
            case MenuFeature::DailyChallenge: return false;
            default: return previous_.BadgeDue(feature);
        }
    }

    void OpenLevel(int levelId) override { previous_.OpenLevel(levelId); }
    bool Guide(MenuFeature feature, engine::Button* menuButton) override {
        return previous_.Guide(feature, menuButton);
    }

private:
    Shell::IMenuFeatures& previous_;
};

// The star-reward panel's "collect stars" opens the play panel the way a level button does.
class PlayPanelThroughMenu final : public UI::IPlayPanelOpener {
public:
    void OpenPlayPanel(int levelId) override { Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(levelId); }
};

// A free-coins view in the shop also redraws the menu's own free-coins button.
class MenuFreeCoinsButton final : public UI::Panel::IFreeCoinsListener {
public:
    void OnFreeCoinsChanged() override {
        if (::Main* menu = Common::Global::Object::main.Get()) menu->InitDailyCoinsBtn();
    }
};

}  // namespace

void ProvideDailyFeatures() {
    // The registry keeps every provided implementation (and the default) alive for the run.
    Shell::IMenuFeatures& previous = Common::Services::Get<Shell::IMenuFeatures>();
    Common::Services::Provide<Shell::IMenuFeatures, DailyMenuFeatures>(previous);
    Common::Services::Provide<UI::IPlayPanelOpener, PlayPanelThroughMenu>();
    Common::Services::Provide<UI::Panel::IFreeCoinsListener, MenuFreeCoinsButton>();
}

}  // namespace Daily

#include "shell/level/level_services.h"

#include "battle/battle_services.h"
#include "core/services.h"
#include "shell/level/battle_panels.h"
#include "shell/level/booster_item.h"
#include "shell/level/health_system.h"
#include "shell/level/play_panel.h"
#include "shell/level/streak_bonus_system.h"
#include "shell/menu/menu_services.h"
#include "ui/panel_manager.h"

namespace Shell {

namespace {

class LevelPanels final : public Battle::IBattlePanels {
public:
    bool ShowContinuePanel() override {
        ContinuePanel* panel = Common::PanelManager::Instance().Obtain<ContinuePanel>();
        if (!panel) return false;
        panel->Init();
        return true;
    }
    bool ShowRetryPanel() override {
        RetryPanel* panel = Common::PanelManager::Instance().Obtain<RetryPanel>();
        if (!panel) return false;
        panel->Init();
        return true;
    }
    bool ShowPausePanel() override {
        LevelPausePanel* panel = Common::PanelManager::Instance().Obtain<LevelPausePanel>();
        if (!panel) return false;
        if (!panel->IsShown()) panel->Init();
        return true;
    }
    bool ShowShoppingPanel(Battle::IPropInfo& prop) override {
        ShoppingPanel* panel = Common::PanelManager::Instance().Obtain<ShoppingPanel>();
        if (!panel) return false;
        panel->Init(prop);
        return true;
    }
    bool OpenWinPanel(const ::WinPanel::LevelWinResult& result) override {
        return Common::PanelManager::Instance().Show<WinPanel>(result) != nullptr;
    }
    bool OpenSpecialVictory(int mode) override {
        return Common::PanelManager::Instance().Show<SpecialVictoryPanel>(mode) != nullptr;
    }
};

}  // namespace

void ProvideLevelServices() {
    // The keepers start with the game: lives and the streak are made up for the time it was
    // closed, and the first battle's give-up already costs its life.
    UI::Item::HealthSystem::Instance();
    Common::StreakBonusSystem::Instance();
    Common::Services::Provide<Battle::IBattlePanels, LevelPanels>();
    // The lives panel and the play panel are the menu's entries of the level screens.
    IMenuFeatures& table = MenuTable();
    table.Register(MenuFeature::Health, {[](int) {
                                             UI::Panel::OpenHealthPanel();
                                             return true;
                                         },
                                         {}, {}});
    table.RegisterLevelOpener(
        [](int levelId) { Common::PanelManager::Instance().Show<PlayPanel>(ClampLevelId(levelId)); });
}

}  // namespace Shell

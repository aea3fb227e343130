#include "app/garden_features.h"

#include "core/global.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/ui/rect_transform.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "features/star_rewards/stage_rewards.h"
#include "garden/garden_newbie_guide.h"
#include "garden/garden_services.h"
#include "garden/nurturing_main_panel.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace app {

namespace {

using UI::NurturingSystem::GardenNewbieGuide;
using UI::NurturingSystem::NurturingMainPanel;

class GardenFeatures final : public Shell::IMenuFeatures {
public:
    explicit GardenFeatures(Shell::IMenuFeatures& previous) : previous_(previous) {}

    bool Open(Shell::MenuFeature feature, int param) override {
        if (feature != Shell::MenuFeature::Garden) return previous_.Open(feature, param);
        ::Main* menu = Common::Global::Object::main.Get();
        if (!menu) return false;
        NurturingMainPanel* screen = Screen(*menu);
        if (!screen) return false;
        screen->GetTransform().SetAsLastSibling();
        screen->Show();
        // A guide begun on the menu lies over the garden too.
        if (GardenNewbieGuide* guide = screen->newbieGuide.Get(); guide && guide->GetTransform().Parent() != &screen->GetTransform())
            guide->GetTransform().SetAsLastSibling();
        // A first visit is guided once; the menu's dim goes while the welcome pop-up shows.
        if (Common::SettingsStoreManager::GetGardenNewbie() == 0) {
            if (GardenNewbieGuide* guide = screen->newbieGuide.Get(); guide && !guide->IsRunning()) {
                guide->mask = menu->mask;
                guide->Init(nullptr);
            }
        }
        return true;
    }
    bool BadgeDue(Shell::MenuFeature feature) override { return previous_.BadgeDue(feature); }
    void OpenLevel(int levelId) override { previous_.OpenLevel(levelId); }

    // The menu's guides are the garden guide's: the sign-in's on its open panel, the star
    // rewards' and the wheel's on the menu button and then on the panel its click opened.
    bool Guide(Shell::MenuFeature feature, engine::Button* menuButton) override {
        using Shell::MenuFeature;
        Common::PanelManager& panels = Common::PanelManager::Instance();
        switch (feature) {
            case MenuFeature::DailyBonus: {
                UI::Panel::DailyBonus* panel = panels.Obtain<UI::Panel::DailyBonus>();
                engine::Button* doubleClaim = panel ? panel->doubleClaimBtn.Get() : nullptr;
                engine::Button* claim = panel ? panel->claimBtn.Get() : nullptr;
                if (!doubleClaim || !claim) return false;
                GardenNewbieGuide* guide = MenuGuide();
                if (!guide) return false;
                guide->DailyBonusGuide(*doubleClaim, *claim);
                return true;
            }
            case MenuFeature::StageRewards: {
                GardenNewbieGuide* guide = menuButton ? MenuGuide() : nullptr;
                if (!guide) return false;
                guide->StagRewardGuide(*menuButton, [] {
                    UI::StageRewards* panel = Common::PanelManager::Instance().Obtain<UI::StageRewards>();
                    return panel ? panel->receiveBtn.Get() : nullptr;
                });
                return true;
            }
            case MenuFeature::LuckyWheel: {
                GardenNewbieGuide* guide = menuButton ? MenuGuide() : nullptr;
                if (!guide) return false;
                guide->LuckWheelGuide(*menuButton, [] {
                    UI::LuckyWheel* panel = Common::PanelManager::Instance().Obtain<UI::LuckyWheel>();
                    return panel ? panel->startButton.Get() : nullptr;
                });
                return true;
            }
            case MenuFeature::Garden: {
                ::Main* menu = Common::Global::Object::main.Get();
                NurturingMainPanel* screen = menu && menuButton ? Screen(*menu) : nullptr;
                GardenNewbieGuide* guide = screen ? screen->newbieGuide.Get() : nullptr;
                if (!guide || guide->IsRunning()) return false;
                // The guide starts over the menu, pointing at the garden button, and goes on
                // over the garden screen once the button has opened it.
                guide->GetTransform().SetParent(&menu->GetTransform(), false);
                guide->GetTransform().SetAsLastSibling();
                guide->mask = menu->mask;
                guide->Init(menuButton);
                return true;
            }
            default: return previous_.Guide(feature, menuButton);
        }
    }

private:
    // One garden screen per menu scene: built on first use, shown again afterwards.
    NurturingMainPanel* Screen(::Main& menu) {
        if (NurturingMainPanel* screen = screen_.Get()) return screen;
        NurturingMainPanel* screen = NurturingMainPanel::Create(menu.GetGameObject());
        screen_ = screen;
        return screen;
    }
    // The guide of this menu scene's pointers, made on a menu object so it goes with the scene.
    GardenNewbieGuide* MenuGuide() {
        if (GardenNewbieGuide* guide = menuGuide_.Get()) return guide;
        ::Main* menu = Common::Global::Object::main.Get();
        if (!menu) return nullptr;
        engine::GameObject& holder = engine::GameObject::Create("MenuGuides", &menu->GetGameObject());
        holder.AddComponent<engine::RectTransform>();
        GardenNewbieGuide& guide = holder.AddComponent<GardenNewbieGuide>();
        menuGuide_ = &guide;
        return &guide;
    }

    Shell::IMenuFeatures& previous_;
    engine::Ref<NurturingMainPanel> screen_;
    engine::Ref<GardenNewbieGuide> menuGuide_;
};

// The next pot to unlock opens the play panel of the player's level.
class GardenLevelEntry final : public UI::NurturingSystem::IGardenLevelEntry {
public:
    void OpenLevelEntry() override {
        Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(Common::Util::GetCurrentLevelId());
    }
};

}  // namespace

void ProvideGardenFeatures() {
    Shell::IMenuFeatures& previous = Common::Services::Get<Shell::IMenuFeatures>();
    Common::Services::Provide<Shell::IMenuFeatures, GardenFeatures>(previous);
    Common::Services::Provide<UI::NurturingSystem::IGardenLevelEntry, GardenLevelEntry>();
}

}  // namespace app

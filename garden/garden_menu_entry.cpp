#include "garden/garden_menu_entry.h"

#include <memory>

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
#include "ui/menu_services.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace UI::NurturingSystem {

namespace {

// The garden's menu state: its screen and the menu's guide, both weak, as they go with the
// menu scene.
class GardenMenuEntry final {
public:
    bool OpenGarden() {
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

    // The menu's guides are the garden guide's: the sign-in's on its open panel, the star
    // rewards' and the wheel's on the menu button and then on the panel its click opened.
    bool Guide(Shell::MenuFeature feature, engine::Button* menuButton) {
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
            default: return false;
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

    engine::Ref<NurturingMainPanel> screen_;
    engine::Ref<GardenNewbieGuide> menuGuide_;
};

// The next pot to unlock opens the play panel of the player's level.
class GardenLevelEntry final : public IGardenLevelEntry {
public:
    void OpenLevelEntry() override {
        Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(Common::Util::GetCurrentLevelId());
    }
};

}  // namespace

void ProvideGardenMenuEntry() {
    // The table keeps the entry's parts alive for the run; they share its state.
    auto entry = std::make_shared<GardenMenuEntry>();
    Shell::IMenuFeatures& table = Shell::MenuTable();
    table.Register(Shell::MenuFeature::Garden,
                   {[entry](int) { return entry->OpenGarden(); }, {},
                    [entry](engine::Button* button) { return entry->Guide(Shell::MenuFeature::Garden, button); }});
    for (Shell::MenuFeature guided :
         {Shell::MenuFeature::DailyBonus, Shell::MenuFeature::StageRewards, Shell::MenuFeature::LuckyWheel})
        table.Register(guided, {{}, {}, [entry, guided](engine::Button* button) { return entry->Guide(guided, button); }});
    Common::Services::Provide<IGardenLevelEntry, GardenLevelEntry>();
}

}  // namespace UI::NurturingSystem

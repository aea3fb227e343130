#include "app/garden_features.h"

#include "core/global.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "garden/garden_newbie_guide.h"
#include "garden/garden_services.h"
#include "garden/nurturing_main_panel.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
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
        // One garden screen per menu scene: built on first use, shown again afterwards.
        NurturingMainPanel* screen = screen_.Get();
        if (!screen) {
            screen = NurturingMainPanel::Create(menu->GetGameObject());
            if (!screen) return false;
            screen_ = screen;
        }
        screen->GetTransform().SetAsLastSibling();
        screen->Show();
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

private:
    Shell::IMenuFeatures& previous_;
    engine::Ref<NurturingMainPanel> screen_;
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

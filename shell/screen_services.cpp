#include "shell/screen_services.h"

#include "battle/battle.h"
#include "battle/presentation/battle_panels_holder.h"
#include "core/global.h"
#include "core/save_notifier.h"
#include "core/services.h"
#include "core/toast_service.h"
#include "engine/render/localization.h"
#include "shell/menu/main_menu.h"
#include "ui/reward_services.h"

namespace Shell {

namespace {

// The current screen: the battle's UI in a battle, else the main menu.
class PopupHost final : public UI::IPopupHost {
public:
    engine::GameObject* PopupParent() override {
        if (Battle::Battle* battle = Common::Global::Object::battle.Get()) {
            if (Battle::BattleUI* ui = battle->battleUI.Get()) return &ui->GetGameObject();
            return &battle->GetGameObject();
        }
        ::Main* menu = Common::Global::Object::main.Get();
        return menu ? &menu->GetGameObject() : nullptr;
    }
};

// A save that cannot be written is told to the player with a toast over the current screen.
class SaveFailureToast final : public Common::SaveNotifier {
public:
    void OnSaveWriteFailed() override {
        Common::Services::Get<Common::IToastService>().ShowTip(
            engine::Localization::Get("Your progress could not be saved. The game will try again."), {});
    }
};

}  // namespace

void ProvideScreenServices() {
    Common::Services::Provide<Common::SaveNotifier, SaveFailureToast>();
    Common::Services::Provide<UI::IPopupHost, PopupHost>();
}

}  // namespace Shell

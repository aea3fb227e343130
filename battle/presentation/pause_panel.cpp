/*
 * Opens the pause panel and handles its resume and quit buttons. OpenBattlePause asks the
 * IBattlePanels service first and falls back to the panel held by the battle's UI; it returns
 * false when neither can take the request.
 */
#include "battle/presentation/pause_panel.h"

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/presentation/battle_panels_holder.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/button.h"
#include "ui/util.h"

namespace Battle {

void PausePanel::BindLook() {
    Common::BindButton(resumeBtn, *this, "Popup/Resume", [this] { Resume(); });
    Common::BindButton(quitBtn, *this, "Popup/Quit", [this] { Quit(); });
}

void PausePanel::Open() {
    // A repeated request while the panel is up changes nothing.
    if (IsShown()) return;
    GetTransform().SetAsLastSibling();
    Show();
}

void PausePanel::Resume() { Hide(); }

void PausePanel::Quit() {
    Hide();
    // Without a Main scene to go back to, quitting the battle ends the application.
    if (engine::SceneManager::HasScene("Main")) Common::Util::LoadMain(true);
    else engine::Application::Quit();
}

bool OpenBattlePause() {
    if (Common::Services::Get<IBattlePanels>().ShowPausePanel()) return true;
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    BattleUI* ui = battle ? battle->battleUI.Get() : nullptr;
    PausePanel* panel = ui ? ui->pausePanel.Get() : nullptr;
    if (!panel) return false;
    panel->Open();
    return true;
}

}  // namespace Battle

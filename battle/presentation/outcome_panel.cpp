/*
 * Shows the result of a battle and wires the three buttons of its end panel. ShowWon and ShowLost
 * record the result and switch the next button, then share Open, which keeps and logs the message,
 * fills the texts and shows the panel.
 */
#include "battle/presentation/outcome_panel.h"

#include "core/global.h"
#include "ui/util.h"
#include "engine/base/log.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

namespace Battle {

void OutcomePanel::BindLook() {
    engine::ui::Bind(title, *this, "Popup/Title");
    engine::ui::Bind(detail, *this, "Popup/Detail");
    Common::BindButton(retryBtn, *this, "Popup/Retry", [] { Common::Util::LoadBattle(true); });
    Common::BindButton(nextBtn, *this, "Popup/Next", [] {
        // LoadBattle is given no level, so the global id has to be raised before the call.
        Common::Global::BattleData::levelId += 1;
        Common::Util::LoadBattle(true);
    });
    Common::BindButton(menuBtn, *this, "Popup/Menu", [] {
        // Without a Main scene to return to, this button starts the battle again.
        if (engine::SceneManager::HasScene("Main")) Common::Util::LoadMain(true);
        else Common::Util::LoadBattle(true);
    });
}

void OutcomePanel::Open(const std::string& heading, const std::string& body) {
    message_ = heading + " " + body;
    engine::Log::Info("[Battle] " + message_);
    engine::SetText(title, heading);
    engine::SetText(detail, body);
    RealShow();
}

void OutcomePanel::ShowWon(int score, int stars) {
    won_ = true;
    engine::SetActive(nextBtn, true);
    Open("Level won!", "Score " + std::to_string(score) + "  Stars " + std::to_string(stars));
}

void OutcomePanel::ShowLost(int score) {
    won_ = false;
    // Both outcomes set this button, so neither depends on what an earlier one left.
    engine::SetActive(nextBtn, false);
    Open("Out of bubbles", "Score " + std::to_string(score));
}

}  // namespace Battle

/*
 * Lets the developer panel act on the running battle. Each cheat looks up its target at the moment
 * of the call and does nothing if there is none, so no battle pointer is kept between calls.
 */
#include "shell/debug_panel.h"

#if BUBBLE_DEV

#include "battle/battle.h"
#include "battle/board_turn_hooks.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/task/task.h"
#include "ui/util.h"

namespace Common {

namespace {

class BattleCheats final : public ICheatTarget {
public:
    bool InBattle() override { return Util::IsBattle(); }
    int BattleLevelMode() override {
        ::Battle::Battle* battle = Live();
        // Without a live battle the mode comes from the base class, which reads the global one.
        return battle ? static_cast<int>(battle->levelData.mode) : ICheatTarget::BattleLevelMode();
    }
    void SetCurrentBubbles(int shots) override {
        if (::Battle::ShotCounter* hand = ::Battle::ShotCounter::Current()) hand->SetCurrentBubbles(shots);
    }
    void OpenSpecialVictory(int mode) override {
        if (::Battle::Battle* battle = Live()) battle->OpenSpecialVictory(mode);
    }
    void OpenWinPanel(int starCount, int scores) override {
        if (::Battle::Battle* battle = Live()) battle->OpenWinPanel(WinPanel::LevelWinResult{starCount, scores});
    }
    void CoinProcessUpdate(int coins) override {
        if (::Battle::TurnHud* hud = ::Battle::TurnHud::Current()) engine::Spawn(*hud, hud->CoinProcessUpdate(coins));
    }

private:
    // The stored reference counts only while Util::IsBattle holds.
    static ::Battle::Battle* Live() { return Util::IsBattle() ? Global::Object::battle.Get() : nullptr; }
};

}  // namespace

void ProvideBattleCheats() {
    // The first provider stays, so a repeated call changes nothing.
    if (!Services::IsProvided<ICheatTarget>()) Services::Provide<ICheatTarget, BattleCheats>();
}

}  // namespace Common

#endif

#pragma once
// What the launcher and the shooter call outside the battle's own objects: sounds, task
// progress, the HUD, the battle panels and the advertising service's difficulty switch.
// The HUD and panels live in layers built on top of the battle; they register here at
// start-up. An empty hook is skipped. Tests replace the hooks and reset them after.

#include <functional>

#include "battle/match_result.h"
#include "core/audio_manager.h"
#include "engine/base/math.h"
#include "features/daily_task/daily_task_manager.h"

namespace Battle {

struct LauncherServices {
    std::function<void(Common::MusicName)> playSound;
    std::function<void(const Manager::TaskEventArg&)> onTriggerTask;
    // The HUD: its aiming look, the use counter of an item (1..4), the energy bar after
    // the power bomb went, the power button's position, the item column, hiding the HUD.
    std::function<void()> onAiming;
    std::function<void()> cancelAim;
    std::function<void(int itemType)> onUseItem;
    std::function<void()> onUsePowerBubble;
    std::function<engine::Vec3()> powerButtonPosition;
    std::function<void()> showItem;
    std::function<void()> hideHud;
    // The battle panels.
    std::function<void(const WinPanel::LevelWinResult&)> openWinPanel;
    std::function<void(int mode)> openSpecialVictory;
    // The advertising service's A/B difficulty switch (0 at start).
    std::function<int()> abDifficulty;
};

// Defaults: the scene's audio manager and the daily-task manager; the rest empty.
LauncherServices& GetLauncherServices();
void ResetLauncherServices();

namespace launcher_detail {
inline void PlaySound(Common::MusicName name) {
    if (auto& f = GetLauncherServices().playSound) f(name);
}
template <class F, class... A>
void Call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}
}  // namespace launcher_detail

}  // namespace Battle

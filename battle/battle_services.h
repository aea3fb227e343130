#pragma once
// What the battle reaches outside its own objects, each through an interface of the service
// registry (core/services.h). The layers above provide them at start-up; the launcher's HUD
// is the battle scene's own, provided by the Battle while it lives. Without a provider the
// calls do nothing, and the panels answer false so the battle's plain outcome panel stands in.

#include <optional>
#include <span>

#include "battle/match_result.h"
#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "engine/base/math.h"
#include "core/daily_task_event.h"

namespace Battle {

class IPropInfo;

// Level progress reports (the tracking service).
class ILevelTracking {
public:
    virtual ~ILevelTracking() = default;
    virtual void TrackLevelStart(int levelId) {}
    virtual void TrackLevelSuccess(int levelId) {}
    virtual void TrackLevelFailed(int levelId) {}
};

// Task progress from the battle: the daily tasks and the collecting event.
class ITaskSink {
public:
    virtual ~ITaskSink() = default;
    virtual void OnTriggerTask(const Manager::TaskEventArg& arg) {}
    // The types of the bubbles a turn matched.
    virtual void TriggerBubbles(std::span<const int> bubbleTypes) {}
    // A won level credits the battle's progress.
    virtual void OnLevelVictory() {}
};

// The shell's level panels. Each answers whether it opened; false lets the battle's own
// outcome panel stand in.
class IBattlePanels {
public:
    virtual ~IBattlePanels() = default;
    virtual bool ShowContinuePanel() { return false; }
    virtual bool ShowRetryPanel() { return false; }
    virtual bool ShowPausePanel() { return false; }
    virtual bool ShowShoppingPanel(IPropInfo& prop) { return false; }
    virtual bool ShowPenguinRaceFailed() { return false; }
    virtual bool OpenWinPanel(const WinPanel::LevelWinResult& result) { return false; }
    virtual bool OpenSpecialVictory(int mode) { return false; }
};

// The launcher's view of the battle HUD: its aiming look, the use counter of an item
// (1..4), the energy bar after the power bomb went, the power button's position, the item
// column, hiding the HUD before the win panel, and the ends of a level.
class ILauncherHud {
public:
    virtual ~ILauncherHud() = default;
    virtual void OnAiming() {}
    virtual void CancelAim() {}
    virtual void OnUseItem(int itemType) {}
    virtual void OnUsePowerBubble() {}
    virtual std::optional<engine::Vec3> PowerButtonPosition() { return std::nullopt; }
    virtual void ShowItem() {}
    virtual void HideHud() {}
    virtual void OpenWinPanel(const WinPanel::LevelWinResult& result) {}
    virtual void OpenSpecialVictory(int mode) {}
};

// Plays a sound through the scene's audio manager, when there is one.
inline void PlaySound(Common::MusicName name) {
    if (Common::AudioManager* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

}  // namespace Battle

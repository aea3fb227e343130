#pragma once
// Lives: at most five, one back every 1200 s of wall time (also while the game is closed,
// made up when the keeper starts), spent on a give-up or a retry. The keeper lives for the
// whole run; its countdown is read from the stored start of the running interval each
// frame, so a stopped countdown has nothing left that could fire later.

#include <cstdint>

#include "core/singleton.h"
#include "engine/ui/ui_event.h"
#include "engine/base/date_time.h"
#include "engine/object/component.h"
#include "ui/panel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace UI::Item {

class HealthSystem final : public GameMain::Singleton<HealthSystem> {
public:
    // Lives in the save, 0..MaxHealth.
    int Health() const;
    // Clamps, stores, writes the save and broadcasts HealthChange.
    void SetHealth(int health);
    // Adds count (negative spends) and keeps the countdown going while lives are missing.
    void AddHealth(int count);
    // A give-up: one life.
    void OnLevelRetry() { AddHealth(-1); }
    // Makes up the intervals passed since the stored start; a clock set back restarts the
    // interval from now and takes nothing.
    void CatchUp();

    bool IsCountingDown() const { return isCountingDown; }
    // Whole seconds until the next life; 0 when none is coming.
    int SecondsLeft() const;
    // Raised every frame of a countdown with the whole seconds left.
    static inline engine::UiEvent<int> OnOneSecondPassEvent;

    bool isCountingDown = false;

protected:
    void Awake() override;
    void Update() override;

private:
    void ListenForGiveUps();
    engine::DateTime IntervalStart() const;
    engine::ListenerId retryToken_ = engine::kNoListener;
};

}  // namespace UI::Item

namespace UI {

// The menu's lives counter: the number or "Max", the time to the next life, and the
// button that opens the lives panel.
class HealthView final : public engine::Component {
public:
    // "mm:ss" of the seconds left; hours are not shown.
    static std::string FormatCountdown(int seconds);
    void OnHealthChange(int health);
    void OnOneSecondPass(int seconds);

    engine::Ref<engine::Text> healthText, countdown;
    engine::Ref<engine::Button> addBtn;

protected:
    void Start() override;

private:
    int shownSeconds_ = -1;
};

}  // namespace UI

namespace UI::Panel {

// Buys one life for 1000 coins or a rewarded ad.
class HealthPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/HealthPanel";

    void Init();
    void OnCoinBtnClick();
    void OnAdsBtnClick();

    engine::Ref<engine::Button> coinBtn, adsBtn, closeBtn;
    engine::Ref<engine::Text> text;

protected:
    void BindLook() override;
};

// Opens the screen's lives panel over what is shown.
void OpenHealthPanel();

}  // namespace UI::Panel

// The lives classes keep their area namespaces; the shell, whose folder holds them, names
// them too.
namespace Shell {
using HealthSystem = UI::Item::HealthSystem;
using HealthView = UI::HealthView;
using HealthPanel = UI::Panel::HealthPanel;
}  // namespace Shell

#pragma once
// The guard bubble planet's panel: the UFO with its hit points, the stars, wrenches and
// coins, the four item counters and generators, the fire button and the generator pop-up.
// One shot runs at a time: firing (from the button or the console) needs enough stars and
// no shot in flight, and the panel cannot close while a shot runs.

#include <array>

#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/planet/guard_bubble_planet_config.h"
#include "ui/panel.h"

namespace UI::Panel {

class GuardBubblePlanetPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::GuardBubblePlanetPanel;
    static constexpr const char* kLook = "UI/GuardBubblePlanetPanel";
    enum class ItemState { Locked = 0, Claim = 1, Wait = 2, Upgrade = 3 };

    void Show() override;
    void Hide() override;
    void Refresh();
    // Starts one shot when the guards allow it: true when it started. A testDamage above 0
    // replaces the attack (the console's "fire").
    bool TryFire(int testDamage = 0);
    bool CanFire() const { return canFire; }
    // The state a generator's button opens the pop-up in.
    static ItemState GeneratorState(Manager::ItemType type);
    void ShowPopupPanel(Manager::ItemType type, ItemState state);
    void ClosePopup();
    // The pop-up's action for the generator it shows (claim, repair or upgrade).
    void PopupAction();
    void PopupUpgrade();

    engine::Ref<engine::Button> closeBtn, fireBtn, tipBtn, popCloseBtn, popActionBtn, popUpgradeBtn;
    engine::Ref<engine::Text> wrenchText, coinText, ufoHpText, starText, popTitle, popText, popUpgradeText;
    engine::Ref<engine::GameObject> tipPanel, bullet, ufo, popup_, hpFill;
    engine::Ref<engine::Text> bulletText;

protected:
    void BindLook() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Task<> Fire(int testDamage);
    void RegisterCommands();
    void RefreshGenerator(int index);
    bool canFire = true;
    bool commands_ = false;
    Manager::ItemType popType_ = Manager::ItemType::None;
    float refreshTimer_ = 0.f;
};

}  // namespace UI::Panel

#pragma once
// The generator pop-up over the guard planet panel: repairs a broken generator, upgrades a
// working one, and claims what it made, with a live count-down while it works. One
// count-down runs at a time: a newer one (or closing) cancels the one before.

#include <optional>
#include <string>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/cancellation.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/planet/gen_item_view.h"

namespace UI::Panel {

class GuardBubblePlanetPanel;

class GuardPopPanel final : public engine::Component {
public:
    using ItemState = GenItemView::ItemState;

    engine::Ref<GuardBubblePlanetPanel> panel;
    std::string rocketSprite = "icon_rocket";
    std::string lightningSprite = "icon_lightning";
    std::string laserSprite = "icon_laser";
    std::string universalColorSprite = "icon_brush";
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> fixFrame;
    engine::Ref<engine::ui::Image> fixItemIcon;
    engine::Ref<engine::Button> fixBtn;
    engine::Ref<engine::GameObject> upgradeFrame;
    engine::Ref<engine::ui::Image> upgradeOldItemIcon, upgradeNewItemIcon;
    engine::Ref<engine::Text> upgradeNewText, upgradeOldText;
    engine::Ref<engine::Button> upgradeBtn;
    engine::Ref<engine::Text> upgradeText;
    engine::Ref<engine::GameObject> claimFrame;
    engine::Ref<engine::Button> claimBtn;
    engine::Ref<engine::ui::Image> claimItemIcon, claimItemIcon2;
    engine::Ref<engine::Text> claimTipOrGetText, AllAttackText;
    // The cancellation of the running count-down; empty when none runs.
    std::optional<engine::CancellationTokenSource> claimCts;

    void Bind(GuardBubblePlanetPanel& owner);
    void ShowPopupPanel(Manager::ItemType itemType, ItemState itemState);
    // As a press of the close button.
    void ClosePanel();
    engine::Task<> WaitForClaim(Manager::ItemType itemType, engine::CancellationToken token);

    // The three actions of the frames (their buttons' clicks).
    void Claim(Manager::ItemType itemType);
    void Repair(Manager::ItemType itemType);
    void Upgrade(Manager::ItemType itemType);

    Manager::ItemType ShownType() const { return shownType_; }
    bool CountdownRunning() const { return !countdown_.IsDone(); }

private:
    const std::string& SpriteOf(Manager::ItemType type) const;
    void CancelCountdown();
    Manager::ItemType shownType_ = Manager::ItemType::None;
    engine::Task<> countdown_;
};

}  // namespace UI::Panel

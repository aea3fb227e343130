#pragma once
// Pre-level boosters: a slot of the play and retry panels (select, deselect, buy more), the
// start rule that turns the selected slots and the win streak into battle flags, and the
// shopping panel that sells boosters and battle items for coins or a rewarded ad.

#include <string>
#include <utility>
#include <vector>

#include "battle/presentation/item_button.h"
#include "core/config_tables.h"
#include "core/unlock_prop_table.h"
#include "engine/object/component.h"
#include "ui/panel.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Shell {

// The save counter of a booster; null for None.
int* AssistCounter(AssistType type);
// Whether the win streak gives the booster free: laser from 1, rocket from 3, add-ball at 4.
bool IsFreeByStreak(AssistType type, int streak);

// How a start turns the selected boosters into flags.
enum class StartKind {
    Plain,   // levels 1..4: every selected booster is charged
    Start,   // levels 5 and up: the streak adds extra bubbles and its boosters are free
    AdStart  // after an ad: no boosters, extra bubbles
};
// Sets the booster flags of the coming battle for the selected boosters (in slot order) and
// takes them from the save (never below 0), writing it after each.
void ApplyBoosters(const std::vector<AssistType>& selected, StartKind kind, int streak);

class BoosterItem final : public Common::View, public Battle::IPropInfo {
public:
    // The table's booster row of that type (the first), or null.
    static const Config::UnlockPropData* RowOf(AssistType type);

    void Show(int levelId);
    void Unlock();
    void Get();
    void UnGet();
    bool IsCanUse() const;
    bool IsLocked() const { return isLock; }
    AssistType Assist() const { return assistType; }

    void UnLock() override;
    std::string GetIcon() const override;
    std::pair<std::string, std::string> GetPropTypeString() const override;
    void AddCount(int count) override;

    AssistType assistType = AssistType::None;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::GameObject> countbackImage, getImage1, getImage2, lockedFace, unlockedFace;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Button> addBtn, unGetBtn, faceBtn, lockBtn;
    bool isLock = true;
    bool isGet = false;
    int levelId = 0;
    int count = 0;

private:
    void ShowCount();

protected:
    // Binds its parts below its own object.
    void BindLook() override;
};

class ShoppingPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/ShoppingPanel";
    static constexpr int fiveGoldPrice = 1500;
    static constexpr int threeGoldPrice = 1200;

    // Binds the panel to a slot or an item button (a component) and opens it.
    void Init(Battle::IPropInfo& prop);
    // Buys count for price; false (and "Bankrupt") when the coins do not reach.
    bool UpdateCount(int price, int count);
    // Refreshes the bound prop and closes.
    void RetuenPlayMain();

    engine::Ref<engine::ui::Image> showImage;
    engine::Ref<engine::Button> fiveGoldBtn, threeGoldBtn, freeBtn, closeBtn;
    engine::Ref<engine::Text> fiveGoldPriceText, threeGoldPriceText, coinText;
    std::vector<std::string> btnSprite{"button_green", "button_gray"};
    std::pair<std::string, std::string> itemType;

protected:
    void BindLook() override;

private:
    // The bound prop while it lives, else null.
    Battle::IPropInfo* Prop() const;
    void Offer(engine::Button* button, int price, int count);
    // The prop is a component (a booster slot or a battle item), held by handle.
    engine::Ref<engine::Component> propOwner_;
};

}  // namespace Shell

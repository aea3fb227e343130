#pragma once
// The garden's inventory: seeds and fertiliser from the save's bag in two tabs. Opened from
// the bag button it only shows the stock; opened from an empty pot it plants the seed the
// player confirms.

#include <vector>

#include "core/save.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI::NurturingSystem {

class FlowerPot;
class NurturingMainPanel;

class BagItem final : public Common::View {
public:
    static constexpr const char* kLook = "UI/BagItem";

    engine::Ref<engine::Button> bagBtn;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> numberText;
    Common::BagItemData data;

    void Init(engine::Ref<FlowerPot> flowerPot, const Common::BagItemData& bagItemData, bool isPlanting);
    // Confirmed: takes one seed of exactly this stack and plants it in the pot.
    void ShowSecondaryConfirmation(engine::Ref<FlowerPot> flowerPot, const Common::BagItemData& bagItemData);

protected:
    void BindLook() override;
};

class BagPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::BagPanel;
    static constexpr const char* kLook = "UI/BagPanel";

    std::vector<engine::Ref<BagItem>> seedBagItems;
    std::vector<engine::Ref<BagItem>> itemBagItems;
    engine::Ref<engine::Button> itemBtn;
    engine::Ref<engine::Button> seedBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> seedContainer;
    engine::Ref<engine::GameObject> itemContainer;
    std::string selectedSprite = "button_yellow";
    std::string unselectSprite = "button_gray";
    engine::Ref<NurturingMainPanel> screen;

    // Init, then shows the panel.
    void Open(engine::Ref<FlowerPot> flowerPot, bool isPlanting);
    // Rebuilds the cells from the save.
    void Init(engine::Ref<FlowerPot> flowerPot, bool isPlanting);
    void SelectedBtn(engine::Button& selected, engine::Button& unselected);

protected:
    void BindLook() override;
};

}  // namespace UI::NurturingSystem

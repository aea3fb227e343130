#pragma once
// The seed shop: two random-seed cells with a per-opening limit and one cell per product
// whose flower is in the collection, with a daily limit. Coins buy while they reach and the
// day's purchases last; otherwise a rewarded ad does. Every purchase ends in the reward
// pop-up, whose claim puts the seed into the bag.

#include <cstdint>
#include <vector>

#include "core/nurturing_config_table.h"
#include "engine/base/math.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI::NurturingSystem {

class GardenShopPanel;

class ShopItem final : public Common::View {
public:
    static constexpr const char* kLook = "UI/ShopItem";

    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> purchaseTimesText;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Button> container;  // the buy button
    engine::Ref<engine::GameObject> coinFace;
    engine::Ref<engine::GameObject> adsFace;
    int purchaseTimes = 0;
    int price = 0;
    int id = 0;  // product id; 0 for the random cells
    int flowerId = 0;
    engine::Ref<GardenShopPanel> shop;

    void Init(const Config::GardenProductData& product, bool isRandom);
    void SetGray();
    void Recover();
    void SetNoSell();
    bool ShowsAdFace() const;

private:
    void Buy();
    void SetAdFace(bool ad);
    void OpenReward();

    std::vector<engine::Ref<engine::Graphic>> graphics_;
    std::vector<engine::Color> originalColors_;

protected:
    void BindLook() override;
};

class GardenShopPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/GardenShopPanel";

    engine::Ref<engine::GameObject> specialSoldContent;
    engine::Ref<engine::GameObject> coin;
    engine::Ref<engine::Text> coinText;
    std::vector<engine::Ref<ShopItem>> shopItems;
    engine::Ref<ShopItem> shopItemRandomOrdinary;
    engine::Ref<ShopItem> shopItemRandomRare;
    engine::Ref<engine::CanvasGroup> tip;

    // Init, then the base Show.
    void Show() override;
    void Init();
    void UpdateCoinText(int coins);
    void ShowTip();

    // One purchase at a time: false while a coin purchase is on its way to its pop-up's
    // claim, or when another buy tap came in this frame. True marks the tap's purchase.
    bool BeginPurchase(bool untilClaimed);
    // The purchase's pop-up was claimed or closed.
    void EndPurchase() { purchaseOpen_ = false; }
    bool PurchaseOpen() const { return purchaseOpen_; }

protected:
    void BindLook() override;

private:
    engine::Tween tipTween_;
    bool purchaseOpen_ = false;
    int64_t lastBuyFrame_ = -1;
};

}  // namespace UI::NurturingSystem

/*
 * Sells seeds for coins or a watched ad and hands them over through the reward pop-up. Opening the
 * panel rebuilds the product cells from the config table and the collection, while the two random
 * cells are kept and set up again. A click asks the panel for leave, pays, and then opens the
 * reward, whose callback releases the panel for the next purchase. Cells and callbacks hold
 * references that are checked at use, because a cell can be destroyed while an ad or animation is
 * running.
 */
#include "garden/garden_shop_panel.h"

#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/render/localization.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "garden/garden_art.h"
#include "garden/garden_rules.h"
#include "garden/nurturing_main_panel.h"
#include "platform/analytics.h"
#include "ui/ami.h"
#include "ui/reward_panel.h"

namespace UI::NurturingSystem {

namespace {

const engine::Color kGray{0.5f, 0.5f, 0.5f, 1.f};
Common::Save& SaveData() { return Common::Global::Config::save; }
const Config::NurturingConfigTable& Table() { return Common::Global::Config::nurturingConfigTable; }
void PlayGold() {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::GetGold);
}

// The fixed random-seed products, rebuilt at every opening.
const Config::GardenProductData kRandomOrdinary{0, kRandomOrdinarySeed, 5, 100};
const Config::GardenProductData kRandomRare{0, kRandomRareSeed, 1, 1000};

}  // namespace

void ShopItem::BindLook() {
    using engine::ui::Bind;
    Bind(icon, *this, "Icon");
    Bind(nameText, *this, "Name");
    Bind(purchaseTimesText, *this, "Times");
    Bind(container, *this, "Buy");
    Bind(priceText, *this, "Buy/Price");
    Bind(coinFace, *this, "Buy/Coin");
    Bind(adsFace, *this, "Buy/Ads");
}

void ShopItem::Init(const Config::GardenProductData& product, bool isRandom) {
    // Colours are captured before any greying, since Recover returns to exactly these. The two
    // lists are filled together and share an index.
    graphics_.clear();
    originalColors_.clear();
    for (engine::Graphic* g : GetGameObject().GetComponentsInChildren<engine::Graphic>(true)) {
        graphics_.emplace_back(g);
        originalColors_.push_back(g->GetColor());
    }
    price = product.price;
    flowerId = product.flowerId;
    // A random cell starts with its full allowance at each opening; another product takes its
    // remaining purchases from the save.
    purchaseTimes = isRandom ? product.purchaseTimes : SaveData().GetProductBuyTimes(product.id);
    engine::SetText(priceText, std::to_string(price));
    engine::SetText(purchaseTimesText, "(" + std::to_string(purchaseTimes) + ")");
    id = product.id;
    const int coins = SaveData().coin;
    if (isRandom) {
        // Random cells switch to the ad face when coins or purchases run out. The others start
        // with the price face and turn grey when coins are short: at price 100, 99 coins give grey
        // and 100 the normal colours.
        SetAdFace(coins < price || purchaseTimes <= 0);
    } else {
        const Config::FlowerData* row = Table().GetFlowerDataById(product.flowerId);
        engine::SetText(nameText, row ? engine::Localization::Get(row->name) : std::string());
        if (auto* i = icon.Get()) i->SetSprite(FlowerSprite(product.flowerId));
        SetAdFace(false);
        if (coins < price) {
            SetGray();
        } else {
            Recover();
        }
    }
    Common::RewireButton(container, *this, [this] { Buy(); });
}

void ShopItem::Buy() {
    Common::Save& save = SaveData();
    // A quick second tap (or a tap on another cell) while a purchase runs is no new purchase.
    GardenShopPanel* shopPanel = shop.Get();
    // Decided before anything is paid, and must agree with the branches below. At price 100, 250
    // coins with 1 purchase left pays coins; 80 coins, or no purchases left, leads to an ad.
    const bool paysWithCoins = save.coin >= price && purchaseTimes > 0;
    if (shopPanel && !shopPanel->BeginPurchase(paysWithCoins)) return;
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    // The callbacks may run after the panel has rebuilt its cells, so they hold a reference and
    // test it instead of capturing this.
    engine::Ref<ShopItem> self(this);
    // Tested first and left early: an ad watched for lack of coins takes no coins and uses up no
    // purchase.
    if (save.coin < price) {
        ads.ShowRewardAds(Common::AdRewardType::GetItem, [self] {
            PlayGold();
            SaveData().WriteData();
            if (ShopItem* item = self.Get()) item->OpenReward();
        });
        return;
    }
    if (purchaseTimes <= 0) {
        SetAdFace(true);
        ads.ShowRewardAds(Common::AdRewardType::GetItem, [self] {
            PlayGold();
            if (ShopItem* item = self.Get()) item->OpenReward();
        });
    } else {
        // Coins leave the save at once, while the label on screen is brought up to date in done,
        // after the animation.
        save.coin -= price;
        PlayGold();
        GardenShopPanel* panel = shop.Get();
        const int code = 1000 + flowerId;
        // Handed to the coin animation, or called directly when a part the animation needs is
        // missing, so the reward opens either way.
        auto done = [self, code] {
            ShopItem* item = self.Get();
            if (!item) return;
            if (GardenShopPanel* p = item->shop.Get()) {
                if (auto* c = p->coin.Get()) {
                    c->SetActive(true);
                    for (auto* child : c->GetComponentsInChildren<engine::Transform>(true)) child->GetGameObject().SetActive(true);
                }
                p->UpdateCoinText(SaveData().coin);
            }
            item->OpenReward();
            platform::Analytics::LogEvent("Get_Seed_" + std::to_string(code) + "_1_Shop");
        };
        Common::Ami* ami = Common::Global::Object::ami.Get();
        engine::GameObject* start = panel ? panel->coin.Get() : nullptr;
        engine::Text* label = panel ? panel->coinText.Get() : nullptr;
        engine::Text* target = priceText.Get();
        if (ami && start && label && target) {
            ami->ButtonCoinAmi(*start, target->GetGameObject(), *label, price, done);
        } else {
            done();
        }
    }
    purchaseTimes -= 1;
    engine::SetText(purchaseTimesText, "");
    for (Common::ShopInfo& info : save.todayShopInfoList)
        if (info.id == id) info.purchasesTimes = purchaseTimes;
    // One write stores the reduced coins and count together.
    save.WriteData();
    // Judged on the new values: 250 coins, price 100 and 2 purchases left become 150 and 1, which
    // keeps the price face. The next purchase leaves 50 and 0, which shows the ad face.
    SetAdFace(save.coin < price || purchaseTimes <= 0);
}

// Ad and coin purchases both end here. The callback holds the panel and not the cell, because the
// lock must be released even if the cell is gone by then.
void ShopItem::OpenReward() {
    Config::RewardData data;
    // The slot takes the flower's id shifted by 1000, so flower 3 is handed over as 1003, the same
    // code the coin purchase logs.
    data.SetSlot(1, 1000 + flowerId, 1);
    engine::Ref<GardenShopPanel> panel = shop;
    Config::RewardParam param(Common::RewardType::Garden, data, false,
                              engine::Localization::Get("Welcome to the garden, ") + "\n" +
                                  engine::Localization::Get("please accept your reward"),
                              false, true, [panel] {
                                  if (GardenShopPanel* p = panel.Get()) p->EndPurchase();
                              });
    NurturingMainPanel::ShowRewardPopup(param);
    // Without a pop-up nothing would ever end the purchase.
    if (!UI::Panel::RewardPanel::Live())
        if (GardenShopPanel* p = panel.Get()) p->EndPurchase();
}

// Changes the look alone; Buy works out from coins and purchases how to charge, whatever face is
// showing.
void ShopItem::SetAdFace(bool ad) {
    engine::SetActive(coinFace, !ad);
    engine::SetActive(adsFace, ad);
    engine::SetActive(priceText, !ad);
}

// Reads the face's own switch, so the answer doesn't depend on whether the panel around it is
// visible. An unbound face counts as not showing.
bool ShopItem::ShowsAdFace() const {
    const engine::GameObject* o = adsFace.Get();
    return o && o->IsActiveSelf();
}

// Works on the graphics gathered by Init, so before Init it changes nothing.
void ShopItem::SetGray() {
    for (auto& g : graphics_)
        if (auto* graphic = g.Get()) graphic->SetColor(kGray);
}

void ShopItem::Recover() {
    for (size_t i = 0; i < graphics_.size(); ++i)
        if (auto* graphic = graphics_[i].Get()) graphic->SetColor(originalColors_[i]);
}

// Must follow Init, which would wire the button back to Buy and record the grey as the colours to
// restore. The button stays clickable so that a tap can explain itself with the tip.
void ShopItem::SetNoSell() {
    Common::RewireButton(container, *this, [this] {
        if (GardenShopPanel* p = shop.Get()) p->ShowTip();
    });
    SetGray();
}

void GardenShopPanel::BindLook() {
    using engine::ui::Bind;
    Bind(specialSoldContent, *this, "Popup/Scroll/Viewport/Content");
    Bind(coin, *this, "Popup/CoinBar/Coin");
    Bind(coinText, *this, "Popup/CoinBar/Text");
    Bind(tip, *this, "Popup/Tip");
    engine::Ref<engine::Button> close;
    Common::BindButton(close, *this, "Popup/Close", [this] { Hide(); });
    for (auto [path, slot] : {std::pair{"Popup/RandomOrdinary", &shopItemRandomOrdinary},
                              std::pair{"Popup/RandomRare", &shopItemRandomRare}}) {
        engine::Ref<engine::GameObject> node;
        // A layout without this node leaves the slot empty; later uses check for that and go on
        // with the other cell.
        if (!Bind(node, *this, path)) continue;
        ShopItem* cell = Common::CreateView<ShopItem>(node.Get());
        if (!cell) continue;
        // The cell reaches the purchase lock, the coin label and the tip through this reference.
        // Without it a purchase would run unlocked.
        cell->shop = this;
        *slot = cell;
    }
    // The random cells keep their own names and icons.
    if (ShopItem* c = shopItemRandomOrdinary.Get()) {
        engine::SetText(c->nameText, engine::Localization::Get("Mystery Seed"));
        if (auto* i = c->icon.Get()) i->SetSprite(FlowerSprite(kRandomOrdinarySeed));
    }
    if (ShopItem* c = shopItemRandomRare.Get()) {
        engine::SetText(c->nameText, engine::Localization::Get("Rare Mystery Seed"));
        if (auto* i = c->icon.Get()) i->SetSprite(FlowerSprite(kRandomRareSeed));
    }
    if (auto* t = tip.Get()) t->SetAlpha(0.f);
}

void GardenShopPanel::Show() {
    // Filling comes before showing, so the player doesn't see the cells and coins of the previous
    // opening.
    Init();
    Common::Panel::Show();
}

// A coin purchase holds the lock until EndPurchase. An ad purchase doesn't, so an ad that never
// calls back can't block the shop; for it, just a second click in the same frame is refused.
bool GardenShopPanel::BeginPurchase(bool untilClaimed) {
    const int64_t frame = engine::Time::FrameCount();
    if (purchaseOpen_ || lastBuyFrame_ == frame) return false;
    lastBuyFrame_ = frame;
    purchaseOpen_ = untilClaimed;
    return true;
}

void GardenShopPanel::Init() {
    // A new opening starts with no purchase on its way.
    purchaseOpen_ = false;
    UpdateCoinText(SaveData().coin);
    // Old cells are destroyed before the list is cleared, as reopening would otherwise add a
    // second set beside them.
    for (auto& cell : shopItems)
        if (ShopItem* c = cell.Get()) engine::Destroy(c->GetGameObject());
    shopItems.clear();
    if (ShopItem* c = shopItemRandomOrdinary.Get()) c->Init(kRandomOrdinary, true);
    if (ShopItem* c = shopItemRandomRare.Get()) c->Init(kRandomRare, true);
    const Common::Save& save = SaveData();
    for (const Config::GardenProductData& product : Table().gardenProductDataList) {
        for (const Common::GardenGuideInfo& info : save.gardenGuideList) {
            // A product needs a collection record for its flower to get a cell at all. A record
            // with count 0 gives a grey cell that shows the tip; a count of 1 or more gives one
            // that sells.
            if (info.id != product.flowerId || !specialSoldContent.Get()) continue;
            ShopItem* cell = Common::CreateView<ShopItem>(specialSoldContent.Get());
            if (!cell) continue;
            cell->shop = this;
            cell->Init(product, false);
            if (!IsFlowerHarvested(save, product.flowerId)) cell->SetNoSell();
            shopItems.emplace_back(cell);
        }
    }
}

void GardenShopPanel::UpdateCoinText(int coins) {
    engine::SetText(coinText, std::to_string(coins));
}

void GardenShopPanel::ShowTip() {
    engine::CanvasGroup* group = tip.Get();
    if (!group) return;
    // A tip still fading from an earlier tap is stopped first, or its fade would go on lowering
    // the alpha set here.
    tipTween_.Kill();
    group->SetAlpha(1.f);
    // Fading from 1 to 1 is the holding time: the tip stays full for 2 seconds, then disappears
    // over half a second.
    tipTween_ = engine::Sequence::Create()
                    .Append(engine::TweenFade(*group, 1.f, 2.f))
                    .Append(engine::TweenFade(*group, 0.f, 0.5f));
    tipTween_.SetLink(*this);
}

}  // namespace UI::NurturingSystem

/*
 * Runs the battle HUD's controls, from binding their nodes to charging the power bomb, arming
 * items and moving groups off screen. BindLook fills the references and notes the rest positions,
 * Init then wires the buttons and clears the charge, and Start hooks up the bubble count and lines
 * the power button up with the shooter. Bubbles from finished turns and power presses both feed
 * SetPercent, which hands over to ChargingCompleted at a full charge. From then until
 * OnUsePowerBubble, canTriggerPower is false, and turn charging, the power button and its ad all
 * follow that flag. Null checks around the nodes let the HUD run with parts of the look absent.
 */
#include "battle/presentation/hud.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_services.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/item_button.h"
#include "battle/presentation/pause_panel.h"
#include "battle/presentation/ui_space.h"
#include "battle/shooter.h"
#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "core/unlock_prop_table.h"
#include "engine/base/log.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "ui/panel.h"

namespace Battle {

namespace {
void Play(Common::MusicName name) {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}
void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
    if (engine::Button* button = b.Get()) button->SetInteractable(on);
}
Animation* BattleMask() {
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    // Null without a battle, so OpenMask and HideMask then do nothing.
    return battle ? battle->animation.Get() : nullptr;
}
// Just below the bottom edge, and just past the left edge, whatever the pivot.
// Below the screen's edge, also while the HUD's bottom stands raised over a banner.
float HiddenItemsY(const engine::RectTransform& rt) {
    const engine::RectTransform* parent = rt.ParentRect();
    const float raised = parent ? std::max(0.f, parent->OffsetMin().y) : 0.f;
    return -rt.Size().y * (1.f - rt.Pivot().y) - raised;
}
// The same rule sideways, for the right edge: width 120 gives -120 with pivot 0 and -60 with pivot
// 0.5.
float HiddenLeftX(const engine::RectTransform& rt) { return -rt.Size().x * (1.f - rt.Pivot().x); }
void Pulse(const engine::Ref<engine::Button>& b) {
    if (engine::Button* button = b.Get()) {
        engine::Transform& t = button->GetTransform();
        // Starts at 0.9 so that the endless yoyo swings between 0.9 and 1, taking 1.5 seconds each
        // way.
        t.SetLocalScale({0.9f, 0.9f, 1.f});
        engine::TweenScale(t, 1.f, 1.5f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::InOutSine);
    }
}
}  // namespace

void PlayMain::OpenMask() {
    if (Animation* m = BattleMask()) m->OpenMask();
}
void PlayMain::HideMask() {
    if (Animation* m = BattleMask()) m->HideMask();
}

void PlayMain::BindLook() {
    using engine::ui::Bind;
    engine::GameObject& go = GetGameObject();
    engine::Ref<engine::GameObject> top;
    if (Bind(top, go, "PlayMainTop")) {
        auto& bar = top->AddComponent<PlayMainTop>();
        // The bar binds its own nodes first, because pauseBtn below is copied from the reference
        // this call fills.
        bar.BindLook();
        MainTop = &bar;
        pauseBtn = bar.PauseButton;
    }
    // The rest position has to be read before HideItems or NewbieGuide moves the row, since
    // ShowItems returns to exactly this value.
    if (Bind(itemContainer, go, "Items")) itemsRestPos = itemContainer->AnchoredPosition();
    const struct {
        const char* path;
        ItemType type;
        BubbleType bubble;
        engine::Ref<Item>* slot;
    } items[] = {
        {"Items/ItemRocket", ItemType::Rocket, BubbleType::RocketProp, &itemRocket},
        {"Items/ItemLightning", ItemType::Lightning, BubbleType::LightningProp, &itemLighting},
        {"Items/ItemLaser", ItemType::Laser, BubbleType::LaserProp, &itemLaser},
        {"Items/ItemUniversalColor", ItemType::UniversalColor, BubbleType::UniversalColorProp, &itemUniversalColor},
    };
    // A button absent from the look leaves its slot empty, and Init and OnUseItem skip empty
    // slots. The types must be set before the button can be clicked, because the click passes both
    // of them to the shooter.
    for (const auto& entry : items) {
        engine::Ref<engine::GameObject> node;
        if (!Bind(node, go, entry.path)) continue;
        auto& item = Common::AttachView<Item>(*node);
        item.itemType = entry.type;
        item.bubbleType = entry.bubble;
        *entry.slot = &item;
    }
    if (Bind(left, go, "Left")) leftRestPos = left->AnchoredPosition();
    Bind(powerBubbleAdsBtn, go, "Left/PowerAd");
    Bind(addBubbleAdsBtn, go, "Left/AddBubblesAd");
    Bind(center, go, "Center");
    // _WaterDeep runs against the charge: SetPercent drives it to 1 - percent, so 1 is an empty
    // ball.
    if (Bind(processBar, go, "Center/Energy")) processBar->SetMaterialFloat("_WaterDeep", 1.f);
    Bind(powerCollectionPercent, go, "Center/Energy/Percent");
    Bind(powerBtn, go, "Center/Power");
    Bind(finger, go, "Center/Finger");
    Bind(fx, go, "Center/Fx");
    Bind(powerClickFx, go, "Center/PowerClickFx");
    Bind(cancelBtn, go, "Cancel");
    // The power bomb's banner lies beside the HUD, so it stays while the HUD hides.
    if (engine::GameObject* ui = go.Parent()) {
        Bind(bombBg, *ui, "BombBg");
        Bind(bombIcon, *ui, "BombIcon");
        Bind(bombText, *ui, "BombText");
    }
}

void PlayMain::Init() {
    const int levelId = Common::Global::BattleData::levelId;
    // Yields whether the type is locked at this level and the level that unlocks it. The bomb
    // below uses only the second value and does its own comparison.
    auto lock = [&](ItemType type) {
        const Shell::ItemLock l =
            Shell::UnlockPropTable::Current().SelectItemLockByLevelId(levelId, static_cast<int>(type));
        return std::pair{l.isLocked, l.unlockLevel};
    };
    const auto& save = Common::Global::Config::save;
    const std::pair<engine::Ref<Item>, std::pair<ItemType, int>> items[] = {
        {itemRocket, {ItemType::Rocket, save.rocketItemCount}},
        {itemLighting, {ItemType::Lightning, save.lightningCount}},
        {itemLaser, {ItemType::Laser, save.laserCount}},
        {itemUniversalColor, {ItemType::UniversalColor, save.universalColorCount}},
    };
    for (const auto& [item, info] : items) {
        if (Item* it = item.Get()) {
            auto [isLocked, unlockLevel] = lock(info.first);
            it->Init(info.second, isLocked, unlockLevel);
        }
    }
    const auto& table = Common::Global::Config::levelConfigTable;
    const GameMode mode = table && table->level ? table->level->mode : GameMode::Normal;
    const int bombLevel = lock(ItemType::Bomb).second;
    // The bomb is held back only below its unlock level, without a free bomb and in modes up to
    // SaveTheMars, so the order of the GameMode values matters here. If the bomb opens at level
    // 12, level 11 hides both buttons and level 12 keeps them.
    if (levelId < bombLevel && !Common::Global::BattleData::freeBomb && mode <= GameMode::SaveTheMars) {
        engine::SetActive(powerBtn, false);
        engine::SetActive(powerBubbleAdsBtn, false);
        // Hiding the buttons is not enough: this flag also stops OnTurnEnd from charging and
        // ShowItems from bringing the power button back.
        canTriggerPower = false;
    } else {
        canTriggerPower = true;
    }
    if (engine::Button* b = powerBtn.Get()) {
        Common::RewireButton(b, *this, [this] {
            // The daily task counts presses, so it is reported before the charge is added and
            // whether or not this press fills the ball.
            Common::Services::Get<ITaskSink>().OnTriggerTask(Manager::TaskEventArg{Manager::DailyTaskType::ActiveEnergy, 1});
            Charging();
        });
    }
    if (engine::Button* b = pauseBtn.Get()) {
        Common::RewireButton(b, *this, [] { OpenBattlePause(); });
    }
    if (engine::Button* b = cancelBtn.Get()) {
        Common::RewireButton(b, *this, [this] {
            // Disarms the shooter before the item row slides back and the cancel button goes away.
            if (Shooter* s = Shooter::Current()) s->CancelUseItem(false);
            ShowItems();
        });
    }
    Common::RewireButton(powerBubbleAdsBtn, *this, [this] { OnPowerAd(); });
    Common::RewireButton(addBubbleAdsBtn, *this, [this] { OnAddBubblesAd(); });
    if (PlayMainTop* top = MainTop.Get()) {
        // The top bar gets its link to this HUD before its own Init runs.
        top->playMain = this;
        top->Init();
    }
    Pulse(powerBubbleAdsBtn);
    Pulse(addBubbleAdsBtn);
    // Clears the number, the text and the material level; the image's fill amount is separate and
    // is cleared on the next line.
    SetPercent(0.f);
    if (engine::ui::Image* bar = processBar.Get()) bar->SetFillAmount(0.f);
    if (engine::GameObject* f = finger.Get()) {
        f->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        engine::TweenScale(f->GetTransform(), 0.8f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    std::fill(std::begin(recordItemsUsedCount), std::end(recordItemsUsedCount), 0);
}

void PlayMain::Start() {
    bubblesToken_ = Common::EventCenter::AddEventListener<int>(Common::EventType::PlayerBubblesChange, *this,
                                                               [this](const int& n) { UpdateAddBubblesState(n); });
    if (engine::Button* b = powerBtn.Get()) {
        if (Shooter* s = Shooter::Current()) {
            // Laid out first: the HUD's bottom may have just risen over a banner.
            engine::Canvas::UpdateAllLayouts();
            engine::Transform& t = b->GetTransform();
            // The shooter lives in world space and the button in the canvas, so its position is
            // converted first. Only the height is taken over; x and z stay as the layout placed
            // them. Without a shooter the button keeps its laid-out height.
            const engine::Vec3 level = UiSpace::WorldToUi(s->GetTransform().Position(), b->GetGameObject());
            const engine::Vec3 p = t.Position();
            t.SetPosition({p.x, level.y, p.z});
        }
    }
}

void PlayMain::OnDestroy() {
    Common::EventCenter::RemoveListener(Common::EventType::PlayerBubblesChange, bubblesToken_);
}

// Sets the charge as a fraction and refreshes the ball and its text. A value of 1 or more does not
// stay: it starts the bomb, and the charge ends up at 0. canTriggerPower is not checked here,
// which lets ChargingCompleted and OnUsePowerBubble reset the charge whatever the flag says.
void PlayMain::SetPercent(float value) {
    percent = value;
    if (percent >= 1.f) {
        percent = 1.f;
        ChargingCompleted(true);
        return;  // ChargingCompleted has set the charge back to 0 through here
    }
    // The finger and the glow are only switched on here. A later, lower value does not switch them
    // off; OnUsePowerBubble does that for both.
    if (percent >= kHintFrom) {
        engine::SetActive(finger, true);
        engine::SetActive(fx, true);
    }
    if (engine::ui::Image* bar = processBar.Get()) {
        // A charge of 0.25 eases the level to 0.75 and shows "25%". The cast cuts off fractions,
        // so the text never rounds up to a percent not yet reached.
        engine::TweenMaterialFloat(*bar, "_WaterDeep", 1.f - percent, 0.5f).SetEase(engine::Ease::OutExpo);
    }
    engine::SetText(powerCollectionPercent, std::to_string(static_cast<int>(percent * 100.f)) + "%");
}

void PlayMain::OnTurnEnd(int bubbleCount) {
    // Each bubble adds 0.01, so 30 bubbles add 30% and 100 fill an empty ball. While a bomb is
    // pending or still locked, the bubbles are not counted.
    if (canTriggerPower) SetPercent(percent + kChargePerBubble * static_cast<float>(bubbleCount));
}

// Trades the player's bubbles for charge through BubbleToPower and adds 0.16, so an empty ball
// needs seven presses: six reach only 0.96. With the click effect bound, the trade waits for its
// 0.2 second spin; without it, everything happens at once.
void PlayMain::Charging() {
    Play(Common::MusicName::EnergyBallCharge);
    Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
    engine::GameObject* flash = powerClickFx.Get();
    OpenMask();
    if (!flash) {
        HideMask();
        if (PlayerBubbles* pb = PlayerBubbles::Current()) pb->BubbleToPower();
        SetPercent(percent + kChargePerPress);
        return;
    }
    flash->SetActive(true);
    engine::Transform& t = flash->GetTransform();
    t.SetLocalScale({1.f, 1.f, 1.f});
    auto seq = engine::Sequence::Create();
    seq.Append(engine::TweenScale(t, 0.f, 0.2f));
    seq.Join(engine::TweenLocalRotate(t, {0.f, 0.f, 720.f}, 0.2f, engine::RotateMode::FastBeyond360));
    seq.AppendCallback([this] {
        // The mask must go before SetPercent. If this press fills the ball, ChargingCompleted
        // opens the mask again for its own animation, and hiding it afterwards would close that
        // one.
        HideMask();
        if (PlayerBubbles* pb = PlayerBubbles::Current()) pb->BubbleToPower();
        SetPercent(percent + kChargePerPress);
    });
    // The callback captures this, so the sequence is tied to the component's life.
    seq.SetLink(*this);
}

// Starts two timelines, the banner and a 0.3 second delay that delivers the bomb, then resets the
// charge at once without waiting for either. It is reached from SetPercent at a full charge and
// straight from the power ad at any charge. Passing false leaves out the banner's animation and
// pause, so its nodes are shown and hidden back to back.
void PlayMain::ChargingCompleted(bool isShowBombIcon) {
    Play(Common::MusicName::EnergyBallGet);
    OpenMask();
    auto banner = engine::Sequence::Create();
    banner.AppendCallback([this] {
        engine::SetActive(bombBg, true);
        engine::SetActive(bombIcon, true);
        engine::SetActive(bombText, true);
    });
    if (isShowBombIcon) {
        if (engine::GameObject* icon = bombIcon.Get()) {
            // The start scales and the text's offset are set now, before the first callback shows
            // the nodes, so they do not flash at full size.
            icon->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
            banner.Append(engine::TweenScale(icon->GetTransform(), 1.f, 0.3f).SetEase(engine::Ease::OutCirc));
        }
        if (engine::GameObject* bg = bombBg.Get()) {
            bg->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
            // Appended, so the background grows after the icon, while the text joins it and slides
            // in from x 500. With all three nodes the banner takes 0.3 + 0.3 + 0.5 = 1.1 seconds.
            banner.Append(engine::TweenScale(bg->GetTransform(), 1.f, 0.3f).SetEase(engine::Ease::OutCirc));
        }
        if (engine::GameObject* text = bombText.Get()) {
            engine::Transform& tt = text->GetTransform();
            engine::Vec3 p = tt.LocalPosition();
            tt.SetLocalPosition({500.f, p.y, p.z});
            banner.Join(engine::TweenLocalMoveX(tt, 0.f, 0.3f).SetEase(engine::Ease::OutBack));
        }
        banner.AppendInterval(0.5f);
    }
    banner.AppendCallback([this] {
        engine::SetActive(bombBg, false);
        engine::SetActive(bombIcon, false);
        engine::SetActive(bombText, false);
    });
    banner.SetLink(*this);
    // The bomb arrives after 0.3 seconds, while the banner is still playing. The power button
    // stays hidden from here until OnUsePowerBubble.
    engine::Tween::DelayedCall(0.3f, [this] {
        powerAnimState = "New State";
        engine::SetActive(powerBtn, false);
        HideMask();
        if (PlayerBubbles* pb = PlayerBubbles::Current()) pb->GeneratorBombProp();
    }).SetLink(*this);
    powerAnimState = "CollectionPower";
    // Re-enters SetPercent with 0 when the full charge came from there, which is why that caller
    // returns right after this method.
    SetPercent(0.f);
    if (engine::ui::Image* bar = processBar.Get()) bar->SetFillAmount(0.f);
    // Bubbles cleared while the bomb waits add no charge, and ShowItems and CancelAim leave the
    // power controls off.
    canTriggerPower = false;
    engine::SetActive(fx, false);
    SetInteractable(powerBtn, false);
    SetInteractable(powerBubbleAdsBtn, false);
}

// Ends the wait that ChargingCompleted began: charging opens again from 0, both power controls
// come back and the hints go out.
void PlayMain::OnUsePowerBubble() {
    canTriggerPower = true;
    SetPercent(0.f);
    if (engine::ui::Image* bar = processBar.Get()) bar->SetFillAmount(0.f);
    SetInteractable(powerBubbleAdsBtn, true);
    engine::SetActive(powerBtn, true);
    SetInteractable(powerBtn, true);
    powerAnimState = "New State";
    engine::SetActive(finger, false);
    engine::SetActive(fx, false);
}

void PlayMain::OnPowerAd() {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) return;
    engine::Ref<PlayMain> self = this;
    // The reward may arrive after the HUD is gone, so the callback holds a reference and checks it
    // instead of capturing this. The reward completes the charge outright, even from 0.
    ads.ShowRewardAds(kPowerAdRewardType, [self] {
        if (PlayMain* hud = self.Live() ? self.Get() : nullptr) hud->ChargingCompleted(true);
    });
}

void PlayMain::OnAddBubblesAd() {
    Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
    if (!ads.RewardedAdsIsReady()) return;
    // UpdateAddBubblesState reads this flag at the next count change and keeps the button hidden
    // from then on.
    isAddBubbles = true;
    ads.ShowRewardAds(kPowerAdRewardType, [] {
        if (PlayerBubbles* pb = PlayerBubbles::Current()) pb->AddPlayerBubbles(kAddedBubbles);
    });
}

void PlayMain::UpdateAddBubblesState(int playerBubblesCount) {
    // Offered at 5 bubbles or fewer, hidden at 6 or more, and hidden at any count once the offer
    // has been taken.
    engine::SetActive(addBubbleAdsBtn, playerBubblesCount < kAddBubblesBelow && !isAddBubbles);
}

// Counts one use and lets the button spend the item. Type 3, for example, becomes index 2, which
// raises "UsedLaser" and calls the laser button. Both arrays must therefore keep the order of the
// item types. 0 is passed over silently, and other values outside 1 to 4 are logged and ignored.
void PlayMain::OnUseItem(int itemType) {
    static const char* const kKeys[] = {"UsedRocket", "UsedLightning", "UsedLaser", "UsedUniversalColor"};
    const engine::Ref<Item>* buttons[] = {&itemRocket, &itemLighting, &itemLaser, &itemUniversalColor};
    if (itemType == 0) return;
    if (itemType < 1 || itemType > 4) {
        engine::Log::Error("[PlayMain] OnUseItem: item type out of range: " + std::to_string(itemType));
        return;
    }
    const int i = itemType - 1;
    gaData[kKeys[i]] = ++recordItemsUsedCount[i];
    if (Item* item = buttons[i]->Get()) item->UseItem();
}

void PlayMain::HideItems() {
    engine::SetActive(powerBtn, false);
    HideLeftUI();
    if (engine::RectTransform* rt = itemContainer.Get()) engine::TweenAnchorPosY(*rt, HiddenItemsY(*rt), 0.2f);
    engine::SetActive(cancelBtn, true);
}

void PlayMain::ShowItems() {
    // A pending or locked bomb keeps the power button hidden even when the rest of the row
    // returns.
    if (canTriggerPower) engine::SetActive(powerBtn, true);
    ShowLeftUI();
    if (engine::RectTransform* rt = itemContainer.Get()) engine::TweenAnchorPosY(*rt, itemsRestPos.y, 0.2f);
    engine::SetActive(cancelBtn, false);
}

void PlayMain::HideLeftUI() {
    if (engine::RectTransform* rt = left.Get()) engine::TweenAnchorPosX(*rt, HiddenLeftX(*rt), 0.2f);
}

void PlayMain::ShowLeftUI() {
    if (engine::RectTransform* rt = left.Get()) engine::TweenAnchorPosX(*rt, leftRestPos.x, 0.2f);
}

// Puts the row off screen at once, without a slide. itemsRestPos is untouched, so ShowItems can
// still slide it in.
void PlayMain::NewbieGuide() {
    if (engine::RectTransform* rt = itemContainer.Get()) {
        engine::Vec2 p = rt->AnchoredPosition();
        rt->SetAnchoredPosition({p.x, HiddenItemsY(*rt)});
    }
}

void PlayMain::OnAiming() {
    SetInteractable(powerBubbleAdsBtn, false);
    SetInteractable(addBubbleAdsBtn, false);
    if (engine::RectTransform* rt = left.Get()) {
        if (auto* group = rt->GetGameObject().GetComponent<engine::CanvasGroup>()) {
            group->SetAlpha(0.3f);
            // The faded group also stops catching touches, so an aim can pass over it.
            group->SetBlocksRaycasts(false);
        }
    }
    if (PlayMainTop* top = MainTop.Get()) {
        if (auto* group = top->GetGameObject().GetComponent<engine::CanvasGroup>()) group->SetAlpha(0.4f);
    }
}

void PlayMain::CancelAim() {
    // Restored to the flag rather than to true: ChargingCompleted disabled this button, and ending
    // an aim must not enable it while a bomb is pending.
    SetInteractable(powerBubbleAdsBtn, canTriggerPower);
    SetInteractable(addBubbleAdsBtn, true);
    if (engine::RectTransform* rt = left.Get()) {
        if (auto* group = rt->GetGameObject().GetComponent<engine::CanvasGroup>()) {
            group->SetAlpha(1.f);
            group->SetBlocksRaycasts(true);
        }
    }
    if (PlayMainTop* top = MainTop.Get()) {
        if (auto* group = top->GetGameObject().GetComponent<engine::CanvasGroup>()) group->SetAlpha(1.f);
    }
}

// Hides the item row, the centre and the top bar as whole groups; BattleAnimEnd must follow to
// bring back the same three. The left group is not touched.
void PlayMain::BattleAnimStart() {
    engine::SetActive(itemContainer, false);
    engine::SetActive(center, false);
    engine::SetActive(MainTop, false);
}

void PlayMain::BattleAnimEnd() {
    engine::SetActive(itemContainer, true);
    engine::SetActive(center, true);
    engine::SetActive(MainTop, true);
}

}  // namespace Battle

/*
 * Leads a new player through the garden by hanging one-shot steps on the real buttons. A step
 * typically removes its own listener, moves a control onto the overlay or back to its place,
 * points the finger and wires the next step. The path runs from the garden button or the welcome
 * reward through planting, feeding and bloom to the collection and the shop, and End records it as
 * finished. The steps share the listener lists, the finger and a single slot for the lifted
 * control, so a control goes back before another is lifted. The menu pointers for the daily bonus,
 * star rewards and wheel keep their own lists and run apart from this chain.
 */
#include "garden/garden_newbie_guide.h"

#include <algorithm>

#include "core/global.h"
#include "engine/base/log.h"
#include "core/settings_store_manager.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "garden/bag_panel.h"
#include "garden/flower_pot.h"
#include "garden/garden_guide_panel.h"
#include "garden/garden_shop_panel.h"
#include "garden/nurturing_main_panel.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"
#include "ui/tip_panel.h"

namespace UI::NurturingSystem {

// Any step already wired on the button is removed first, so a button holds at most one step of
// this list and wiring again replaces it.
void GardenNewbieGuide::Wire(engine::Button* button, void (GardenNewbieGuide::*step)()) {
    if (!button) return;
    Unwire(button);
    // The button's own wiring plays the click; the step only follows it.
    const engine::ListenerId id =
        Common::WireButton(button, *this, [this, step] { (this->*step)(); }, Common::ClickSound::Silent);
    steps_.push_back({engine::Ref<engine::Button>(button), id});
}

// Listeners are removed by the id kept at wiring, which leaves the button's ordinary handlers in
// place. Bag and menu steps sit in other lists and are not touched.
void GardenNewbieGuide::Unwire(engine::Button* button) {
    if (!button) return;
    std::erase_if(steps_, [&](Step& s) {
        if (s.button.Get() != button) return false;
        button->onClick.RemoveListener(s.id);
        return true;
    });
}

void GardenNewbieGuide::UnwireAll(std::vector<Step>& steps) {
    for (Step& s : steps)
        if (engine::Button* b = s.button.Get()) b->onClick.RemoveListener(s.id);
    steps.clear();
}

// Only one lifted control is remembered: its sibling index and placeholder are overwritten by the
// next Lift. Both are taken before the control changes parent, as the index would then be that on
// the overlay.
void GardenNewbieGuide::Lift(engine::GameObject& target) {
    engine::Transform* parent = target.GetTransform().Parent();
    liftedParent_ = parent ? &parent->GetGameObject() : nullptr;
    liftedSibling_ = target.GetTransform().GetSiblingIndex();
    lifted_ = &target;
    // An empty stand-in keeps the lifted control's place, so a layout around it holds still.
    if (parent) {
        engine::GameObject& holder = engine::GameObject::Create("GuidePlaceholder", &parent->GetGameObject());
        auto& rt = holder.AddComponent<engine::RectTransform>();
        if (auto* src = target.GetComponent<engine::RectTransform>()) {
            rt.SetAnchors(src->AnchorMin(), src->AnchorMax());
            rt.SetPivot(src->Pivot());
            rt.SetSizeDelta(src->SizeDelta());
            rt.SetAnchoredPosition(src->AnchoredPosition());
        }
        holder.GetTransform().SetSiblingIndex(liftedSibling_);
        placeholder_ = &holder;
    }
    target.GetTransform().SetParent(&GetTransform(), true);
    // The control has just become the overlay's last child, so the finger is moved behind it in
    // the order to be drawn on top.
    if (auto* f = finger.Get()) f->GetTransform().SetAsLastSibling();
}

void GardenNewbieGuide::PutBack(engine::GameObject& target, engine::GameObject* parent) {
    if (engine::GameObject* holder = placeholder_.Get()) {
        // The placeholder leaves the parent before the control returns, so it no longer counts
        // among the siblings. A pot lifted from index 0 has the holder at 0; once that is
        // detached, the pot can take 0 again.
        holder->GetTransform().SetParent(nullptr, false);
        engine::Destroy(*holder);
        placeholder_.Reset();
    }
    if (!parent) return;
    target.GetTransform().SetParent(&parent->GetTransform(), true);
    // The saved index belongs to the last lifted control alone; any other object is only moved to
    // the given parent.
    if (lifted_.Get() == &target) {
        target.GetTransform().SetSiblingIndex(liftedSibling_);
        lifted_.Reset();
    }
}

// Asks the hierarchy rather than lifted_, so the answer follows where the object hangs now.
bool GardenNewbieGuide::IsLifted(const engine::GameObject& object) const {
    const engine::Transform* parent = object.GetTransform().Parent();
    return parent == &GetTransform();
}

// Also shows the finger again, so a step that hid it needs no extra call before pointing at the
// next target.
void GardenNewbieGuide::PointAt(engine::GameObject& target) {
    engine::GameObject* f = finger.Get();
    if (!f) return;
    f->GetTransform().SetPosition(target.GetTransform().Position());
    f->GetTransform().SetAsLastSibling();
    f->SetActive(true);
}

void GardenNewbieGuide::Pulse(engine::GameObject& object) {
    pulse_.Kill();
    // The tween starts from the current scale. Restarted in mid-pulse at 0.85, it would swing only
    // between 0.85 and 0.8, so the scale goes back to 1 first.
    object.GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    pulse_ = engine::TweenScale(object.GetTransform(), 0.8f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
}

void GardenNewbieGuide::SetActive(bool on) { GetGameObject().SetActive(on); }

void GardenNewbieGuide::SetOverlayBlocking(bool on) {
    engine::Graphic* overlay = GetComponent<engine::Graphic>();
    // overlayLight_ is true while the overlay lets taps through. A call that asks for the present
    // state returns here; otherwise a second switch-off would save the transparent colour as the
    // one to restore.
    if (!overlay || on != overlayLight_) return;
    if (!on) {
        overlayColor_ = overlay->GetColor();
        overlayRaycast_ = overlay->RaycastTarget();
        overlay->SetColor(overlayColor_.WithAlpha(0.f));
        overlay->SetRaycastTarget(false);
        overlayLight_ = true;
        return;
    }
    overlay->SetColor(overlayColor_);
    overlay->SetRaycastTarget(overlayRaycast_);
    overlayLight_ = false;
}

// The stored 1 keeps OpenGarden from starting the guide again, as it does so only at 0. Clearing
// running_ makes a late ClickBloomAfterFeed do nothing. The overlay is restored even if the guide
// ends while it is see-through.
void GardenNewbieGuide::End() {
    SetOverlayBlocking(true);
    running_ = false;
    pulse_.Kill();
    delay_.Kill();
    SetActive(false);
    Common::SettingsStoreManager::SetGardenNewbie(1);
}

// The pot is looked up afresh for each step, and null covers a missing screen, an empty pot list
// or a pot that is gone.
engine::GameObject* GardenNewbieGuide::FirstPot() const {
    NurturingMainPanel* s = screen.Get();
    if (!s || s->flowerPots.empty()) return nullptr;
    FlowerPot* pot = s->flowerPots.front().Get();
    return pot ? &pot->GetGameObject() : nullptr;
}

engine::Button* GardenNewbieGuide::FirstStateBtn() const {
    NurturingMainPanel* s = screen.Get();
    if (!s || s->flowerPots.empty()) return nullptr;
    FlowerPot* pot = s->flowerPots.front().Get();
    return pot ? pot->stateBtn.Get() : nullptr;
}

engine::Button* GardenNewbieGuide::RandomOrdinaryBuyBtn() const {
    NurturingMainPanel* s = screen.Get();
    GardenShopPanel* shop = s ? s->shopPanel.Get() : nullptr;
    ShopItem* cell = shop ? shop->shopItemRandomOrdinary.Get() : nullptr;
    return cell ? cell->container.Get() : nullptr;
}

// Without a button the garden is already open and the welcome comes at once. With one, the guide
// starts on the menu and waits for that button's click.
void GardenNewbieGuide::Init(engine::Button* gardenBtn) {
    running_ = true;
    steps_.clear();
    bagSteps_.clear();
    SetActive(true);
    if (engine::GameObject* f = finger.Get()) Pulse(*f);
    if (!gardenBtn) {
        ShowWelcome();
        return;
    }
    gardenBtn_ = gardenBtn;
    menuPointing_ = true;
    // The overlay lets the whole menu through, so the button stays in its bar under the finger.
    SetOverlayBlocking(false);
    PointAt(gardenBtn->GetGameObject());
    Wire(gardenBtn, &GardenNewbieGuide::ClickGardenBtn);
}

void GardenNewbieGuide::Update() {
    if (!menuPointing_) return;
    // Checked on every update while the guide points at the menu: an open panel hides the finger
    // and closing it brings the finger back.
    engine::SetActive(finger, Common::PanelManager::Instance().CurrentPanel() == nullptr);
}

void GardenNewbieGuide::ClickGardenBtn() {
    // Cleared first, because Update would otherwise switch the finger on again over the welcome
    // pop-up.
    menuPointing_ = false;
    SetOverlayBlocking(true);
    Unwire(gardenBtn_.Get());
    engine::SetActive(finger, false);
    ShowWelcome();
}

void GardenNewbieGuide::ShowWelcome() {
    engine::SetActive(finger, false);
    // The menu's dim goes while the pop-up shows and comes back after it.
    engine::SetActive(mask, false);
    Config::RewardData data;
    // FlowerSprite treats codes above 1000 as 1000 + id, so 1001 and 1002 name flowers 1 and 2.
    data.SetSlot(1, 1001, 1);
    data.SetSlot(2, 1002, 1);
    data.SetSlot(3, 999, 1);
    // The pop-up's callback holds a reference that it checks, so closing the pop-up after the
    // guide is gone does nothing.
    engine::Ref<GardenNewbieGuide> self(this);
    Config::RewardParam param(Common::RewardType::Garden, data, false,
                              engine::Localization::Get("Welcome to the garden, ") + "\n" +
                                  engine::Localization::Get("please accept your reward"),
                              true, true, [self] {
                                  if (GardenNewbieGuide* g = self.Get()) g->AfterWelcome();
                              });
    if (UI::Panel::RewardPanel::LoadPanel()) {
        NurturingMainPanel::ShowRewardPopup(param);
    } else {
        // With no reward panel there is no closing callback, so the next step is called directly;
        // it also brings the menu's dim back.
        AfterWelcome();
    }
}

void GardenNewbieGuide::AfterWelcome() {
    engine::SetActive(mask, true);
    engine::GameObject* pot = FirstPot();
    engine::Button* btn = FirstStateBtn();
    if (!pot || !btn) {
        End();
        return;
    }
    // The pot is lifted whole, but the finger and the step go to its state button.
    Lift(*pot);
    PointAt(btn->GetGameObject());
    Wire(btn, &GardenNewbieGuide::ClickPotStateBtn);
}

void GardenNewbieGuide::ClickPotStateBtn() {
    Unwire(FirstStateBtn());
    NurturingMainPanel* s = screen.Get();
    // The pot has to leave the overlay before the overlay is switched off for the bag, or it would
    // be hidden as its child.
    if (engine::GameObject* pot = FirstPot()) PutBack(*pot, s ? s->potContainer.Get() : nullptr);
    SetActive(false);
    BagPanel* bag = s ? s->bagPanel.Get() : nullptr;
    if (!bag) return;
    // Steps left from an earlier opening of the bag are dropped, so a seed tap runs ClickBagBtn
    // once.
    UnwireAll(bagSteps_);
    for (auto& cell : bag->seedBagItems) {
        engine::Button* b = cell.Get() ? cell->bagBtn.Get() : nullptr;
        if (!b) continue;
        // Seed steps have their own list: one tap clears them all together, and they do not count
        // when ClickCancel looks for steps still waiting.
        bagSteps_.push_back({engine::Ref<engine::Button>(b),
                             Common::WireButton(b, *this, [this] { ClickBagBtn(); }, Common::ClickSound::Silent)});
    }
}

void GardenNewbieGuide::ClickBagBtn() {
    SetActive(true);
    engine::SetActive(finger, false);
    UnwireAll(bagSteps_);
    UI::Panel::TipPanel* dialog = Common::TipManager::Instance().tipPanel.Get();
    NurturingMainPanel* s = screen.Get();
    BagPanel* bag = s ? s->bagPanel.Get() : nullptr;
    if (dialog) {
        dialog->GetTransform().SetAsLastSibling();
        Wire(dialog->confirmBtn.Get(), &GardenNewbieGuide::ClickConfirmBtn);
        Wire(dialog->cancelBtn.Get(), &GardenNewbieGuide::ClickCancel);
    }
    // Closing the bag counts as cancelling, just like the dialog's cancel button.
    if (bag) Wire(bag->closeBtn.Get(), &GardenNewbieGuide::ClickCancel);
}

void GardenNewbieGuide::ClickCancel() {
    // Only the seed dialog's and the bag's handlers go; a later step still waiting on the pot
    // carries the guide on when the player comes back to it.
    if (UI::Panel::TipPanel* dialog = Common::TipManager::Instance().tipPanel.Get()) {
        Unwire(dialog->confirmBtn.Get());
        Unwire(dialog->cancelBtn.Get());
    }
    NurturingMainPanel* s = screen.Get();
    if (BagPanel* bag = s ? s->bagPanel.Get() : nullptr) Unwire(bag->closeBtn.Get());
    // Cancelling before a seed is confirmed leaves no step, so the guide ends for good. After
    // ClickConfirmBtn the cancel and close handlers are still wired beside the pot's feed step; a
    // close then leaves that one step, and the guide only hides.
    if (steps_.empty()) {
        End();
        return;
    }
    // The pot must not vanish with the overlay it was lifted onto.
    if (engine::GameObject* pot = FirstPot(); pot && IsLifted(*pot)) PutBack(*pot, s ? s->potContainer.Get() : nullptr);
    engine::SetActive(finger, false);
    SetActive(false);
}

void GardenNewbieGuide::ClickConfirmBtn() {
    // Only the confirm handler goes. Cancel and the bag's close button stay wired so that leaving
    // the bag now still reaches ClickCancel.
    if (UI::Panel::TipPanel* dialog = Common::TipManager::Instance().tipPanel.Get()) Unwire(dialog->confirmBtn.Get());
    engine::GameObject* pot = FirstPot();
    engine::Button* btn = FirstStateBtn();
    if (!pot || !btn) {
        End();
        return;
    }
    Lift(*pot);
    PointAt(btn->GetGameObject());
    Wire(btn, &GardenNewbieGuide::ClickFeedBtn);
}

void GardenNewbieGuide::ClickFeedBtn() {
    engine::Button* btn = FirstStateBtn();
    // The feed step is removed before the same button gets its bloom step, while the finger stays
    // hidden during the feeding.
    Unwire(btn);
    // Fed after a cancel put the overlay away: the pot goes back above it for its bloom.
    if (!GetGameObject().IsActiveSelf()) {
        SetActive(true);
        if (engine::GameObject* pot = FirstPot(); pot && !IsLifted(*pot)) Lift(*pot);
    }
    engine::SetActive(finger, false);
    Wire(btn, &GardenNewbieGuide::ClickBloom);
}

// Brings the finger back once the pot can be tapped. Wiring ClickBloom here replaces the same step
// set by ClickFeedBtn, so the tap still runs it once.
void GardenNewbieGuide::ClickBloomAfterFeed(engine::Button* stateBtn) {
    if (!running_) return;
    if (engine::GameObject* f = finger.Get(); f && stateBtn) PointAt(stateBtn->GetGameObject());
    Wire(stateBtn, &GardenNewbieGuide::ClickBloom);
}

void GardenNewbieGuide::ClickBloom() {
    Unwire(FirstStateBtn());
    NurturingMainPanel* s = screen.Get();
    if (engine::GameObject* pot = FirstPot()) PutBack(*pot, s ? s->potContainer.Get() : nullptr);
    GardenGuidePanel* collection = s ? s->gardenGuidePanel.Get() : nullptr;
    // The guide waits here with its overlay off, so the collection can be used freely; closing it
    // leads to ClickBack, which switches the overlay on again.
    if (collection) Wire(collection->closeBtn.Get(), &GardenNewbieGuide::ClickBack);
    SetActive(false);
}

void GardenNewbieGuide::ClickBack() {
    SetActive(true);
    NurturingMainPanel* s = screen.Get();
    GardenGuidePanel* collection = s ? s->gardenGuidePanel.Get() : nullptr;
    if (collection) Unwire(collection->closeBtn.Get());
    engine::Button* shopBtn = s ? s->shopPanelBtn.Get() : nullptr;
    if (!shopBtn) {
        End();
        return;
    }
    Lift(shopBtn->GetGameObject());
    Wire(shopBtn, &GardenNewbieGuide::ClickShop);
    PointAt(shopBtn->GetGameObject());
}

void GardenNewbieGuide::ClickShop() {
    NurturingMainPanel* s = screen.Get();
    if (engine::Button* shopBtn = s ? s->shopPanelBtn.Get() : nullptr) {
        // The shop button returns to the bottom bar before anything else is lifted, which frees
        // the single slot for the buy button.
        PutBack(shopBtn->GetGameObject(), s->bottom.Get());
        Unwire(shopBtn);
    }
    engine::SetActive(finger, false);
    // The guide lies over the shop once it has popped in.
    GetTransform().SetAsLastSibling();
    delay_.Kill();
    // The buy button is looked up after the half second, not before it, so the step works with the
    // shop as it stands then. If there is none, the guide ends.
    delay_ = engine::Tween::DelayedCall(0.5f, [this] {
        engine::Button* buy = RandomOrdinaryBuyBtn();
        if (!buy) {
            End();
            return;
        }
        // Taken before Lift, since afterwards the button's parent is the overlay itself.
        buyParent_ = buy->GetTransform().Parent() ? &buy->GetTransform().Parent()->GetGameObject() : nullptr;
        Lift(buy->GetGameObject());
        PointAt(buy->GetGameObject());
        Wire(buy, &GardenNewbieGuide::ClickShopItem);
    });
    // The callback uses this object directly, so the delay is tied to its life.
    delay_.SetLink(*this);
}

void GardenNewbieGuide::ClickShopItem() {
    if (engine::Button* buy = RandomOrdinaryBuyBtn()) {
        PutBack(buy->GetGameObject(), buyParent_.Get());
        Unwire(buy);
    }
    End();
}

// The finger is a child of the button itself, found by a position counted from 0: index 2 needs at
// least three children. With fewer, the error is logged and null is returned, which the callers
// accept.
engine::GameObject* GardenNewbieGuide::ShowMenuFinger(engine::Button& target, int childIndex) {
    engine::Transform& t = target.GetTransform();
    if (childIndex >= t.ChildCount()) {
        engine::Log::Error("[Guide] " + target.GetGameObject().Name() + " has no finger at child " + std::to_string(childIndex));
        return nullptr;
    }
    engine::GameObject& f = t.GetChild(childIndex).GetGameObject();
    f.SetActive(true);
    f.GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    // Each menu finger keeps its own pulse, so several can run at once, and the link ties each
    // pulse to its finger object.
    menuPulses_.emplace_back(engine::Ref<engine::GameObject>(&f),
                             engine::TweenScale(f.GetTransform(), 0.8f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(f));
    return &f;
}

void GardenNewbieGuide::HideMenuFinger(engine::GameObject* f) {
    if (!f) return;
    std::erase_if(menuPulses_, [&](auto& p) {
        if (p.first.Get() != f) return false;
        p.second.Kill();
        return true;
    });
    f->SetActive(false);
}

// Unlike Wire, this leaves earlier steps on the button in place; a menu step is taken off by
// RemoveMenuSteps.
void GardenNewbieGuide::AddMenuStep(engine::Button& button, std::function<void()> step) {
    menuSteps_.push_back(
        {engine::Ref<engine::Button>(&button), Common::WireButton(&button, *this, std::move(step), Common::ClickSound::Silent)});
}

// A null button matches the entries whose button no longer exists, so they are dropped from the
// list without touching a listener.
void GardenNewbieGuide::RemoveMenuSteps(engine::Button* button) {
    std::erase_if(menuSteps_, [&](Step& s) {
        if (s.button.Get() != button) return false;
        if (button) button->onClick.RemoveListener(s.id);
        return true;
    });
}

void GardenNewbieGuide::DailyBonusGuide(engine::Button& doubleClaimBtn, engine::Button& claimBtn) {
    engine::GameObject* f = ShowMenuFinger(doubleClaimBtn, 2);
    engine::Ref<engine::GameObject> fingerRef(f);
    engine::Ref<engine::Button> a(&doubleClaimBtn), b(&claimBtn);
    // Both buttons share this handler: claiming either way hides the finger and removes both
    // steps. The references are checked again at click time, as the panel may have gone.
    auto done = [this, fingerRef, a, b] {
        HideMenuFinger(fingerRef.Get());
        RemoveMenuSteps(a.Get());
        RemoveMenuSteps(b.Get());
    };
    AddMenuStep(doubleClaimBtn, done);
    AddMenuStep(claimBtn, done);
}

void GardenNewbieGuide::StagRewardGuide(engine::Button& stageRewardBtn, std::function<engine::Button*()> receiveBtn) {
    engine::Ref<engine::GameObject> first(ShowMenuFinger(stageRewardBtn, 2));
    engine::Ref<engine::Button> menuBtn(&stageRewardBtn);
    AddMenuStep(stageRewardBtn, [this, first, menuBtn, receiveBtn] {
        RemoveMenuSteps(menuBtn.Get());
        HideMenuFinger(first.Get());
        // The second button is asked for only after the menu click, when its panel is wanted. If
        // none is returned, the guide stops with the first finger already cleared away.
        engine::Button* receive = receiveBtn ? receiveBtn() : nullptr;
        if (!receive) return;
        engine::Ref<engine::GameObject> second(ShowMenuFinger(*receive, 1));
        engine::Ref<engine::Button> receiveRef(receive);
        AddMenuStep(*receive, [this, second, receiveRef] {
            RemoveMenuSteps(receiveRef.Get());
            HideMenuFinger(second.Get());
        });
    });
}

void GardenNewbieGuide::LuckWheelGuide(engine::Button& luckyWheelBtn, std::function<engine::Button*()> startButton) {
    // This finger is found by name, not by position. If it is missing, the steps are still wired,
    // and HideMenuFinger ignores the null.
    engine::Transform* named = luckyWheelBtn.GetTransform().Find("Finger");
    engine::GameObject* f = nullptr;
    if (named) {
        f = &named->GetGameObject();
        f->SetActive(true);
        menuPulses_.emplace_back(engine::Ref<engine::GameObject>(f),
                                 engine::TweenScale(f->GetTransform(), 0.8f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*f));
    } else {
        engine::Log::Error("[Guide] " + luckyWheelBtn.GetGameObject().Name() + " has no child named Finger");
    }
    engine::Ref<engine::GameObject> first(f);
    engine::Ref<engine::Button> menuBtn(&luckyWheelBtn);
    AddMenuStep(luckyWheelBtn, [this, first, menuBtn, startButton] {
        RemoveMenuSteps(menuBtn.Get());
        HideMenuFinger(first.Get());
        engine::Button* start = startButton ? startButton() : nullptr;
        if (!start) return;
        // The start button's own finger is taken by position again, and the same two-stage pattern
        // as the star rewards ends with its first click.
        engine::Ref<engine::GameObject> second(ShowMenuFinger(*start, 2));
        engine::Ref<engine::Button> startRef(start);
        AddMenuStep(*start, [this, second, startRef] {
            RemoveMenuSteps(startRef.Get());
            HideMenuFinger(second.Get());
        });
    });
}

}  // namespace UI::NurturingSystem

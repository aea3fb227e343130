/*
 * Fills, opens and closes the one reusable reward pop-up and passes its button clicks on to
 * RewardManager. LoadPanel finds or builds it and BindLook ties it to its look; Show then fills
 * the slots through Init and picks the button layout. Init numbers each opening in opening_, and
 * the closers given to claims carry that number. The source's callback waits in pendingCallback_
 * until a claim succeeds or Hide runs. Hide also undoes, through Reset, what the opening did to
 * the buttons.
 */
#include "ui/reward_panel.h"

#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "ui/ami.h"
#include "ui/panel_manager.h"
#include "ui/reward_manager.h"
#include "ui/reward_services.h"

namespace UI {

void RewardItem::Init(std::string iconSprite, int number, std::string itemname) {
    if (auto* i = icon.Get()) i->SetSprite(std::move(iconSprite));
    engine::SetText(numberText, "x" + std::to_string(number));
    engine::SetText(titleText, std::move(itemname));
    GetGameObject().SetActive(true);
}

namespace Panel {

namespace {

// The single place that remembers the live pop-up; Live, LoadPanel, BindLook and the garden
// flights all read it, so a new pop-up has to be stored here only.
engine::Ref<RewardPanel>& LivePanel() {
    static engine::Ref<RewardPanel> live;
    return live;
}

// Slides a button to an anchored x (its local x without a rect) and enables it on arrival.
engine::Tween SlideX(engine::Button& button, float x, float duration) {
    engine::Tween tween = button.GetComponent<engine::RectTransform>()
                              ? engine::TweenAnchorPosX(*button.GetComponent<engine::RectTransform>(), x, duration)
                              : engine::TweenLocalMoveX(button.GetTransform(), x, duration);
    engine::Ref<engine::Button> ref(&button);
    tween.SetEase(engine::Ease::InOutElastic).OnComplete([ref] {
        if (auto* b = ref.Get()) b->SetInteractable(true);
    });
    return tween;
}

}  // namespace


RewardPanel* RewardPanel::Live() { return LivePanel().Get(); }

// A new pop-up goes under the current screen's canvas, or under the RewardManager's own object
// when there is no canvas. It stays inactive until Show, so an unfilled panel is not seen.
RewardPanel* RewardPanel::LoadPanel() {
    if (RewardPanel* live = LivePanel().Get(); live && LivePanel().Live()) return live;
    engine::GameObject* parent = CurrentScreenCanvas();
    if (!parent) parent = &Common::RewardManager::Instance().GetGameObject();
    RewardPanel* panel = Common::CreatePanel<RewardPanel>(parent);
    if (!panel) return nullptr;
    panel->GetGameObject().SetActive(false);
    LivePanel() = panel;
    return panel;
}

void RewardPanel::BindLook() {
    using engine::ui::Bind;
    // The first pop-up of a scene is the live one.
    if (!LivePanel().Live()) LivePanel() = this;
    // Cleared first so that binding again does not append a second set of slots.
    rewardList.clear();
    for (int i = 0; i < kSlots; ++i) {
        engine::Ref<engine::GameObject> slot;
        // A slot the look lacks is left out, so rewardList can be shorter than kSlots; code that
        // indexes it has to check the size first.
        if (!Bind(slot, *this, "Popup/Items/Item" + std::to_string(i))) continue;
        auto* item = slot->GetComponent<RewardItem>();
        if (!item) item = &slot->AddComponent<RewardItem>();
        Bind(item->icon, *slot, "Icon");
        Bind(item->numberText, *slot, "Number");
        Bind(item->titleText, *slot, "Title");
        rewardList.emplace_back(item);
    }
    Bind(buttonContainer, *this, "Popup/Buttons");
    Bind(claimBtn, *this, "Popup/Buttons/Claim");
    Bind(doubleClaimBtn, *this, "Popup/Buttons/Double");
    Bind(bag, *this, "Popup/Bag");
    Bind(tipcontentText, *this, "Popup/Tip");
    Bind(PenguinRace, *this, "Popup/Race");
    Bind(PenguinRaceText, *this, "Popup/Race/Text");
}

void RewardPanel::OnEnable() {
    if (auto* container = buttonContainer.Get()) {
        // The tween grows from the current scale, so without this reset a reused pop-up, already
        // at 1, would show no growth.
        container->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
        engine::TweenScale(container->GetTransform(), 1.f, 0.5f).SetEase(engine::Ease::OutBack).SetLink(*this);
    }
}

// Decides a slot by its code: 0 or less hides it, codes up to FlowerSeed take a plain reward
// sprite, and higher ones are flowers with a sprite and a name of their own.
void RewardPanel::FillSlot(int index, int code, int number) {
    RewardItem* item = static_cast<size_t>(index) < rewardList.size() ? rewardList[static_cast<size_t>(index)].Get() : nullptr;
    if (!item) return;
    if (code <= 0) {
        item->GetGameObject().SetActive(false);
        return;
    }
    IRewardArt& art = Common::Services::Get<IRewardArt>();
    if (code <= static_cast<int>(Common::RewardsPropType::FlowerSeed)) {
        item->Init(art.RewardSprite(code), number, "");
        return;
    }
    // Flower ids are offsets from 1000, the same rule GetReward uses: code 1003 is flower 3. An id
    // the table lacks still shows its sprite and number, with an empty name.
    const int flowerId = code - 1000;
    const auto* flower = Common::Global::Config::nurturingConfigTable.GetFlowerDataById(flowerId);
    if (!flower) engine::Log::Error("RewardPanel: no flower " + std::to_string(flowerId) + "; the slot shows no name");
    item->Init(art.FlowerSprite(flowerId), number, flower ? flower->name : "");
}

// Init comes first so the slots are filled before the panel opens. The button layout comes last
// because it overrides the button visibility Init has set.
void RewardPanel::Show(const Config::RewardParam& rewardParam) {
    Init(rewardParam);
    Common::Panel::Show();
    if (param_.canDoubleClaim) {
        StartDoubleClaimSequence();
    } else {
        engine::SetActive(doubleClaimBtn, false);
        engine::SetActive(claimBtn, true);
    }
}

void RewardPanel::Init(const Config::RewardParam& rewardParam) {
    // The one pop-up is reused: it goes over the panels opened since it was made.
    GetTransform().SetAsLastSibling();
    param_ = rewardParam;
    pendingCallback_ = param_.callback;
    // From here on, closers made for earlier openings no longer match and do nothing.
    ++opening_;
    // The flights of an earlier claim left the slots hidden.
    for (const auto& ref : rewardList) {
        RewardItem* item = ref.Get();
        if (!item) continue;
        item->GetGameObject().SetActive(true);
        engine::Transform& t = item->GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i).GetGameObject().SetActive(true);
    }
    const Config::RewardData& data = param_.rewardData;
    // Must follow the loop above, which switched every slot on: FillSlot hides the empty ones
    // again.
    for (int i = 0; i < 5; ++i) {
        auto [code, number] = data.Slot(i + 1);
        FillSlot(i, code, number);
    }
    // Wired for this opening only: Reset takes the listeners off again when it closes. An
    // earlier opening replaced before it closed may have left them disabled.
    for (engine::Button* b : {claimBtn.Get(), doubleClaimBtn.Get()}) {
        if (b) b->onClick.RemoveAllListeners();
    }
    SetButtonsInteractable(true);
    engine::SetActive(doubleClaimBtn, param_.canDoubleClaim);
    Common::WireButton(doubleClaimBtn, *this, [this] { OnDoubleClaim(); });
    Common::WireButton(claimBtn, *this, [this] { OnClaim(); });
    if (auto* tip = tipcontentText.Get()) {
        tip->GetGameObject().SetActive(!param_.tips.empty());
        tip->SetText(param_.tips);
    }
    const int coin = static_cast<int>(Common::RewardsPropType::Coin);
    if (data.reward1 == coin || data.reward2 == coin || data.reward3 == coin)
        Common::Services::Get<IMainMenuTargets>().HighlightCoinObj(GetGameObject());
    // A race shows the first reward's number in its own label, so slot 0 is hidden after being
    // filled. The record itself is unchanged, and a claim still credits that reward.
    const bool race = param_.rewardType == Common::RewardType::PenguinRace;
    engine::SetActive(PenguinRace, race);
    if (race) {
        engine::SetText(PenguinRaceText, std::to_string(data.number1));
        if (!rewardList.empty())
            engine::SetActive(rewardList[0], false);
    }
}

// Offers the doubled claim first. At 0.5 s its button appears and grows until 1.0 s, then becomes
// clickable and pulses; at 2 s the plain claim joins it and both slide apart, each enabled on
// arrival. If either button is missing, the layout stays as Init left it.
void RewardPanel::StartDoubleClaimSequence() {
    engine::Button* dbl = doubleClaimBtn.Get();
    engine::Button* claim = claimBtn.Get();
    if (!dbl || !claim) return;
    dbl->GetGameObject().SetActive(false);
    claim->GetGameObject().SetActive(false);
    SetButtonsInteractable(false);
    engine::Ref<engine::Button> dblRef(dbl), claimRef(claim);
    // Shared because the endless pulse is created inside a completion callback and stopped by a
    // different one at 2 s.
    auto pulse = std::make_shared<engine::Tween>();
    doubleSequence_ = engine::Sequence::Create();
    doubleSequence_.InsertCallback(0.5f, [this, dblRef, pulse] {
        engine::Button* b = dblRef.Get();
        if (!b) return;
        b->GetGameObject().SetActive(true);
        b->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
        engine::TweenScale(b->GetTransform(), 1.f, 0.5f).SetEase(engine::Ease::OutBack).SetLink(*this).OnComplete([this, dblRef, pulse] {
            engine::Button* button = dblRef.Get();
            if (!button) return;
            button->SetInteractable(true);
            *pulse = engine::TweenScale(button->GetTransform(), 1.15f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
        });
    });
    doubleSequence_.InsertCallback(2.f, [this, dblRef, claimRef, pulse] {
        pulse->Kill();
        engine::Button* b = dblRef.Get();
        engine::Button* c = claimRef.Get();
        if (!b || !c) return;
        // Off during the slide; SlideX turns it on again at the end. The claim button has been off
        // since the sequence began.
        b->SetInteractable(false);
        c->GetGameObject().SetActive(true);
        // With kSlideX at 225 the doubled claim ends at x 225 and the plain one at -225; Reset
        // brings both back to 0.
        SlideX(*b, kSlideX, 0.5f).SetLink(*this);
        SlideX(*c, -kSlideX, 0.5f).SetLink(*this);
    });
    doubleSequence_.SetLink(*this);
}

void RewardPanel::SetButtonsInteractable(bool on) {
    if (auto* b = claimBtn.Get()) b->SetInteractable(on);
    if (auto* b = doubleClaimBtn.Get()) b->SetInteractable(on);
}

// Example: a claim made in opening 3 gets a closer holding 3. If the pop-up is showing opening 4
// when the flight lands, the numbers differ and nothing closes.
std::function<void()> RewardPanel::CloserFor(int opening) {
    engine::Ref<RewardPanel> self(this);
    return [self, opening] {
        if (auto* p = self.Get(); p && p->opening_ == opening) p->Hide();
    };
}

// The member is emptied before the call. A callback that opens the pop-up again stores a new
// callback there, and clearing afterwards would wipe it.
void RewardPanel::RunCallbackOnce() {
    std::function<void()> callback = std::move(pendingCallback_);
    pendingCallback_ = nullptr;
    if (callback) callback();
}

void RewardPanel::OnClaim() {
    // Switched off before anything is granted, so a second click during the flights cannot claim
    // the record again.
    SetButtonsInteractable(false);
    if (!param_.isGarden) {
        // The callback runs as soon as the reward is credited, not when the flights land: a
        // quit during the flight must not leave the source thinking it was never paid.
        const bool claimed =
            Common::RewardManager::Instance().Claim(param_.rewardType, param_.rewardData, 1, CloserFor(opening_));
        if (claimed) {
            RunCallbackOnce();
        } else {
            // A refused claim credited nothing and will start no flight, so the pop-up is closed
            // here; Hide still runs the source's callback.
            Hide();
        }
        return;
    }
    // Garden mode bypasses RewardManager, so no save change or analytics event comes from this
    // branch. A missing target or animator only drops the flights.
    engine::GameObject* target = Common::Services::Get<IGardenTargets>().GardenTarget(param_.isSeeds);
    Common::Ami* ami = Common::Global::Object::ami.Get();
    const Config::RewardData& data = param_.rewardData;
    const int codes[] = {data.reward1, data.reward2, data.reward3};
    for (int i = 0; i < 3; ++i) {
        RewardItem* item = static_cast<size_t>(i) < rewardList.size() ? rewardList[static_cast<size_t>(i)].Get() : nullptr;
        if (codes[i] <= 0 || !item || !target || !ami) continue;
        // The pop-up is hidden right below, before the icons land, so the landing looks up the
        // live panel instead of holding this one.
        ami->GardenItemFlyAnim(item->GetGameObject(), *target, [] {
            if (RewardPanel* live = LivePanel().Get()) live->ShowGardenGuideOnFirstFlowerHarvest();
        });
    }
    // Closing runs the callback, after the pop-up is down.
    Hide();
}

void RewardPanel::OnDoubleClaim() {
    SetButtonsInteractable(false);
    engine::Ref<RewardPanel> self(this);
    const int opening = opening_;
    const bool requested = Common::RewardManager::Instance().DoubleClaim(
        param_.rewardType, param_.rewardData, CloserFor(opening), [self, opening] {
            // A claim without flights has already closed the pop-up by now, and the callback Hide
            // ran may have opened the next reward. The number check keeps that reward's callback
            // from running early.
            if (auto* p = self.Get(); p && p->opening_ == opening) p->RunCallbackOnce();
        });
    // No ad was requested, so no callback will come; the player gets both buttons back and can
    // still take the plain claim.
    if (!requested) SetButtonsInteractable(true);
}

// Returns the buttons to their starting state for the next opening: enabled, without listeners,
// centred and with no running tweens.
void RewardPanel::Reset() {
    SetButtonsInteractable(true);
    engine::SetActive(tipcontentText, false);
    for (engine::Button* b : {claimBtn.Get(), doubleClaimBtn.Get()}) {
        if (!b) continue;
        b->onClick.RemoveAllListeners();
        b->GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
        if (auto* rect = b->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0.f, 0.f});
        engine::KillTweens(b->GetTransform());
    }
    // Stopped as well, or its pending steps at 0.5 s and 2 s would still show and move the buttons
    // after the pop-up has closed.
    doubleSequence_.Kill();
}

void RewardPanel::Hide() {
    // Taken first and run last: a callback may open the pop-up again.
    std::function<void()> unclaimed = std::move(pendingCallback_);
    pendingCallback_ = nullptr;
    IMainMenuTargets& menu = Common::Services::Get<IMainMenuTargets>();
    menu.UpdateMainBtn();
    Reset();
    Common::Panel::Hide();
    // Called on every close, including openings that had no coin and highlighted nothing.
    menu.RestoreHighlightCoinObj();
    // Empty when a claim has already run the callback, so this covers closing without a claim,
    // refused claims and garden mode.
    if (unclaimed) unclaimed();
}

// Up to three garden flights can call this for one harvest. The id is set back to -1 before the
// guide opens, so the first landing shows it and the others return at the check.
void RewardPanel::ShowGardenGuideOnFirstFlowerHarvest() {
    int& flowerId = Common::Global::Misc::firstHarvestFlowerId;
    if (flowerId == -1) return;
    const int id = flowerId;
    flowerId = -1;
    Common::Services::Get<IGardenTargets>().ShowGardenGuide(id);
}

}  // namespace Panel
}  // namespace UI

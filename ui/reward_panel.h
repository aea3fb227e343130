#pragma once
// The one reward pop-up: up to five reward slots, a plain claim and, when allowed, a doubled
// claim after a rewarded ad. Closes when the claim's flights end. In garden mode it grants
// nothing (the garden already did) and only flies the icons into the garden screen.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/config_tables.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI {

// One reward slot.
class RewardItem final : public engine::Component {
public:
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Text> numberText;
    engine::Ref<engine::Text> titleText;

    void Init(std::string iconSprite, int number, std::string itemname);
};

namespace Panel {

class RewardPanel final : public Common::PanelOf<Config::RewardParam> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::RewardPanel;
    static constexpr const char* kLook = "UI/RewardPanel";
    static constexpr const char* kTemplatePath = kLook;
    static constexpr int kSlots = 5;
    static constexpr float kSlideX = 225.f;

    // The live pop-up, or null.
    static RewardPanel* Live();
    // The live pop-up, made hidden from its template when there is none; null when the
    // template is missing (logged).
    static RewardPanel* LoadPanel();

    engine::Ref<engine::Text> tipcontentText;
    std::vector<engine::Ref<RewardItem>> rewardList;
    engine::Ref<engine::Button> claimBtn;
    engine::Ref<engine::Button> doubleClaimBtn;
    engine::Ref<engine::GameObject> bag;
    engine::Ref<engine::GameObject> buttonContainer;
    engine::Ref<engine::GameObject> PenguinRace;
    engine::Ref<engine::Text> PenguinRaceText;

    void Init(const Config::RewardParam& rewardParam) override;
    // Init, then opens the pop-up.
    using Common::Panel::Show;
    void Show(const Config::RewardParam& rewardParam);
    // Closes the pop-up; an opening closed without a claim runs its callback here.
    void Hide() override;
    void Reset();
    void ShowGardenGuideOnFirstFlowerHarvest();

    const Config::RewardParam& CurrentParam() const { return param_; }

protected:
    void BindLook() override;
    void OnEnable() override;

private:
    void FillSlot(int index, int code, int number);
    void StartDoubleClaimSequence();
    void OnClaim();
    void OnDoubleClaim();
    void SetButtonsInteractable(bool on);
    // Runs this opening's callback unless it already ran: once per opening, whichever way
    // the opening ends (plain claim, doubled claim, close).
    void RunCallbackOnce();
    // Closes the pop-up when it still shows the given opening: a late flight of an earlier
    // claim must not close the next reward.
    std::function<void()> CloserFor(int opening);

    Config::RewardParam param_;
    std::function<void()> pendingCallback_;
    int opening_ = 0;
    engine::Sequence doubleSequence_;
};

}  // namespace Panel
}  // namespace UI

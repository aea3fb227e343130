#pragma once
// The one reward pop-up: up to five reward slots, a plain claim and, when allowed, a doubled
// claim after a rewarded ad. Closes when the claim's flights end. In garden mode it grants
// nothing (the garden already did) and only flies the icons into the garden screen.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/config_tables.h"
#include "ui/panel.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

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

class RewardPanel final : public Common::Panel {
public:
    // Services of the layers above, registered at start-up; an empty hook is skipped.
    struct Hooks {
        std::function<std::string(int code)> rewardSprite;
        std::function<std::string(int flowerId)> flowerSprite;
        // Lifts the main menu's coin bar under newParent, and gives it back.
        std::function<void(engine::GameObject& newParent)> highlightCoinObj;
        std::function<void()> restoreHighlightCoinObj;
        std::function<void()> updateMainBtn;
        // The garden screen's collection button (isSeeds) or bag button; null: none.
        std::function<engine::GameObject*(bool isSeeds)> gardenTarget;
        // Marks the flower in the garden's collection panel and opens it.
        std::function<void(int flowerId)> showGardenGuide;
        // Where a new pop-up goes: the battle's or main menu's object; null: the manager's.
        std::function<engine::GameObject*()> panelParent;
    };
    static Hooks& GetHooks();

    static constexpr const char* kTemplatePath = "UI/RewardPanel";
    static constexpr float kSlideX = 225.f;

    // Connects the pop-up to the reward machinery and the panel queue.
    static void Install();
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

    using Common::Panel::Show;
    void Show(const Config::RewardParam& rewardParam);
    void Hide() override;
    void Reset();
    void ShowGardenGuideOnFirstFlowerHarvest();

    const Config::RewardParam& CurrentParam() const { return param_; }

protected:
    void OnEnable() override;

private:
    void FillSlot(int index, int code, int number);
    void StartDoubleClaimSequence();
    void OnClaim();
    void OnDoubleClaim();
    void SetButtonsInteractable(bool on);

    Config::RewardParam param_;
    engine::Sequence doubleSequence_;
};

}  // namespace Panel
}  // namespace UI

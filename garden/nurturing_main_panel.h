#pragma once
// The garden screen: the six pots and the buttons to the seed shop, the collection and the
// bag. While it lives it is the reward pop-up's garden target (seeds fly to the bag button,
// the rest to the close button) and opens the collection after a first harvest.

#include <vector>

#include "core/config_tables.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "ui/reward_services.h"

namespace UI::NurturingSystem {

class BagPanel;
class FlowerPot;
class GardenGuidePanel;
class GardenNewbieGuide;
class GardenShopPanel;

class NurturingMainPanel final : public engine::Component, public UI::IGardenTargets {
public:
    static constexpr const char* kLook = "UI/GardenScreen";
    static constexpr int kPotCount = 6;

    engine::Ref<BagPanel> bagPanel;
    std::vector<engine::Ref<FlowerPot>> flowerPots;
    engine::Ref<engine::GameObject> potContainer;
    engine::Ref<engine::GameObject> bottom;
    engine::Ref<engine::CanvasGroup> tip;
    engine::Ref<GardenShopPanel> shopPanel;
    engine::Ref<GardenGuidePanel> gardenGuidePanel;
    engine::Ref<engine::Button> shopPanelBtn;
    engine::Ref<engine::Button> guideBtn;
    engine::Ref<engine::Button> bagBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<GardenNewbieGuide> newbieGuide;

    // Builds the screen from its look under parent: pots, panels, guide. Null when the look
    // is missing (logged).
    static NurturingMainPanel* Create(engine::GameObject& parent);

    void Show();
    void Hide();
    void CloseBag();
    // Shows the locked-pot hint for 2 s, then fades it out.
    void ShowTip();
    // Opens the reward pop-up over the garden (the scene's pop-up may lie under the screen).
    static void ShowRewardPopup(const Config::RewardParam& param);
    // Whether the one-time start-up work (pots, collection) has run.
    bool IsBuilt() const { return built_; }

    engine::GameObject* GardenTarget(bool isSeeds) override;
    void ShowGardenGuide(int flowerId) override;

protected:
    void OnEnable() override;

private:
    void Build();
    bool built_ = false;
    bool building_ = false;
    bool provided_ = false;
    engine::Tween tipTween_;
};

}  // namespace UI::NurturingSystem

#pragma once
// The flower collection: every flower with its rarity, the number harvested and a lock for
// those not yet found; toggles filter by rarity, a selected flower shows its description,
// and a newly found flower pulses a red dot until it is selected.

#include <vector>

#include "core/nurturing_config_table.h"
#include "core/save.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/panel.h"

namespace UI::NurturingSystem {

class GardenGuidePanel;

class GardenGuideItem final : public Common::View {
public:
    static constexpr const char* kLook = "UI/GardenGuideItem";
    // The rarity frames and name colours, index rate - 1.
    static constexpr const char* kQualitySprites[3] = {"garden_frame_ordinary", "garden_frame_rare", "garden_frame_legend"};

    engine::Ref<engine::ui::Image> qualityImage;
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> numberText;
    engine::Ref<engine::GameObject> reddot;
    engine::Ref<engine::GameObject> locked;
    engine::Ref<engine::GameObject> selected;
    engine::Ref<engine::Button> button;
    int quality = 0;
    int flowerId = 0;
    engine::Ref<GardenGuidePanel> panel;

    void Init(const Config::FlowerData& row);
    void UnlockGuide(const Common::GardenGuideInfo& info);
    void SetRedDot();
    void HideRedDot();
    void Selected(bool on);
    bool IsLocked() const;

private:
    engine::Tween dotTween_;

protected:
    void BindLook() override;
};

class GardenGuidePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/GardenGuidePanel";
    static constexpr int kToggles = 4;

    std::vector<engine::Ref<GardenGuideItem>> gardenGuideItems;
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::GameObject> flowerLanguage;
    engine::Ref<engine::Text> flowerTitleText;
    engine::Ref<engine::Text> flowerLanguageText;
    engine::Ref<engine::Text> flowerBottomText;
    engine::Ref<engine::ScrollRect> scrollRect;
    std::vector<engine::Ref<engine::Toggle>> toggles;
    engine::Ref<GardenGuideItem> preGardenGuideItem;
    engine::Ref<engine::Button> closeBtn;

    // Builds the cells and the filter, once per garden screen.
    void Init();
    // Refreshes the counts and locks and activates the panel; at the end of the frame the
    // scroll view is laid out again and the panel shows.
    void Show() override;
    void Hide() override;
    void SetRedDot(int firstHarvestFlowerId);
    void SeletItem(GardenGuideItem& item);
    void ShowFlowerLanguage(bool isLock, int flowerid);
    // The cell of a flower id (position id - 1), or null when the id is out of range (logged).
    GardenGuideItem* ItemOf(int flowerId) const;
    // Shows every cell (rate 0) or exactly those of one rate.
    void Filter(int rate);

protected:
    void BindLook() override;

private:
    engine::Task<> ShowAfterLayout(int serial);
    int showSerial_ = 0;
};

}  // namespace UI::NurturingSystem

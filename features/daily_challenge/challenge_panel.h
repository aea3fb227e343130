#pragma once
// The daily challenge: two month pages (this month and the one before) of challenge levels.
// Today's level is free, earlier days need a rewarded ad, later days are closed and won days
// are marked done. Choosing a day prepares the battle data; the play button starts the battle.

#include <array>
#include <functional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace UI::Panel {

// One day cell.
class ChallengeItem final : public Common::View {
public:
    static constexpr const char* kLook = "UI/ChallengeItem";
    engine::Ref<engine::Button> dayBtn;
    engine::Ref<engine::Text> dayText;
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> completed;
    engine::Color unselectedColor = engine::Color::FromBytes(90, 60, 30);
    bool isActive = false;
    bool isFree = false;
    std::function<void(bool)> callback;
    int levelId = 0;
    engine::DateTime dateTime;

    void Init(int dayNum, int levelId, bool isFree, bool isActive, std::function<void(bool)> btnCallback);
    void OnClickEvent();
    void Clear();
    void Hide();
    void Completed();

protected:
    void BindLook() override;
};

class ChallengePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::DailyChallenge;
    static constexpr const char* kLook = "UI/ChallengePanel";
    static constexpr const char* kItemLook = ChallengeItem::kLook;
    static constexpr float kPageWidth = 900.f;

    // Builds both pages, then queues the panel.
    void Show() override;
    void Init();
    void OnDayBtnClick(bool isFree);
    void ClearCurPage();
    void ShowPreviousMonth();
    void ShowCurrentMonth();

    engine::Ref<engine::Button> levelButton;
    engine::Ref<engine::GameObject> levelButtonAd;
    std::vector<engine::Ref<ChallengeItem>> currentMonth;
    std::vector<engine::Ref<ChallengeItem>> preMonth;
    engine::Ref<engine::Text> monthText;
    engine::Ref<engine::Button> nextBtn;
    engine::Ref<engine::Button> preBtn;
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Text> targetText;
    engine::Ref<engine::Button> close;
    float offset = 0.f;
    int curPage = 1;
    int preMonthCompletedCount = 0;
    int curMonthCompletedCount = 0;

protected:
    void BindLook() override;

private:
    void BuildPage(std::vector<engine::Ref<ChallengeItem>>& cells, const engine::DateTime& month, bool currentPage,
                   int& completedCount);
    void Play(bool isFree);
    void SlideTo(float x);

    engine::DateTime now_;
    engine::Ref<engine::GameObject> currentPage_;
    engine::Ref<engine::GameObject> previousPage_;
};

}  // namespace UI::Panel

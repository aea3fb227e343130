/*
 * Drives the challenge popup: it fills two pages of day cells from the calendar rules, tracks the
 * chosen day and starts its battle. A click on a cell calls back into the panel, which clears the
 * page and rewires the play button, and then the cell writes its level and date into the global
 * BattleData that the battle load relies on. The field curPage (1 this month, 0 the previous one)
 * decides which cells get cleared and which page is hidden after a slide, so it has to be right
 * before either happens.
 */
#include "features/daily_challenge/challenge_panel.h"

#include <algorithm>
#include <string>

#include "core/global.h"
#include "engine/base/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/daily_challenge/challenge_calendar.h"
#include "ui/util.h"

namespace UI::Panel {

namespace {
// Text colours for days that can't be chosen and for the chosen day; other open days use the
// cell's own unselectedColor.
constexpr engine::Color kClosedColor{0.5f, 0.5f, 0.5f, 1.f};
constexpr engine::Color kChosenColor{1.f, 1.f, 1.f, 1.f};
}  // namespace

void ChallengeItem::BindLook() {
    engine::ui::Bind(dayBtn, *this, "");
    engine::ui::Bind(dayText, *this, "Day");
    engine::ui::Bind(bg, *this, "Selected");
    engine::ui::Bind(completed, *this, "Done");
}

// Cells are reused each time the panel is shown, so this must undo whatever Hide, Completed or a
// selection left behind. The date is not a parameter; the caller sets dateTime afterwards.
void ChallengeItem::Init(int dayNum, int level, bool free, bool active, std::function<void(bool)> btnCallback) {
    callback = std::move(btnCallback);
    isFree = free;
    isActive = active;
    levelId = level;
    GetGameObject().SetActive(true);
    if (auto* t = dayText.Get()) {
        t->GetGameObject().SetActive(true);
        t->SetText(std::to_string(dayNum));
        t->SetColor(active ? unselectedColor : kClosedColor);
    }
    engine::SetActive(bg, false);
    engine::SetActive(completed, false);
    if (auto* b = dayBtn.Get()) {
        // Listeners from the last showing would otherwise fire beside the new one, with an
        // outdated callback.
        b->onClick.RemoveAllListeners();
        b->SetInteractable(active);
        // Hide switches this image off, and a cell that was blank last month may hold a day now.
        if (auto* img = b->GetGameObject().GetComponent<engine::ui::Image>()) img->SetEnabled(true);
        if (active) {
            engine::Ref<ChallengeItem> self = this;
            Common::WireButton(b, *this, [self] {
                if (ChallengeItem* item = self.Get()) item->OnClickEvent();
            });
        }
    }
}

// The callback has to run first: through the panel it clears every open cell of the page, this one
// included, so a highlight set earlier would be wiped at once. Also called directly to preselect
// today.
void ChallengeItem::OnClickEvent() {
    if (callback) callback(isFree);
    if (auto* t = dayText.Get()) t->SetColor(kChosenColor);
    Common::Global::BattleData::GameMode = Common::GameMode::CollectCoins;
    Common::Global::BattleData::levelId = levelId;
    Common::Global::BattleData::dateInfo = dateTime;
    engine::SetActive(bg, true);
}

void ChallengeItem::Clear() {
    // Closed, blank and won cells keep their look; recolouring them here would make a closed day
    // look open.
    if (!isActive) return;
    engine::SetActive(bg, false);
    if (auto* t = dayText.Get()) t->SetColor(unselectedColor);
}

// Blanks a cell outside the month. The cell object itself stays active and only its contents
// disappear, which is why Init has to switch the text and image back on.
void ChallengeItem::Hide() {
    isActive = false;
    engine::SetActive(bg, false);
    engine::SetActive(completed, false);
    engine::SetActive(dayText, false);
    if (auto* b = dayBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->SetInteractable(false);
        if (auto* img = b->GetGameObject().GetComponent<engine::ui::Image>()) img->SetEnabled(false);
    }
}

void ChallengeItem::Completed() {
    // With isActive off, later Clear calls pass over the won cell, and without listeners it can't
    // be chosen again.
    isActive = false;
    if (auto* b = dayBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->SetInteractable(false);
    }
    engine::SetActive(completed, true);
    engine::SetActive(bg, false);
}

void ChallengePanel::BindLook() {
    engine::ui::Bind(monthText, *this, "Popup/Month");
    engine::ui::Bind(content, *this, "Popup/Viewport/Content");
    engine::ui::Bind(targetText, *this, "Popup/Target");
    engine::ui::Bind(levelButtonAd, *this, "Popup/Play/Ad");
    // The play action is set when a day is chosen.
    Common::BindButton(levelButton, *this, "Popup/Play", [] {});
    Common::BindButton(preBtn, *this, "Popup/Pre", [this] { ShowPreviousMonth(); });
    Common::BindButton(nextBtn, *this, "Popup/Next", [this] { ShowCurrentMonth(); });
    Common::BindButton(close, *this, "Popup/Close", [this] {
        // A normal level played next must not count as a challenge.
        Common::Global::BattleData::dateInfo = engine::DateTime(2023, 11, 1);
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        Hide();
    });
    // The resting x of the strip is read once, before any slide has moved it; both page positions
    // are computed from it.
    if (auto* rect = content ? content->GetComponent<engine::RectTransform>() : nullptr) offset = rect->AnchoredPosition().x;
    // Cells are appended in grid order, so a cell's index here is the same index BuildMonthGrid
    // uses. If the grid or the look is missing the list stays short, and BuildPage copes by
    // checking its size.
    auto fill = [this](std::vector<engine::Ref<ChallengeItem>>& cells, const char* path) {
        engine::Ref<engine::GameObject> grid;
        if (!engine::ui::Bind(grid, *this, path)) return;
        for (int i = 0; i < Daily::kChallengeGridCells; ++i) {
            ChallengeItem* item = Common::CreateView<ChallengeItem>(grid.Get());
            if (!item) {
                engine::Log::Error("[Challenge] the day cell look is missing");
                return;
            }
            cells.emplace_back(item);
        }
    };
    fill(currentMonth, "Popup/Viewport/Content/Current");
    fill(preMonth, "Popup/Viewport/Content/Previous");
    engine::ui::Bind(currentPage_, *this, "Popup/Viewport/Content/Current");
    engine::ui::Bind(previousPage_, *this, "Popup/Viewport/Content/Previous");
}

// Pages are rebuilt on every showing, so newly won days and a changed date appear. This also
// preselects today, which writes challenge data to BattleData before anything is pressed; the
// close button resets it.
void ChallengePanel::Show() {
    Init();
    Common::Panel::Show();
}

// Works in three ordered steps: set up the cells, preselect today, then mark won days. Marking
// comes last because it must take the highlight and the play button away again when today is
// already won.
void ChallengePanel::BuildPage(std::vector<engine::Ref<ChallengeItem>>& cells, const engine::DateTime& month,
                               bool currentPage, int& completedCount) {
    const engine::DateTime start = Daily::ChallengeStartDate();
    const std::vector<Daily::ChallengeCell> grid = Daily::BuildMonthGrid(month, now_, currentPage, start);
    ChallengeItem* todayCell = nullptr;
    engine::Ref<ChallengePanel> self = this;
    for (size_t i = 0; i < cells.size() && i < grid.size(); ++i) {
        ChallengeItem* item = cells[i].Get();
        if (!item) continue;
        const Daily::ChallengeCell& cell = grid[i];
        if (!cell.visible) {
            item->Hide();
            continue;
        }
        item->Init(cell.day, cell.level, cell.isFree, cell.isActive, [self](bool isFree) {
            if (ChallengePanel* panel = self.Get()) panel->OnDayBtnClick(isFree);
        });
        // Needed before any click, since OnClickEvent copies it into BattleData.
        item->dateTime = cell.date;
        if (cell.isFree) todayCell = item;
    }
    // No cell of the previous month is free, so building that page leaves the selection on today.
    if (todayCell) todayCell->OnClickEvent();
    const std::vector<int> done = Daily::DoneDays(month);
    completedCount = static_cast<int>(done.size());
    const int first = Daily::GetFirstOfWeekInMonth(month).first;
    for (int day : done) {
        // Maps a day to its cell: with the 1st on a Wednesday (first 3), day 5 lands at 3 + 5 - 1
        // = 7.
        const size_t index = static_cast<size_t>(first + day - 1);
        if (index >= cells.size()) continue;
        if (ChallengeItem* item = cells[index].Get()) item->Completed();
        if (currentPage && day == now_.Day())
            if (auto* b = levelButton.Get()) b->SetInteractable(false);
    }
}

void ChallengePanel::Init() {
    // One moment serves the whole showing, so both pages, the titles and the totals agree even if
    // midnight passes while the panel is open.
    now_ = engine::WallClock::Now();
    // Set before the pages are built, because preselecting today clears the cells of the page
    // curPage names.
    curPage = 1;
    engine::SetText(monthText, Daily::MonthKey(now_));
    if (auto* b = nextBtn.Get()) b->SetInteractable(false);
    if (auto* b = preBtn.Get()) b->SetInteractable(true);
    if (auto* rect = content ? content->GetComponent<engine::RectTransform>() : nullptr) {
        // A slide still running from the last showing would pull the strip away from the position
        // set next.
        engine::TweenManager::Kill(rect->GetGameObject());
        rect->SetAnchoredPosition({offset, rect->AnchoredPosition().y});
    }
    engine::SetActive(currentPage_, true);
    engine::SetActive(previousPage_, false);
    BuildPage(currentMonth, now_, true, curMonthCompletedCount);
    BuildPage(preMonth, now_.AddMonths(-1), false, preMonthCompletedCount);
    if (auto* t = targetText.Get())
        t->SetText(std::to_string(curMonthCompletedCount) + "/" +
                   std::to_string(engine::DateTime::DaysInMonth(now_.Year(), now_.Month())));
}

// Drops the selection and locks play until a day is chosen again. BattleData keeps the last
// choice, but it can't be started from here while the button is off.
void ChallengePanel::ClearCurPage() {
    for (auto& cell : curPage == 1 ? currentMonth : preMonth)
        if (ChallengeItem* item = cell.Get()) item->Clear();
    if (auto* b = levelButton.Get()) b->SetInteractable(false);
    engine::SetActive(levelButtonAd, false);
}

void ChallengePanel::OnDayBtnClick(bool isFree) {
    ClearCurPage();
    engine::Button* b = levelButton.Get();
    if (!b) return;
    b->SetInteractable(true);
    // Each choice replaces the play action; without this, one press would run the actions of all
    // days clicked so far.
    b->onClick.RemoveAllListeners();
    engine::Ref<ChallengePanel> self = this;
    Common::WireButton(b, *this, [self, isFree] {
        if (ChallengePanel* panel = self.Get()) panel->Play(isFree);
    });
    engine::SetActive(levelButtonAd, !isFree);
}

void ChallengePanel::Play(bool isFree) {
    // Locked first, so a second press can't load the battle or ask for an ad twice.
    if (auto* b = levelButton.Get()) b->SetInteractable(false);
    if (isFree) {
        Common::Util::LoadBattle(false);
        return;
    }
    Common::Global::RewardAdsCommonMethod([] { Common::Util::LoadBattle(false); }, {});
}

// Call it after curPage is updated, as the page to hide is the one curPage does not name.
void ChallengePanel::SlideTo(float x) {
    // Both pages show while the strip slides; afterwards only the page in view does.
    for (auto* page : {currentPage_.Get(), previousPage_.Get()})
        if (page) page->SetActive(true);
    engine::Ref<engine::GameObject> hidden = curPage == 1 ? previousPage_ : currentPage_;
    if (auto* rect = content ? content->GetComponent<engine::RectTransform>() : nullptr) {
        // Switching back and forth within 0.3 s would otherwise leave two tweens moving the strip
        // to different places.
        engine::TweenManager::Kill(rect->GetGameObject());
        engine::TweenAnchorPosX(*rect, x, 0.3f).OnComplete([hidden] {
            engine::SetActive(hidden, false);
        });
    } else if (engine::GameObject* page = hidden.Get()) {
        page->SetActive(false);
    }
}

void ChallengePanel::ShowPreviousMonth() {
    // Runs while curPage still names the page being left, so that page loses its highlight.
    ClearCurPage();
    curPage = 0;
    SlideTo(offset + kPageWidth);
    if (auto* b = nextBtn.Get()) b->SetInteractable(true);
    if (auto* b = preBtn.Get()) b->SetInteractable(false);
    const engine::DateTime month = now_.AddMonths(-1);
    engine::SetText(monthText, Daily::MonthKey(month));
    if (auto* t = targetText.Get())
        t->SetText(std::to_string(preMonthCompletedCount) + "/" +
                   std::to_string(engine::DateTime::DaysInMonth(month.Year(), month.Month())));
}

// Today is not preselected again on the way back, so play stays locked until a day is clicked.
void ChallengePanel::ShowCurrentMonth() {
    ClearCurPage();
    curPage = 1;
    SlideTo(offset);
    if (auto* b = nextBtn.Get()) b->SetInteractable(false);
    if (auto* b = preBtn.Get()) b->SetInteractable(true);
    engine::SetText(monthText, Daily::MonthKey(now_));
    if (auto* t = targetText.Get())
        t->SetText(std::to_string(curMonthCompletedCount) + "/" +
                   std::to_string(engine::DateTime::DaysInMonth(now_.Year(), now_.Month())));
}

}  // namespace UI::Panel

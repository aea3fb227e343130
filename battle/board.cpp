/*
 * Turns a level's rows of cell codes into bubbles in the grid, fits the number of visible rows to
 * the height available, and moves the board to where it is played. Init stores the level,
 * GeneratorBoard fills the grid from it, and the win rule, score keeper and start reports are then
 * made from the finished grid. The cell size and visible row count are static, so the aim code
 * reads the same values. BoardAnim derives its heights from the row count, so it belongs after the
 * build.
 */
#include "battle/board.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "battle/battle_services.h"
#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_templates.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/templates.h"

namespace Battle {

namespace {

// The view grows in steps of two and is tested before each step, so it can end one above this
// value, at kSlotRows, but no higher.
constexpr int kMaxVisibleRows = BubbleMatrix::kSlotRows - 1;

}  // namespace

Board::Board() = default;

PrefabMap::BubblePrefabMap& Board::BubblePrefabs() {
    if (PrefabMap* map = PrefabMap::Current()) return map->bubblePrefabMap;
    return ownPrefabs_;
}

// Prefers the board's own anchor. GeneratorBoard first moves that anchor to the HUD marker's
// height, so after a build both sources agree when both exist.
float Board::AnchorHeight() const {
    if (auto* anchor = boardPos.Get()) return anchor->GetTransform().Position().y;
    if (auto* marker = hudBoardPos.Get()) return marker->GetTransform().Position().y;
    return 0.f;
}

float Board::TopLineHeight() const {
    if (auto* marker = hudTopLinePos.Get()) return marker->GetTransform().Position().y;
    return AnchorHeight() + kDefaultTopLineAbove;
}

void Board::Init(const Config::Level& level, const Config::LevelInfo& levelInfo) {
    levelConfig = level;
    // Must follow the copy into levelConfig, which it reads, and precede the rest of Init: it sets
    // bubbleMatrix, dereferenced just below, and places the bubbles that are counted.
    GeneratorBoard();

    BubbleMatrix& grid = *bubbleMatrix;
    // The level's own mode picks the rule, not the mode the battle was started in.
    victoryCondition = MakeVictoryCondition(level.mode, grid, [this] { return startPos.x; });
    scoreCalculation = std::make_unique<ScoreCalculation>(levelInfo);

    // The pop tasks are credited with the board's starting colours; they reach the saved
    // tasks only if the level is won.
    int all = 0, blue = 0, green = 0, red = 0, yellow = 0;
    // A colour outside the four cases counts in the total only: 4 blue, 3 red and 2 of another
    // colour report 9, 4, 0, 3 and 0.
    for (Bubble::Bubble* b : grid.ColorBubbles()) {
        ++all;
        switch (b->Info.bubbleColor) {
            case Bubble::BubbleColor::Blue: ++blue; break;
            case Bubble::BubbleColor::Green: ++green; break;
            case Bubble::BubbleColor::Red: ++red; break;
            case Bubble::BubbleColor::Yellow: ++yellow; break;
            default: break;
        }
    }
    using Manager::DailyTaskType;
    const Manager::TaskEventArg events[] = {{DailyTaskType::PopAll, all},
                                            {DailyTaskType::PopBlue, blue},
                                            {DailyTaskType::PopGreen, green},
                                            {DailyTaskType::PopRed, red},
                                            {DailyTaskType::PopYellow, yellow}};
    ITaskSink& tasks = Common::Services::Get<ITaskSink>();
    for (const auto& e : events) tasks.OnTriggerTask(e);
    TrackLevelStart();
}

// Works in a fixed order: cell size, colour list, rows, slots, anchor, view, then the board's
// height, each using results of the earlier steps. The colour list is reset here but the grid is
// not, so rows left from an earlier battle must be gone before the call.
void Board::GeneratorBoard() {
    PrefabMap::BubblePrefabMap& prefabs = BubblePrefabs();
    const engine::Vec2 cell = Bubble::TemplateCellSize(BubbleType::Blue);
    if (prefabs.GetBubblePrefab(BubbleType::Blue) && cell.x > 0.f && cell.y > 0.f) {
        bubbleWidth = cell.x;
        bubbleHeight = cell.y;
    } else {
        // The size is static, so what stays is the default or the size found by an earlier battle.
        engine::Log::Error("[Board] the blue bubble template is missing; the cell size stays " +
                           std::to_string(bubbleWidth) + " x " + std::to_string(bubbleHeight));
    }
    bubbleMatrix = &BubbleMatrix::Instance();
    currentLevelBubbleColors.clear();
    isHaveWheel = false;

    const auto& rows = levelConfig.levelData;
    // The colours are collected in a pass of their own because every cell's prefab lookup below
    // receives the complete list, including colours that first appear in later rows.
    for (const auto& row : rows) {
        for (int code : row) {
            if (!Bubble::IsPlainColor(code)) continue;
            const auto type = static_cast<BubbleType>(code);
            if (std::find(currentLevelBubbleColors.begin(), currentLevelBubbleColors.end(), type) ==
                currentLevelBubbleColors.end())
                currentLevelBubbleColors.push_back(type);
        }
    }

    const int levelRows = static_cast<int>(rows.size());
    const float w = bubbleWidth;
    const float h = bubbleHeight;
    std::vector<AttachmentPrefab> attachments;
    for (int i = 0; i < levelRows; ++i) {
        const auto& source = rows[i];
        const int width = BubbleMatrix::GetColumns(i);
        int n = static_cast<int>(source.size());
        if (n > width) {
            // The grid's cells are 11 wide at most; extra cells have nowhere to go.
            engine::Log::Error("[Board] level " + std::to_string(levelConfig.level) + " row " + std::to_string(i) +
                               " has " + std::to_string(n) + " cells; the last " + std::to_string(n - width) +
                               " are left out");
            n = width;
        }
        BubbleMatrix::BubbleRow gridRow;
        gridRow.reserve(n);
        for (int j = 0; j < n; ++j) {
            const int v = source[j];
            // Empty and rejected cells still take a place in the row, so the index of a bubble in
            // gridRow stays equal to its column j.
            if (v == 0) {
                gridRow.emplace_back();
                continue;
            }
            if (std::string why = PrefabMap::BubblePrefabMap::CheckCellCode(v); !why.empty()) {
                engine::Log::Error("[Board] level " + std::to_string(levelConfig.level) + " row " + std::to_string(i) +
                                   " column " + std::to_string(j) + ": cell code " + std::to_string(v) + " (" + why +
                                   ") is left empty");
                gridRow.emplace_back();
                continue;
            }
            if (v == static_cast<int>(BubbleType::Windmill)) isHaveWheel = true;
            // A fresh copy for each cell: the lookup gets a mutable pointer, and whatever it does
            // to the list must not reach the next cell or the board's own list.
            std::vector<BubbleType> colors = currentLevelBubbleColors;
            std::optional<BubblePrefab> prefab = prefabs.GetBubblePrefab(v, &colors);
            Bubble::Bubble* bubble = prefab ? prefab->Instantiate(&GetGameObject()) : nullptr;
            if (!bubble) {
                engine::Log::Error("[Board] level " + std::to_string(levelConfig.level) + " row " + std::to_string(i) +
                                   " column " + std::to_string(j) + ": no template for cell code " +
                                   std::to_string(v) + "; left empty");
                gridRow.emplace_back();
                continue;
            }
            attachments.clear();
            prefabs.GetAttachmentPrefabList(v, attachments);
            for (const AttachmentPrefab& a : attachments) {
                engine::GameObject* go = engine::Templates::Instantiate(a.path, &bubble->GetGameObject());
                if (!go) continue;
                go->GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
                go->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
                go->GetTransform().SetLocalEulerZ(0.f);
                auto* attachment = go->GetComponent<Bubble::BaseAttachment>();
                // An attachment object without the component, or one the bubble refuses, is
                // destroyed at once so that it does not stay behind as a child of the bubble. The
                // back link is set only on an accepted one.
                if (!attachment || !bubble->AddAttachment(*attachment)) {
                    engine::DestroyImmediate(*go);
                    continue;
                }
                attachment->bubble = bubble;
            }
            // Centres the row on the board by its own cell count. With w = 0.58, a row of 11 runs
            // from x = -2.90 to 2.90 and a row of 10 from -2.61 to 2.61, which gives the half-cell
            // stagger. With 10 rows and h = 0.5, row 0 lies at y = 5.0 and row 9 at 0.5.
            bubble->GetTransform().SetLocalPosition({w / 2 + j * w - n * w / 2, levelRows * h - i * h, 0.f});
            // In a MapPos x is the row and y the column, the reverse of their use in world
            // positions.
            bubble->Info.mapPos = {i, j};
            bubble->SetSpriteOrder(i + 1, std::string(Bubble::kBubbleLayer));
            gridRow.emplace_back(bubble);
        }
        bubbleMatrix->AddRow(std::move(gridRow));
    }
    // Needs the final rows and cell size; the slot lookups further down read what it sets up.
    bubbleMatrix->InitBubbleSlot(bubbleWidth, bubbleHeight);

    // Has to happen before AnchorHeight is read below, otherwise the view would be measured from
    // the anchor's old height.
    if (auto* anchor = boardPos.Get()) {
        const float y = hudBoardPos.Get() ? hudBoardPos->GetTransform().Position().y : anchor->GetTransform().Position().y;
        anchor->GetTransform().SetPosition({0.f, y, 0.f});
    }

    // The view is chosen afresh for every build, so the mascot mode's lowering never adds
    // up over battles; a cell height of zero cannot make it spin.
    visibleRows = kStartVisibleRows;
    const float anchorY = AnchorHeight();
    const float topY = TopLineHeight();
    // With the anchor at 0, the top line at 8.4 and cells 0.5 high, the count climbs from 7 to 17,
    // the first step where 0.5 times the count reaches the line (8.5), if the cap allows it.
    if (bubbleHeight > 1e-4f) {
        while (topY > bubbleHeight * visibleRows + anchorY && visibleRows < kMaxVisibleRows) visibleRows += 2;
    } else {
        engine::Log::Error("[Board] the cell height is zero; the view keeps " + std::to_string(visibleRows) + " rows");
    }

    const bool marsMode = levelConfig.mode == GameMode::SaveTheMars;
    if (marsMode) {
        // The start cell is column 5 of the row just below the level's last one; the fallback
        // names the same cell when no slot exists there.
        if (BubbleSlot* slot = bubbleMatrix->GetBubbleSlot(levelRows, 5)) startPos = slot->mapPos;
        else startPos = {levelRows, 5};
        if (auto* m = mars.Get()) m->GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
        // Two rows fewer lower the resting height of a short board by up to two cells. The floor
        // of 1 keeps the count positive.
        visibleRows = std::max(1, visibleRows - 2);
    }
    if (auto* m = mars.Get()) m->SetActive(marsMode);
    if (auto* bg = topBg.Get()) bg->SetActive(marsMode);

    if (auto* line = topLine.Get()) {
        const BubbleSlot* first = bubbleMatrix->GetBubbleSlot(0, 0);
        const float y = first ? first->position.y : 0.f;
        line->GetTransform().SetLocalPosition({0.f, y + 0.14f, 0.f});
    }

    // Until the entry slide runs, the board already rests where shots land.
    engine::Vec3 p = GetTransform().Position();
    // Comes last because RestingHeight depends on the final row count, anchor and visibleRows.
    GetTransform().SetPosition({p.x, RestingHeight(), p.z});
}

// With 17 visible rows, 10 grid rows and cells 0.5 high the board rests 3.5 above the anchor,
// putting row 0 at 8.5, the top of the view. Once the grid has as many rows as the view, the board
// rests at the anchor itself and the extra rows reach above the view.
float Board::RestingHeight() const {
    const int rows = bubbleMatrix ? bubbleMatrix->BubbleMatrixRow() : 0;
    return AnchorHeight() + bubbleHeight * std::max(0, visibleRows - rows);
}

// Starts the board 4 units above the point one grid height below its rest. With 20 rows of 0.5, 17
// visible and the anchor at 0, it goes from -6 to 0 in about 0.72 s. A grid less than 4 units high
// starts above its rest and slides down. The duration follows from the start height's distance to
// 0, not from the path length.
float Board::BoardAnim() {
    const int rows = bubbleMatrix ? bubbleMatrix->BubbleMatrixRow() : 0;
    const float end = RestingHeight();
    const float start = end - bubbleHeight * rows + 4.f;
    const float duration = std::fabs(start) / 8.3f;
    engine::Vec3 p = GetTransform().Position();
    GetTransform().SetPosition({p.x, start, p.z});
    // The new serial makes a slide that is still running stop at its next frame, so two slides
    // never move the board against each other.
    SlideRoutine(start, end, duration, ++slideSerial_).Forget();
    return duration;
}

engine::Task<> Board::SlideRoutine(float start, float end, float duration, uint32_t serial) {
    float elapsed = 0.f;
    while (elapsed < duration) {
        co_await engine::NextFrame();
        // Checked right after the wait, since another BoardAnim may have run in the meantime; past
        // this point the old slide must not write the position.
        if (serial != slideSerial_) co_return;
        elapsed += engine::Time::DeltaTime();
        engine::Vec3 p = GetTransform().Position();
        GetTransform().SetPosition({p.x, engine::Lerp(start, end, std::min(elapsed / duration, 1.f)), p.z});
    }
    // Sets the exact end height. A duration of zero skips the loop, and with it the division, and
    // lands here directly.
    engine::Vec3 p = GetTransform().Position();
    GetTransform().SetPosition({p.x, end, p.z});
}

engine::Vec3 Board::Position() const { return GetTransform().Position(); }

// Limits downward moves only, and counts the level file's rows rather than the grid's current
// ones. With 20 level rows, 17 visible, cells 0.5 high and the anchor at 0, a y below -1.5 is
// raised to -1.5.
void Board::SetPosition(engine::Vec3 value) {
    const int levelRows = static_cast<int>(levelConfig.levelData.size());
    const float anchorY = AnchorHeight();
    if (value.y + bubbleHeight * levelRows < anchorY + bubbleHeight * visibleRows) {
        value.y = anchorY + bubbleHeight * (visibleRows - levelRows);
    }
    GetTransform().SetPosition(value);
}

LandingFrame Board::GetLandingFrame() const { return {bubbleWidth, bubbleHeight, visibleRows, AnchorHeight()}; }

engine::Vec2 Board::NewPosToResult(MapPos pos) const {
    const int rows = bubbleMatrix ? bubbleMatrix->BubbleMatrixRow() : 0;
    return BubbleMatrix::LandingPosition(pos, rows, GetLandingFrame());
}

std::vector<std::pair<BubbleType, int>> Board::GetCurRowsBubbleType() const {
    return bubbleMatrix ? bubbleMatrix->GetBubbleTypeByRows(findBubbleTypeRowCount)
                        : std::vector<std::pair<BubbleType, int>>{};
}

// The number is the win rule's target amount, whatever the mode counts; before Init there is no
// rule and the answer is "0".
std::string Board::GetAllNormalBubble() const {
    return victoryCondition ? std::to_string(victoryCondition->GetTargetAmount()) : std::string("0");
}

void Board::ResetAllColorBubbles() {
    if (!bubbleMatrix) return;
    for (Bubble::Bubble* b : bubbleMatrix->Bubbles()) b->CancelAimed();
}

int Board::GetBubbleCount() const { return bubbleMatrix ? static_cast<int>(bubbleMatrix->Bubbles().size()) : 0; }

// Reports the level id held in the battle's global data, not the one in levelConfig. Exceptions
// end here as log lines, so a failing tracker cannot break off the battle flow that called it.
void Board::TrackLevel(const std::function<void(int)>& call, const char* tracked, const char* failed) {
    const int levelId = Common::Global::BattleData::levelId;
    if (!call) return;
    try {
        call(levelId);
        engine::Log::Info(std::string("[OPPO Analytics] Level ") + tracked + " tracked: Level " + std::to_string(levelId));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[OPPO Analytics] Failed to track level ") + failed + ": " + e.what());
    } catch (...) {
        engine::Log::Error(std::string("[OPPO Analytics] Failed to track level ") + failed + ": unknown error");
    }
}

void Board::TrackLevelStart() {
    // The service is looked up inside the lambda, so an exception from the lookup is caught by
    // TrackLevel as well.
    TrackLevel([](int id) { Common::Services::Get<ILevelTracking>().TrackLevelStart(id); }, "start", "start");
}
void Board::TrackLevelSuccess() {
    TrackLevel([](int id) { Common::Services::Get<ILevelTracking>().TrackLevelSuccess(id); }, "success", "success");
}
void Board::TrackLevelFailed() {
    TrackLevel([](int id) { Common::Services::Get<ILevelTracking>().TrackLevelFailed(id); }, "failed", "failed");
}

}  // namespace Battle

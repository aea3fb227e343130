/*
 * Works out the consequences of a bubble landing on the board. The aim callbacks and the landing
 * share one cell search, then a pass changes bubble states, a scan over the grid collects the
 * bubbles whose state moved on, and a coroutine tail removes them, drops what floats, scores,
 * animates and either starts another pass or ends the turn. Passes and tail communicate through
 * lists on the Board (needDestroyBubbles, needDroppedBubbles, nextTurnTriggerBubbles) and through
 * matchResult. A pass must scan, then call RememberStates, then start the tail, because the tail's
 * own scan compares against the states just stored.
 */
#include "battle/board_turn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/battle_services.h"
#include "battle/bubbles/bubble_anim.h"
#include "core/constant.h"
#include "core/counters.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/anim/animator.h"
#include "engine/base/json.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "platform/analytics.h"

namespace Battle {

using Bubble::AttachDetectType;
using Bubble::BubbleState;
using Bubble::SkillType;
using BubbleT = Bubble::Bubble;
using Common::EventCenter;
using Common::EventType;

namespace {

// Packs the index into the high half and the generation into the low half, so index 2 with
// generation 5 becomes 0x200000005. The state lists are sorted and searched by this number.
uint64_t Key(const BubbleT& b) {
    const engine::ObjectId id = b.GetObjectId();
    return (uint64_t{id.index} << 32) | id.generation;
}

// Compares resolved pointers, so a null b would match any entry whose object is gone. Callers pass
// a live bubble or test for null first.
bool Contains(const BoardTurn::BubbleRefs& list, const BubbleT* b) {
    return std::any_of(list.begin(), list.end(), [b](const engine::Ref<BubbleT>& r) { return r.Get() == b; });
}

void AddOnce(BoardTurn::BubbleRefs& list, BubbleT* b) {
    if (!Contains(list, b)) list.emplace_back(b);
}

// Keeps the order but drops references whose bubble is gone, so the result can be shorter than the
// input. Use the raw pointers before the next suspension; across a co_await, hold references
// instead.
std::vector<BubbleT*> Resolve(const BoardTurn::BubbleRefs& list) {
    std::vector<BubbleT*> out;
    out.reserve(list.size());
    for (const auto& r : list) {
        if (BubbleT* b = r.Get()) out.push_back(b);
    }
    return out;
}

BoardTurn::BubbleRefs ToRefs(const std::vector<BubbleT*>& list) {
    BoardTurn::BubbleRefs out;
    out.reserve(list.size());
    for (BubbleT* b : list) out.emplace_back(b);
    return out;
}

// A bubble that no longer exists counts as type 0, so the list of types built from matchBubbles
// keeps one entry per bubble.
int TypeOf(const engine::Ref<BubbleT>& r) {
    const BubbleT* b = r.Get();
    return b ? static_cast<int>(b->Info.bubbleType) : 0;
}

}  // namespace

BoardTurn::BoardTurn(Board& board) : board_(board) {}

// Calling this again returns the turn already on the object, so the stored states and the
// cancellation source are not duplicated.
BoardTurn& BoardTurn::AddTo(Board& board) {
    engine::GameObject& go = board.GetGameObject();
    if (BoardTurn* turn = go.GetComponent<BoardTurn>()) return *turn;
    return go.AddComponent<BoardTurn>(board);
}

// Cancels the token that Bound hands to every task it spawns.
void BoardTurn::OnDestroy() { cts_.Cancel(); }

BubbleMatrix& BoardTurn::Matrix() const {
    return board_.bubbleMatrix ? *board_.bubbleMatrix : BubbleMatrix::Instance();
}

// An animation already marked for destruction is treated as absent. The answer can change while a
// task is suspended, so callers ask again after a wait instead of keeping the pointer.
Animation* BoardTurn::Anim() const {
    Animation* a = _animation.Get();
    return a && !a->IsMarkedForDestroy() ? a : nullptr;
}

// Zero also stands for "no counter", so the check for a failed level tests ShotCounter::Current()
// separately before it trusts this number.
int BoardTurn::ShotsLeft() const {
    const ShotCounter* hand = ShotCounter::Current();
    return hand ? hand->CurrentBubbles() : 0;
}

// ---- aiming ----

std::pair<engine::Vec2, MapPos> BoardTurn::OnRayCastBoardTop(engine::Vec2 rayCastPos) {
    BubbleMatrix& m = Matrix();
    auto [pos, cell] = m.FindCloseEmptyBubblePos(rayCastPos, Board::bubbleWidth);
    const LandingFrame frame = board_.GetLandingFrame();
    // The height comes from the row count instead of the found cell. A grid with fewer rows than
    // the view still has its ceiling at visibleRows, hence the max.
    pos.y = Board::bubbleHeight * static_cast<float>(std::max(m.BubbleMatrixRow(), Board::visibleRows)) + frame.anchorY;
    if (m.IsNotEmpty(cell, true)) return Landing(cell, rayCastPos);  // the ceiling row is full
    return {pos, cell};
}

std::pair<engine::Vec2, MapPos> BoardTurn::OnRayCastBubble(engine::Vec2 rayCastPos, engine::GameObject& bubbleGo) {
    const BubbleT* hit = bubbleGo.GetComponent<BubbleT>();
    // With no bubble on the hit object, the ray point is returned unchanged with a default cell.
    if (!hit) return {rayCastPos, MapPos{}};
    const auto [pos, cell] = Matrix().FindCloseEmptyBubblePos(hit, rayCastPos, board_.GetLandingFrame());
    // No empty neighbour: the hit bubble's own cell comes back, and it takes no shot.
    if (cell == hit->Info.mapPos) return Landing(cell, rayCastPos);
    return {pos, cell};
}

// The position is computed from the cell finally chosen, not from the candidate, so the two halves
// of the answer always belong together.
std::pair<engine::Vec2, MapPos> BoardTurn::Landing(MapPos candidate, engine::Vec2 near) const {
    const MapPos cell = LandingCell(candidate, near);
    return {board_.NewPosToResult(cell), cell};
}

// ---- the first pass ----

void BoardTurn::EnterPlayerTurn(BubbleT& bubble, engine::Vec3 pos) {
    bubble.GetTransform().SetPosition(pos);
    bubble.SetSpriteOrder(10000, "Bubble");
    OnNewTurnStart(bubble);
}

MapPos BoardTurn::LandingCell(MapPos pos, std::optional<engine::Vec2> near) const {
    // Rows run from 0 to rows inclusive: index rows is the line just below the grid and is
    // accepted without an occupancy test. With 10 rows, a candidate in row 12 is clamped to row 10
    // and accepted at once.
    BubbleMatrix& m = Matrix();
    const int rows = m.BubbleMatrixRow();
    auto accepts = [&](MapPos p) {
        if (p.x < 0 || p.x > rows || p.y < 0 || p.y >= BubbleMatrix::GetColumns(p.x)) return false;
        return p.x == rows || !m.IsNotEmpty(p, true);
    };
    // The row is clamped first because the number of columns depends on the row.
    MapPos start{std::clamp(pos.x, 0, rows), pos.y};
    start.y = std::clamp(start.y, 0, BubbleMatrix::GetColumns(start.x) - 1);
    if (accepts(start)) return start;
    // Ring by ring outwards; within the first ring that has a free cell, the one nearest to
    // `near` (the first in search order on a tie, or without a point).
    std::vector<MapPos> seen{start};
    std::vector<MapPos> ring{start};
    while (!ring.empty()) {
        std::vector<MapPos> next;
        const MapPos* best = nullptr;
        float bestDistance = 0.f;
        for (const MapPos at : ring) {
            for (MapPos n : m.GetNeighboursPos(at)) {
                // Cells outside the grid are neither recorded nor expanded, which keeps the search
                // finite: each valid cell enters seen at most once.
                if (n.x < 0 || n.x > rows || n.y < 0 || n.y >= BubbleMatrix::GetColumns(n.x)) continue;
                if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
                seen.push_back(n);
                next.push_back(n);
            }
        }
        // The whole ring is gathered before any cell is judged, so the comparison by distance
        // covers every free cell of that ring. The strict comparison below lets the earlier cell
        // win a tie.
        for (const MapPos& n : next) {
            if (!accepts(n)) continue;
            if (!near) return n;
            const float d = engine::Vec2::Distance(board_.NewPosToResult(n), *near);
            if (!best || d < bestDistance) {
                // Points into next, which no longer grows at this stage, so the pointer stays
                // valid until the return.
                best = &n;
                bestDistance = d;
            }
        }
        if (best) return *best;
        ring = std::move(next);
    }
    return MapPos{rows, 0};  // the row below the last always takes a bubble
}

void BoardTurn::OnNewTurnStart(BubbleT& bubble) {
    engine::Log::Info("[Board] turn start");
    BubbleMatrix& m = Matrix();
    // These lists and the counter span the turn. A chained pass clears only the destroy and drop
    // lists, so the count and the waiting animations accumulate until the next landing.
    board_.oneTurnDestroyBubbleCount = 0;
    board_.isUseItem = false;
    board_.needDestroyBubbles.clear();
    board_.needDroppedBubbles.clear();
    board_.waitPlayAnimBubbles.clear();

    auto result = std::make_shared<MatchResult>();
    result->shooterBubble = &bubble;
    // hitBubbles ends up with three lists indexed by radius minus one: entry 0 holds radius 1,
    // entry 2 holds radius 3.
    for (int radius = 1; radius <= 3; ++radius) {
        MatchResult::BubbleList ring;
        for (BubbleT* b : m.GetRingByRadius(&bubble, radius)) ring.emplace_back(b);
        result->hitBubbles.push_back(std::move(ring));
    }
    board_.matchResult = result;

    // Types above 7000 are handled as items: they set isUseItem and are not made children of the
    // board, unlike other shots.
    if (static_cast<int>(bubble.Info.bubbleType) > 7000) {
        board_.isUseItem = true;
    } else {
        bubble.GetTransform().SetParent(&board_.GetTransform(), true);
    }
    // Must be read before Insert, which can add a row. A shot that opens a thirteenth row leaves
    // 12 here, and the tail later passes that 12 to BoardAddRow to work out the scroll.
    board_.preBubbleMapRowCount = m.BubbleMatrixRow();

    if (bubble.Info.skillType == SkillType::Normal) {
        const MapPos cell = LandingCell(bubble.Info.mapPos);
        if (!(cell == bubble.Info.mapPos)) {
            engine::Log::Warning("[Board] landing cell (" + std::to_string(bubble.Info.mapPos.x) + ", " +
                                 std::to_string(bubble.Info.mapPos.y) + ") cannot take the shot; it goes to (" +
                                 std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")");
            // The corrected cell is written back before anything below reads mapPos. The bubble is
            // moved to match only if the grid has a slot there; otherwise it keeps its flight
            // position until later code places it.
            bubble.Info.mapPos = cell;
            if (const BubbleSlot* slot = m.GetBubbleSlot(cell.x, cell.y)) {
                bubble.GetTransform().SetLocalPosition(engine::Vec3{slot->position.x, slot->position.y, 0.f});
            }
        }
        // The chosen cell may still hold a live Air bubble. It gets its hit before the shot is
        // inserted into the same cell.
        if (BubbleT* air = m.GetBubble(cell); BubbleT::IsLive(air) && air->Info.bubbleType == BubbleType::Air) {
            air->OnHit(&bubble);
        }
        m.Insert(&bubble);
        // Neighbours react before the colour group is gathered, so the group reflects whatever
        // those hits changed. Swapping the two steps could match a bubble that its hit was about
        // to alter.
        for (BubbleT* n : m.FindNeighbours(&bubble)) {
            if (n != &bubble) n->OnHit(&bubble);
        }
        std::vector<BubbleT*> group = m.ColorCluster(&bubble);
        if (group.size() >= 3) {
            for (BubbleT* member : group) member->OnColorMatched(&bubble);
        }
    } else {
        // A shot with a skill fires on itself and is not inserted into the grid. CollectAdvanced
        // scans the grid, so the shot has to be added to the destroy list by hand, and the call to
        // Advanced is made just to note its state.
        bubble.OnMatched(&bubble);
        board_.needDestroyBubbles.emplace_back(&bubble);
        (void)Advanced(bubble);
    }
    // False means that in this pass an advanced bubble is queued to fire again only if it is now
    // in the Trigger state.
    CollectAdvanced(false);
    RememberStates();
    StartTail();
}

// ---- state bookkeeping ----

bool BoardTurn::Advanced(BubbleT& bubble) {
    // Each call appends to nextSeen_ whatever the answer, so a scan must be closed by one
    // RememberStates. Otherwise the entries of two scans would mix.
    const bool flagged = bubble.IsStateChange();
    const BubbleState now = bubble.GetState();
    const uint64_t key = Key(bubble);
    nextSeen_.emplace_back(key, now);
    if (now <= BubbleState::Idle) return false;
    // The binary search compares keys alone and relies on lastSeen_ being sorted, which
    // RememberStates guarantees.
    auto it = std::lower_bound(lastSeen_.begin(), lastSeen_.end(), std::make_pair(key, BubbleState::Idle),
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    // A bubble unknown to the last scan is assumed to have been Idle, so it counts as advanced the
    // first time it is seen above Idle. One noted as Trigger and still Trigger, with no change
    // flag, does not.
    const BubbleState before = (it != lastSeen_.end() && it->first == key) ? it->second : BubbleState::Idle;
    return flagged || now != before;
}

void BoardTurn::RememberStates() {
    // Every scan covers the whole grid, and a bubble that left the grid never comes back.
    std::sort(nextSeen_.begin(), nextSeen_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Swapping replaces the old notes entirely, so bubbles missing from this scan drop out, and
    // both vectors keep their storage for the next one.
    lastSeen_.swap(nextSeen_);
    nextSeen_.clear();
}

void BoardTurn::QueueNextRound(BubbleT& bubble) {
    board_.nextTurnTriggerBubbles.emplace_back(&bubble);
    // The waiting list takes a bubble once even if several passes queue it; WinSequence later
    // calls PlayAnim for each entry.
    AddOnce(board_.waitPlayAnimBubbles, &bubble);
}

void BoardTurn::CollectAdvanced(bool anyStateQueues) {
    for (BubbleT* b : Matrix().Bubbles()) {
        if (!Advanced(*b)) continue;
        board_.needDestroyBubbles.emplace_back(b);
        const bool queues = anyStateQueues || b->GetState() == BubbleState::Trigger;
        if (b->Info.IsNextRoundTrigger && queues) QueueNextRound(*b);
    }
}

// ---- chained pass ----

void BoardTurn::EnterNextTurn() {
    // A fresh result has no shooterBubble, so the tail of a chained pass orders its waves from the
    // first collected bubble instead of from the shot.
    board_.matchResult = std::make_shared<MatchResult>();
    board_.needDestroyBubbles.clear();
    board_.needDroppedBubbles.clear();
    engine::Log::Info("[Board] chained pass");
    board_.preBubbleMapRowCount = Matrix().BubbleMatrixRow();
    BubbleRefs taken;
    // The queue is emptied before anything fires, because this pass may queue bubbles for the one
    // after it. Left in place, the old entries would make the tail start yet another pass every
    // time.
    taken.swap(board_.nextTurnTriggerBubbles);
    for (const auto& ref : taken) {
        if (BubbleT* b = ref.Get()) b->OnMatched(b);
    }
    CollectAdvanced(true);
    RememberStates();
    StartTail();
}

// The task is detached: callers return as soon as the tail first suspends, and no caller can await
// its end.
void BoardTurn::StartTail() { Bound(DroppedBubbleDetection()).Forget(); }

engine::Task<> BoardTurn::Bound(engine::Task<> task) {
    return engine::Spawn(*this, std::move(task), cts_.Token());
}

// ---- removal and scroll ----

void BoardTurn::DestroyBubbles(const BubbleRefs& bubbles, bool isDropped) {
    if (bubbles.empty()) return;
    // References whose bubble has gone are dropped here, so the matrix receives live pointers
    // only.
    const std::vector<BubbleT*> list = Resolve(bubbles);
    Matrix().RemoveBubbles(list, isDropped);
}

// Taking a view of 10 rows: 14 to 12 gives 2; 12 to 8 gives 2, since only two rows were outside
// the view; 9 to 7 gives 0. Growing from 9 to 12 gives -2, and from 11 to 12 gives -1.
int BoardTurn::ScrollRows(int preRowNum, int rowsNow, int visibleRows) {
    int d = preRowNum - rowsNow;
    if (d > 0) {
        if (rowsNow < visibleRows) d = std::max(preRowNum - visibleRows, 0);
    } else if (d < 0) {
        if (rowsNow <= visibleRows) return 0;
        d = std::max(preRowNum, visibleRows) - rowsNow;
    }
    return d;
}

engine::Task<> BoardTurn::BoardAddRow(int moveRowNum, int preRowNum) {
    (void)moveRowNum;
    BubbleMatrix& m = Matrix();
    const int rows = m.BubbleMatrixRow();
    // An empty grid has no last row to measure from, so the board stays where it is.
    const BubbleSlot* slot = rows > 0 ? m.GetBubbleSlot(rows - 1, 0) : nullptr;
    if (!slot) co_return;
    engine::Transform* t = &board_.GetTransform();
    const float boardY = t->Position().y;
    // Skips the scroll when the last row already sits one bubble height above the anchor, within
    // 0.05. The world height is the slot's local y plus the board's y.
    if (std::fabs(slot->position.y + boardY - Board::bubbleHeight - board_.GetLandingFrame().anchorY) < 0.05f) co_return;
    const int d = ScrollRows(preRowNum, rows, Board::visibleRows);
    if (d == 0) co_return;
    // A positive d lowers the board, so d = 2 moves it down by two bubble heights, and a negative
    // d raises it.
    const float to = boardY - static_cast<float>(d) * Board::bubbleHeight;
    engine::Tween scroll = engine::TweenMoveY(*t, to, 0.8f);
    scroll.SetEase(engine::Ease::InOutCubic).SetTarget(board_);
    co_await scroll;
}

// ---- the tail ----

engine::Task<> BoardTurn::GoalBarUpdate(int scores) {
    TurnHud* hud = TurnHud::Current();
    if (!hud) co_return;
    BubbleMatrix& m = Matrix();
    // Counts what is still on the grid. The collecting modes subtract this from the configured
    // total, so with a total of 20 and 5 left the bar receives 15.
    auto count = [&m](BubbleType type) {
        return static_cast<int>(m.FindTargetBubbles([type](const BubbleT& b) { return b.Info.bubbleType == type; }).size());
    };
    switch (Mode()) {
        case GameMode::CollectCoins:
            co_await hud->CoinProcessUpdate(Common::Constant::GamePlayConfig::ChallengeModeCoinsCount - count(BubbleType::Coin));
            break;
        case GameMode::CollectDrops:
            co_await hud->CoinProcessUpdate(Common::Constant::GamePlayConfig::PlantModeDropsCount - count(BubbleType::WaterDrop));
            break;
        default: {
            ScoreResult r;
            r.scoresTargetValue = board_.scoreCalculation ? board_.scoreCalculation->GetTargetValue(scores) : 0.f;
            r.scores = scores;
            r.levelTarget = board_.victoryCondition ? board_.victoryCondition->GetTargetAmount() : 0;
            r.gameMode = Mode();
            co_await hud->ProcessUpdate(r);
            break;
        }
    }
}

engine::Task<> BoardTurn::DroppedBubbleDetection() {
    BubbleMatrix& m = Matrix();
    Board& b = board_;
    // The tail keeps its own shared reference, because EnterNextTurn replaces the board's
    // matchResult and the animation callback still needs this one.
    std::shared_ptr<MatchResult> result = b.matchResult ? b.matchResult : std::make_shared<MatchResult>();

    // 1-3: the popped bubbles, in waves from the shot, leave the grid.
    {
        // Removes duplicates by object id while keeping first occurrences in order. Comparing ids
        // works without resolving the references; dead ones are dropped by Resolve in the next
        // step.
        BubbleRefs distinct;
        std::vector<uint64_t> seen;
        distinct.reserve(b.needDestroyBubbles.size());
        seen.reserve(b.needDestroyBubbles.size());
        for (const auto& r : b.needDestroyBubbles) {
            const engine::ObjectId id = r.Id();
            const uint64_t key = (uint64_t{id.index} << 32) | id.generation;
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            distinct.push_back(r);
        }
        b.needDestroyBubbles.swap(distinct);
    }
    if (!b.needDestroyBubbles.empty()) {
        std::vector<BubbleT*> list = Resolve(b.needDestroyBubbles);
        BubbleT* origin = result->shooterBubble.Get();
        // A chained pass has no shot, and the shot may also be gone, so the first collected bubble
        // becomes the centre of the waves.
        if (!origin && !list.empty()) origin = list.front();
        if (origin) m.SortBubbleAnim(list, origin);
        b.needDestroyBubbles = ToRefs(list);
    }
    // Must come before DroppedBubbles: bubbles start to float only once those that held them have
    // left the grid.
    DestroyBubbles(b.needDestroyBubbles, false);

    // 4-5: floating bubbles fall; some fire as they fall.
    bool dropTriggered = false;
    {
        const std::vector<BubbleT*> floating = m.DroppedBubbles();
        // Three separate loops on purpose. Every floating bubble is flagged before any attachment
        // runs, and the flag is read again afterwards because an attachment may clear it to keep
        // its bubble from falling.
        for (BubbleT* f : floating) f->Info.IsDroppedBubble = true;
        for (BubbleT* f : floating) f->TriggerAttachments(AttachDetectType::Dropped);
        for (BubbleT* f : floating) {
            if (!f->Info.IsDroppedBubble) continue;
            b.needDroppedBubbles.emplace_back(f);
            if (f->Info.CanDropTrigger) {
                f->OnMatched(f);
                dropTriggered = true;
                if (f->Info.IsNextRoundTrigger) QueueNextRound(*f);
            }
        }
    }
    // Bubbles that fired while falling can advance others, so the grid is scanned a second time
    // against the states stored by the pass.
    if (dropTriggered) {
        std::vector<BubbleT*> fired;
        for (BubbleT* g : m.Bubbles()) {
            if (Advanced(*g)) fired.push_back(g);
        }
        RememberStates();
        m.RemoveBubbles(fired, false);
        for (BubbleT* g : fired) {
            // The falling bubbles are still in the grid during this scan and may appear in fired.
            // The test keeps a bubble already listed as dropped or popped from being listed, and
            // scored, again.
            if (!Contains(b.needDroppedBubbles, g) && !Contains(b.needDestroyBubbles, g)) {
                b.needDestroyBubbles.emplace_back(g);
            }
        }
        const std::vector<BubbleT*> again = m.DroppedBubbles();
        for (BubbleT* f : again) f->Info.IsDroppedBubble = true;
        for (BubbleT* f : again) f->TriggerAttachments(AttachDetectType::Dropped);
        for (BubbleT* f : again) {
            // The second search can return bubbles from the first, which have not been removed
            // yet, so they are added without duplicates.
            if (f->Info.IsDroppedBubble) AddOnce(b.needDroppedBubbles, f);
        }
    }
    DestroyBubbles(b.needDroppedBubbles, true);

    // 6-10: the pass's record.
    result->isMatched = !b.needDestroyBubbles.empty() || !b.needDroppedBubbles.empty();
    // Keeps only waiting bubbles that still exist and were not popped in this pass.
    for (const auto& w : b.waitPlayAnimBubbles) {
        if ((w.Get() != nullptr) && !Contains(b.needDestroyBubbles, w.Get())) result->waitPlayAnimBubbles.push_back(w);
    }
    result->matchBubbles.insert(result->matchBubbles.end(), b.needDestroyBubbles.begin(), b.needDestroyBubbles.end());
    result->droppedBubbles.insert(result->droppedBubbles.end(), b.needDroppedBubbles.begin(), b.needDroppedBubbles.end());
    // Empty rows go before the row count is read, otherwise the scroll would be computed for rows
    // that no longer hold anything.
    m.RemoveEmptyRow();
    // Both fields carry row counts, not differences: removeRowCount is the count before the pass
    // and moveRowCount the count now.
    result->removeRowCount = b.preBubbleMapRowCount;
    result->moveRowCount = m.BubbleMatrixRow();
    engine::Log::Info("[Board]\n" + m.ToString());

    // 11-12: task progress and points.
    {
        std::vector<int> matchedTypes;
        matchedTypes.reserve(result->matchBubbles.size());
        for (const auto& bubble : result->matchBubbles) matchedTypes.push_back(static_cast<int>(TypeOf(bubble)));
        Common::Services::Get<ITaskSink>().TriggerBubbles(matchedTypes);
    }
    int scores = b.scoreCalculation ? b.scoreCalculation->GetCurScoresByMatchedResult(*result) : 0;

    // 13-17: the turn animation with the goal bar, under the mask.
    {
        // The mask lasts for this block, so it covers the wait below and is released before a
        // chained pass or the victory test.
        MaskScope mask(animate ? Anim() : nullptr);
        if (animate) {
            std::vector<engine::Task<>> waits;
            if (Animation* a = Anim()) {
                // The scroll is handed over as a callback, so the turn animation decides when it
                // starts. It is bound as well, so it ends with the turn.
                waits.push_back(Bound(a->PlayTurnAnim(result, [this, result] {
                    return Bound(BoardAddRow(result->moveRowCount, result->removeRowCount));
                })));
            }
            // The goal bar runs alongside the animation, and the tail resumes when both have
            // finished. Without an Animation, the bar is the only thing waited for.
            waits.push_back(Bound(GoalBarUpdate(scores)));
            co_await engine::WhenAll(std::move(waits));
        }
        Manager::TaskEventArg drop;
        drop.dailyTaskType = Manager::DailyTaskType::Drop;
        drop.taskProgress = static_cast<int>(result->droppedBubbles.size());
        Common::Services::Get<ITaskSink>().OnTriggerTask(drop);
    }
    b.oneTurnDestroyBubbleCount += static_cast<int>(result->matchBubbles.size() + result->droppedBubbles.size());

    // 19-22: what comes before the victory test.
    if (!b.nextTurnTriggerBubbles.empty()) {
        // The new tail starts inside this call, so this one must return immediately; continuing
        // would test victory before the chain has finished.
        EnterNextTurn();
        co_return;
    }
    if (b.isEndGame) co_return;
    // The flag gives the wheel one extra pass per turn. The first tail to get here sets it, raises
    // TurnEnd and chains a pass; the tail that arrives next finds it set, clears it and goes on to
    // the victory test. CollectCoins skips the extra pass.
    if (b.isHaveWheel) {
        if (b.isTriggerTurnEnd || Mode() == GameMode::CollectCoins) {
            b.isTriggerTurnEnd = false;
        } else {
            b.isTriggerTurnEnd = true;
            EventCenter::TriggerEvent(EventType::TurnEnd);
            EnterNextTurn();
            co_return;
        }
    }
    if (Mode() == GameMode::SaveTheMars) {
        {
            MaskScope mask(animate ? Anim() : nullptr);
            // The mascot moves before the victory test, so matchResult already holds its new cell
            // when IsComplete reads the result. Rows it leaves behind may queue bubbles, which
            // need a pass of their own first.
            co_await PathfindingAlgorithm();
        }
        if (!b.nextTurnTriggerBubbles.empty()) {
            EnterNextTurn();
            co_return;
        }
    }

    // 23-27: the victory test and the end of the turn.
    const bool won = b.victoryCondition && b.victoryCondition->IsComplete(result.get());
    if (won) {
        b.isEndGame = true;
        result->gameState = GameState::Win;
        // Takes scores by reference and, in the level modes, replaces the pass's points with the
        // final score, so winResult must be filled afterwards.
        MakeWinRecords(scores);
    } else {
        result->gameState = GameState::End;
    }
    result->winResult.starCount = b.scoreCalculation ? b.scoreCalculation->GetStarCount() : 0;
    result->winResult.scores = scores;
    // A loss needs an existing counter with no shots left; a missing counter also reads as zero
    // and must not count as a failure.
    if (!won && ShotCounter::Current() && ShotsLeft() <= 0 &&
        !(b.victoryCondition && b.victoryCondition->IsComplete(result.get()))) {
        b.TrackLevelFailed();
    }
    if (!won) {
        EventCenter::TriggerEvent(EventType::PlayEnd);
        if (TurnHud* hud = TurnHud::Current()) hud->OnTurnEnd(b.oneTurnDestroyBubbleCount);
        co_return;
    }
    co_await WinSequence();
}

void BoardTurn::MakeWinRecords(int& scores) {
    Board& b = board_;
    const int levelId = Common::Global::BattleData::levelId;
    Common::Save& save = Common::Global::Config::save;
    TurnHud* hud = TurnHud::Current();
    BubbleMatrix& m = Matrix();
    auto count = [&m](BubbleType type) {
        return static_cast<int>(m.FindTargetBubbles([type](const BubbleT& x) { return x.Info.bubbleType == type; }).size());
    };
    switch (Mode()) {
        case GameMode::Normal:
        case GameMode::CollectGems:
        case GameMode::SaveTheMars: {
            // The final score takes the remaining shots into account. It is computed before the
            // star count is read from the same calculator.
            if (b.scoreCalculation) scores = b.scoreCalculation->GetFinishScores(ShotsLeft());
            const int stars = b.scoreCalculation ? b.scoreCalculation->GetStarCount() : 0;
            const bool first = save.AddAndSaveLevelData(levelId, stars);
            Common::Global::BattleResult::isPlayAmi = first;
            if (first) {
                // Logged only when AddAndSaveLevelData returns true and the level is in the list:
                // level 7 logs "Level_7", level 8 logs nothing.
                for (int milestone : {1, 5, 7, 10, 15, 20}) {
                    if (levelId == milestone) platform::Analytics::LogEvent("Level_" + std::to_string(levelId));
                }
            }
            Common::Global::BattleResult::starCount = stars;
            Common::Global::BattleResult::levelId = levelId;
            if (hud) Bound(GoalBarUpdate(scores)).Forget();
            break;
        }
        case GameMode::CollectCoins:
            // The bar shows the coins collected, not what is left of the goal.
            if (hud) hud->CoinProcessUpdate(Common::Constant::GamePlayConfig::ChallengeModeCoinsCount - count(BubbleType::Coin)).Forget();
            Common::Global::BattleResult::isChallenge = true;
            Common::AddTo(save.coin, Common::Constant::GameRewardConfig::ChallengeModeRewardCount);
            // The reward is written to the save before the day is recorded; the day list lives in
            // the separate key-value store.
            save.WriteData();
            AddChallengeDay(Common::Global::BattleData::dateInfo);
            break;
        case GameMode::CollectDrops:
            if (hud) hud->CoinProcessUpdate(Common::Constant::GamePlayConfig::PlantModeDropsCount - count(BubbleType::WaterDrop)).Forget();
            Common::AddTo(save.curPlantLevelId, 1);
            Common::AddTo(save.plantStoreWater, Common::Constant::GameRewardConfig::PlantModeRewardCount);
            save.WriteData();
            break;
        default:
            // WowChallenge: the final score; the win panel advances the challenge.
            if (hud) Bound(GoalBarUpdate(scores)).Forget();
            break;
    }
}

engine::Task<> BoardTurn::WinSequence() {
    Board& b = board_;
    // Holds the result across the waits below, and the broadcast at the end still reads from it.
    const std::shared_ptr<MatchResult> result = b.matchResult;
    platform::Analytics::LogEvent("Level_Complete", {platform::AnalyticsParam("level_id", Common::Global::BattleData::levelId)});
    b.TrackLevelSuccess();
    for (const auto& w : b.waitPlayAnimBubbles) {
        if (BubbleT* x = w.Get()) x->PlayAnim();
    }
    {
        MaskScope mask(animate ? Anim() : nullptr);
        BubbleMatrix& m = Matrix();
        // Held as references because bubbles may disappear while the animations are awaited.
        const BubbleRefs rest = ToRefs(m.Bubbles());
        Animation* a = animate ? Anim() : nullptr;
        if (Mode() == GameMode::CollectCoins) {
            Bubble::BubbleAnim::PlaySound("ChallengeWin");
            for (const auto& r : rest) {
                if (BubbleT* x = r.Get()) x->OnDestroyed(x);
            }
            if (a) co_await a->DestroyMatchObj(rest);
        } else {
            if (Mode() == GameMode::WowChallenge && result) result->winResult.starCount = 3;
            Bubble::BubbleAnim::PlaySound("Win");
            if (a) co_await a->DestroyDropObj(rest);
        }
        // Looked up again, because the animation may have been destroyed during the wait above.
        if (Animation* f = animate ? Anim() : nullptr) co_await f->PlayWinFireWork();
    }
    // Sent after the mask scope has closed, so listeners run with the input mask already released.
    EventCenter::Broadcast(EventType::LevelWin, result ? result->winResult : WinPanel::LevelWinResult{});
}

// ---- the mascot ----

engine::Task<> BoardTurn::FlyMascot(std::vector<engine::Vec3> points) {
    engine::GameObject* mars = board_.mars.Get();
    if (!mars || points.size() < 2) co_return;
    engine::Transform* t = &mars->GetTransform();
    const size_t n = points.size();
    std::vector<float> at(n, 0.f);
    // Running distance along the path: points (0,0), (0,3), (4,3) give 0, 3, 7.
    for (size_t i = 1; i < n; ++i) at[i] = at[i - 1] + (points[i] - points[i - 1]).Length();
    const float length = at.back();
    // The duration depends on the number of points, not on the length, so the mascot keeps one
    // constant speed that differs from path to path.
    const float seconds = MascotPath::FlightSeconds(n);
    auto turnTo = [mars, t](float degrees) {
        const float from = t->LocalEulerZ();
        TurnMotion::Run(*mars, 0.2f, TurnMotion::Curve::OutQuad,
                        [t, from, degrees](float k) { t->SetLocalEulerZ(from + (degrees - from) * k); })
            .Forget();
    };
    // Degrees from straight up, counter-clockwise positive: moving up gives 0, right gives -90,
    // left gives 90.
    auto segmentAngle = [&points](size_t i) {
        const engine::Vec3 d = points[i + 1] - points[i];
        return std::atan2(-d.x, d.y) / engine::kDeg2Rad;
    };
    auto play = [mars](const char* state) {
        // The mascot's picture is its first child; an animator there plays the flight.
        if (mars->GetTransform().ChildCount() == 0) return;
        if (auto* a = mars->GetTransform().GetChild(0).GetGameObject().GetComponent<engine::Animator>()) a->Play(state);
    };
    marsAnimState = "VezeVaz_Fly";
    play("VezeVaz_Fly");
    size_t reached = 0;
    turnTo(segmentAngle(0));
    float elapsed = 0.f;
    while (elapsed < seconds) {
        co_await engine::NextFrame();
        elapsed = std::min(seconds, elapsed + engine::Time::DeltaTime());
        const float s = length * (elapsed / seconds);
        // Continues from the last segment reached, and the bound keeps i at n - 2 at most so that
        // i + 1 stays valid. With distances 0, 3, 7 and s = 5, i becomes 1.
        size_t i = reached;
        while (i + 1 < n - 1 && at[i + 1] <= s) ++i;
        // A long frame can cross several waypoints; a turn is started for each of them in order.
        for (size_t w = reached + 1; w <= i; ++w) turnTo(segmentAngle(w));
        reached = i;
        const float span = at[i + 1] - at[i];
        // Fraction of the current segment: s = 5 between 3 and 7 gives 0.5. Two coinciding points
        // make the span zero, and 1 avoids the division.
        const float k = span > 0 ? std::clamp((s - at[i]) / span, 0.f, 1.f) : 1.f;
        t->SetLocalPosition(points[i] + (points[i + 1] - points[i]) * k);
    }
    t->SetLocalPosition(points.back());
    turnTo(0.f);
    marsAnimState = "VezeVaz";
    if (board_.mars.Get() == mars) play("VezeVaz");
}

engine::Task<> BoardTurn::PathfindingAlgorithm() {
    Board& b = board_;
    BubbleMatrix& m = Matrix();
    const MapPos startPos = b.startPos;
    const MascotPath path = MascotPath::Find(m, startPos);
    engine::GameObject* mars = b.mars.Get();
    const engine::Vec3 here = mars ? mars->GetTransform().LocalPosition() : engine::Vec3{};
    std::vector<engine::Vec3> points = path.PathPoints(m, startPos, here);
    if (points.size() >= 2) {
        if (animate) {
            co_await FlyMascot(std::move(points));
        } else if (mars) {
            // Without animation the mascot jumps straight to the end of the path, so the rules
            // below see the same outcome.
            mars->GetTransform().SetLocalPosition(points.back());
        }
    }
    b.startPos = path.goal;
    if (b.matchResult) b.matchResult->marsPos = path.goal;

    const int rowsBefore = m.BubbleMatrixRow();
    // Rows are cut only if at least six lie from the goal row down and the mascot rose by a row or
    // more. With 12 rows, start 7 and goal 4, the tests give 8 and 3, and rows 9 to 11 are cut.
    if (rowsBefore - path.goal.x < 6 || path.start.x - path.goal.x < 1) co_return;

    std::vector<BubbleT*> cut;
    for (int row = path.goal.x + 5; row < rowsBefore; ++row) {
        if (auto inRow = m.GetBubblesByRow(row)) cut.insert(cut.end(), inRow->begin(), inRow->end());
    }
    // Starts from an empty queue, so the caller's test after this task reflects only bubbles
    // queued here.
    b.nextTurnTriggerBubbles.clear();
    for (BubbleT* x : cut) {
        if (!x->Info.CanDropTrigger) continue;
        x->OnMatched(x);
        if (x->Info.IsNextRoundTrigger) QueueNextRound(*x);
    }
    // The cut rows leave the grid first, so the search that follows finds what they were holding
    // up.
    m.RemoveBubbles(cut, true);
    const std::vector<BubbleT*> floating = m.DroppedBubbles();
    for (BubbleT* f : floating) f->Info.IsDroppedBubble = true;
    for (BubbleT* f : floating) f->TriggerAttachments(AttachDetectType::Dropped);
    for (BubbleT* f : floating) {
        if (!f->Info.IsDroppedBubble) continue;
        cut.push_back(f);
        if (f->Info.CanDropTrigger) {
            f->OnMatched(f);
            if (f->Info.IsNextRoundTrigger) QueueNextRound(*f);
        }
    }
    m.RemoveBubbles(cut, true);
    m.RemoveEmptyRow();

    const BubbleRefs fallen = ToRefs(cut);
    std::vector<engine::Task<>> waits;
    if (Animation* a = animate ? Anim() : nullptr) waits.push_back(a->DestroyDropObj(fallen));
    // The row count from before the cut is the one that matters; the first argument is not used.
    if (animate) waits.push_back(Bound(BoardAddRow(0, rowsBefore)));
    if (TurnHud* hud = TurnHud::Current(); hud && b.scoreCalculation) {
        ScoreResult r;
        // Shows the stored score, as no points are calculated here for the fallen bubbles, and the
        // update is not waited for.
        r.scores = b.scoreCalculation->curScores;
        r.scoresTargetValue = b.scoreCalculation->GetTargetValue(r.scores);
        r.levelTarget = b.victoryCondition ? b.victoryCondition->GetTargetAmount() : 0;
        r.gameMode = Mode();
        hud->ProcessUpdate(r).Forget();
    }
    if (!waits.empty()) co_await engine::WhenAll(std::move(waits));
}

// ---- the daily-challenge month list ----

std::string BoardTurn::MonthKey(const engine::DateTime& date) {
    char buf[16];
    // Zero padding keeps keys uniform: month 3 is written 03. A four-digit year needs 8 bytes with
    // the terminator, so 16 is ample.
    std::snprintf(buf, sizeof buf, "%04d-%02d", date.Year(), date.Month());
    return buf;
}

std::vector<int> BoardTurn::ReadChallengeDays(const engine::DateTime& date) {
    const std::string key = MonthKey(date);
    // The "[]" default makes a month with no entry an ordinary empty list, without the error
    // logged below.
    const std::string text = engine::KeyValueStore::GetString(key, "[]");
    std::vector<int> days;
    auto parsed = engine::JsonParse(text, key);
    if (!parsed || !parsed->is_array()) {
        engine::Log::Error("[Board] the challenge days under " + key + " do not parse; starting an empty list");
        return days;
    }
    for (const auto& v : *parsed) {
        // Elements that are not integers are skipped one by one: [3, "x", 7] gives 3 and 7.
        if (v.is_number_integer()) days.push_back(v.get<int>());
    }
    return days;
}

void BoardTurn::AddChallengeDay(const engine::DateTime& date) {
    std::vector<int> days = ReadChallengeDays(date);
    // Adding day 7 to [3, 7] leaves the list unchanged, though it is still written back.
    if (std::find(days.begin(), days.end(), date.Day()) == days.end()) days.push_back(date.Day());
    engine::Json list = engine::Json::array();
    for (int d : days) list.push_back(d);
    // Replaces the whole stored text, so anything ReadChallengeDays skipped or could not parse is
    // gone after this write.
    engine::KeyValueStore::SetString(MonthKey(date), engine::JsonDumpCompact(list));
    engine::KeyValueStore::Save();
}

}  // namespace Battle

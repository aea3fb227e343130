#pragma once
// The board's side of a shot: where an aimed shot comes to rest, the first pass of the turn
// when it lands (placement, hits, the colour group), the turn tail after every pass
// (removal, drops, task progress, score, the turn animation) and what follows it: chained
// passes, the windmill turn, the mascot's move, the victory test and the end of the turn
// or the win.
//
// A turn is a chain of passes; each pass is followed by the same tail and only the last
// tail tests victory. Tails never overlap: a chained pass starts as the previous tail's
// last action. The turn is a component on the board's object, so it and every task it
// starts end with the board. The tail is a task that nobody awaits; its part up to
// the turn animation runs inside the call that starts it, so the grid is already updated
// when OnNewTurnStart or EnterNextTurn returns.
//
// A bubble is collected, scored and counted for tasks only in the pass in which its state
// advanced: one that absorbed a match and kept a state above Idle is not collected again
// in later passes unless it advances again.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "battle/battle_animation.h"
#include "battle/board.h"
#include "battle/board_turn_hooks.h"
#include "battle/match_result.h"
#include "battle/mascot_path.h"
#include "battle/shot_board.h"
#include "engine/base/date_time.h"
#include "engine/base/math.h"
#include "engine/task/task.h"

namespace Battle {

class BoardTurn final : public ShotBoard {
public:
    using BubbleRefs = Board::BubbleRefs;

    // Use AddTo: the turn lives on the board's own object.
    explicit BoardTurn(Board& board);
    BoardTurn(const BoardTurn&) = delete;
    BoardTurn& operator=(const BoardTurn&) = delete;
    // The board's turn, added to the board's object when it has none yet.
    static BoardTurn& AddTo(Board& board);

    // The aim ray reached the ceiling line: the nearest empty ceiling cell and its landing
    // position (world). When the ceiling row is full, the nearest cell that takes a shot.
    std::pair<engine::Vec2, MapPos> OnRayCastBoardTop(engine::Vec2 rayCastPos) override;
    // The aim ray hit a bubble: its empty neighbour cell nearest to the ray point; when it
    // has none, the nearest cell beyond that takes a shot. The landing takes exactly the
    // cell answered here, so the preview and the landing agree.
    std::pair<engine::Vec2, MapPos> OnRayCastBubble(engine::Vec2 rayCastPos, engine::GameObject& bubbleGo) override;
    // The shot's flight ended at world position pos; the bubble's mapPos holds its cell.
    void EnterPlayerTurn(Bubble::Bubble& bubble, engine::Vec3 pos) override;
    // The first pass of a landed shot, then the tail.
    void OnNewTurnStart(Bubble::Bubble& bubble);
    // A chained pass for the bubbles queued to fire again, then a new tail. Also called by
    // a windmill after an energy charge.
    void EnterNextTurn();
    // Takes the listed bubbles off the grid: those whose IsDestroy holds, or all when
    // isDropped.
    void DestroyBubbles(const BubbleRefs& bubbles, bool isDropped);
    // The board's vertical scroll after the row count changed from preRowNum.
    engine::Task<> BoardAddRow(int moveRowNum, int preRowNum);
    // Rows the scroll moves by: positive down (rows went), negative up (rows came). Only
    // the rows beyond the view count either way.
    static int ScrollRows(int preRowNum, int rowsNow, int visibleRows);

    // The daily-challenge month list ("yyyy-MM" -> JSON array of won days).
    static std::string MonthKey(const engine::DateTime& date);
    static std::vector<int> ReadChallengeDays(const engine::DateTime& date);
    // Adds the date's day once; stored text that does not parse counts as an empty list.
    static void AddChallengeDay(const engine::DateTime& date);

    Board& GetBoard() const { return board_; }

    // The battle's animation and input mask; the turn runs without presentation when empty.
    engine::Ref<Animation> _animation;
    // False: the tail runs the rules straight through without any animation wait.
    bool animate = true;
    // The mascot's animator state ("VezeVaz_Fly" while it flies, else "VezeVaz").
    std::string marsAnimState = "VezeVaz";

protected:
    void OnDestroy() override;

private:
    engine::Task<> DroppedBubbleDetection();
    engine::Task<> PathfindingAlgorithm();
    engine::Task<> FlyMascot(std::vector<engine::Vec3> points);
    engine::Task<> GoalBarUpdate(int scores);
    engine::Task<> WinSequence();
    void MakeWinRecords(int& scores);
    void StartTail();
    // Ties a task of the turn to this component (and so to the board's object): it ends at
    // its wait when the turn goes, so nothing calls back into a turn that is gone.
    engine::Task<> Bound(engine::Task<> task);

    // The cell a normal shot takes: its own when free, else the nearest free cell, breadth
    // first from it (within the first ring that has one, the one nearest to `near`, else the
    // first in search order); never outside the grid. Aiming and landing both answer with it.
    MapPos LandingCell(MapPos pos, std::optional<engine::Vec2> near = std::nullopt) const;
    std::pair<engine::Vec2, MapPos> Landing(MapPos candidate, engine::Vec2 near) const;
    // Whether the bubble's state advanced since the last scan (and notes its state now).
    bool Advanced(Bubble::Bubble& bubble);
    void RememberStates();
    // The grid's bubbles whose state advanced, row-major; queues those that fire again.
    void CollectAdvanced(bool anyStateQueues);
    void QueueNextRound(Bubble::Bubble& bubble);
    int ShotsLeft() const;
    GameMode Mode() const { return board_.levelConfig.mode; }
    BubbleMatrix& Matrix() const;
    Animation* Anim() const;

    Board& board_;
    // States seen at the last scan, by object id, sorted.
    std::vector<std::pair<uint64_t, Bubble::BubbleState>> lastSeen_;
    std::vector<std::pair<uint64_t, Bubble::BubbleState>> nextSeen_;
    engine::CancellationTokenSource cts_;
};

}  // namespace Battle

#pragma once
// The victory rule of a level, one per game mode, chosen by the level's own mode when the
// board is built. The turn asks IsComplete after the last pass of every shot and shows
// GetTargetAmount on the goal bar.

#include <functional>
#include <memory>

#include "battle/bubble_matrix.h"
#include "battle/match_result.h"

namespace Battle {

class VictoryCondition {
public:
    explicit VictoryCondition(int targetAmount) : amount(targetAmount) {}
    virtual ~VictoryCondition() = default;
    VictoryCondition(const VictoryCondition&) = delete;
    VictoryCondition& operator=(const VictoryCondition&) = delete;

    // Whether the level is won after the pass `result` (may be null). Reads the grid; may
    // update `amount`. Called by the turn tail only, after the mascot's move.
    virtual bool IsComplete(const MatchResult* result) = 0;
    // The goal figure the top bar shows; `amount` unless a rule counts it afresh.
    virtual int GetTargetAmount() { return amount; }

protected:
    int amount = 0;
};

// Normal, WowChallenge and any unknown mode: no coloured bubble left.
class NormalVictoryCondition final : public VictoryCondition {
public:
    using VictoryCondition::VictoryCondition;
    bool IsComplete(const MatchResult* result) override;
    int GetTargetAmount() override;
};

// CollectGems: no gem (types 11 to 19) left.
class GemVictoryCondition final : public VictoryCondition {
public:
    using VictoryCondition::VictoryCondition;
    bool IsComplete(const MatchResult* result) override;
    int GetTargetAmount() override;
    static int CountGems(const BubbleMatrix& matrix);
    static int CountGems() { return CountGems(BubbleMatrix::Instance()); }
};

// SaveTheMars: the mascot has reached the ceiling row. `marsRow` reads the board's mascot
// cell for the goal bar.
class PathFindingVictoryCondition final : public VictoryCondition {
public:
    PathFindingVictoryCondition(int targetAmount, std::function<int()> marsRow)
        : VictoryCondition(targetAmount), marsRow_(std::move(marsRow)) {}
    bool IsComplete(const MatchResult* result) override;
    int GetTargetAmount() override { return marsRow_ ? marsRow_() : amount; }

private:
    std::function<int()> marsRow_;
};

// CollectCoins: no untouched giant coin left; ordinary coins only feed the goal bar.
class CollectCoinsCondition final : public VictoryCondition {
public:
    using VictoryCondition::VictoryCondition;
    bool IsComplete(const MatchResult* result) override;
    int GetTargetAmount() override;
};

// CollectDrops: no untouched water drop left.
class CollectDropsCondition final : public VictoryCondition {
public:
    using VictoryCondition::VictoryCondition;
    bool IsComplete(const MatchResult* result) override;
    // The save's stored water.
    int GetTargetAmount() override;
    static int CountIdleDrops(const BubbleMatrix& matrix);
};

// The rule of a mode with its starting amount from the grid, as the board builder makes it.
std::unique_ptr<VictoryCondition> MakeVictoryCondition(GameMode mode, const BubbleMatrix& matrix,
                                                       std::function<int()> marsRow);

}  // namespace Battle

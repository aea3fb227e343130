/*
 * Picks the rule for a game mode and answers its two questions, whether the level is won and what
 * the goal bar shows. The colour, gem, coin and drop rules count the shared grid again on every
 * win check, so they need no word of single pops. The mascot rule goes by the pass result instead.
 * Starting amounts come from the matrix handed to the factory, later counts from the shared
 * instance.
 */
#include "battle/victory_condition.h"

#include "core/global.h"

namespace Battle {

using Bubble::BubbleState;

namespace {

BubbleMatrix& Grid() { return BubbleMatrix::Instance(); }

int CountIdleOfType(const BubbleMatrix& matrix, BubbleType type) {
    int n = 0;
    for (Bubble::Bubble* b : matrix.Bubbles()) {
        // A bubble that has left Idle stops counting even while the matrix still lists it.
        if (b->Info.bubbleType == type && b->GetState() == BubbleState::Idle) ++n;
    }
    return n;
}

// Depends on the enum's numeric values: 11 and 19 are gems, 10 and 20 are not.
bool IsGem(BubbleType type) {
    const int t = static_cast<int>(type);
    return t >= 11 && t <= 19;
}

}  // namespace

std::unique_ptr<VictoryCondition> MakeVictoryCondition(GameMode mode, const BubbleMatrix& matrix,
                                                       std::function<int()> marsRow) {
    switch (mode) {
        case GameMode::CollectGems:
            return std::make_unique<GemVictoryCondition>(GemVictoryCondition::CountGems(matrix));
        case GameMode::SaveTheMars:
            return std::make_unique<PathFindingVictoryCondition>(matrix.BubbleMatrixRow(), std::move(marsRow));
        case GameMode::CollectCoins: return std::make_unique<CollectCoinsCondition>(1);
        case GameMode::CollectDrops: return std::make_unique<CollectDropsCondition>(100);
        default:
            return std::make_unique<NormalVictoryCondition>(static_cast<int>(matrix.ColorBubbles().size()));
    }
}

bool NormalVictoryCondition::IsComplete(const MatchResult*) { return Grid().ColorBubbles().empty(); }

int NormalVictoryCondition::GetTargetAmount() { return static_cast<int>(Grid().ColorBubbles().size()); }

int GemVictoryCondition::CountGems(const BubbleMatrix& matrix) {
    int n = 0;
    for (Bubble::Bubble* b : matrix.Bubbles()) {
        if (IsGem(b->Info.bubbleType)) ++n;
    }
    return n;
}

// Unlike coins and drops, a gem counts in whatever state it is, as long as the matrix lists it.
bool GemVictoryCondition::IsComplete(const MatchResult*) {
    amount = CountGems(Grid());
    return amount == 0;
}

int GemVictoryCondition::GetTargetAmount() { return CountGems(Grid()); }

bool PathFindingVictoryCondition::IsComplete(const MatchResult* result) {
    // Without a result the mascot's cell is unknown, so the level is not won and amount keeps its
    // last value.
    if (!result) return false;
    // x serves as the row: at 3 the level goes on, at 0 or below it is won.
    amount = result->marsPos.x;
    return amount <= 0;
}

bool CollectCoinsCondition::IsComplete(const MatchResult*) {
    return CountIdleOfType(Grid(), BubbleType::GiantCoin) == 0;
}

int CollectCoinsCondition::GetTargetAmount() { return CountIdleOfType(Grid(), BubbleType::GiantCoin); }

int CollectDropsCondition::CountIdleDrops(const BubbleMatrix& matrix) {
    return CountIdleOfType(matrix, BubbleType::WaterDrop);
}

bool CollectDropsCondition::IsComplete(const MatchResult*) { return CountIdleDrops(Grid()) == 0; }

// This figure comes from the save, so it is independent of the drop count that decides the win.
int CollectDropsCondition::GetTargetAmount() { return Common::Global::Config::save.plantStoreWater; }

}  // namespace Battle

#pragma once
// The player's shots in one battle and the colour of every new launcher bubble.
//
// The colour follows the bottom of the board: a lone colour in the last rows is forced,
// else the level's fixed sequence, else a draw weighted by the colours of the last rows
// that never repeats the previous drawn or forced colour while another one is on offer.
// Everything outside (the board's counts, the launcher, the A/B switch, the random
// source) comes in through Context so the rule runs alone in tests.

#include <cstdint>
#include <functional>
#include <deque>
#include <utility>
#include <vector>

#include "battle/bubbles/bubble_types.h"
#include "core/event_center.h"

namespace Battle {

class Hand {
public:
    using ColorCounts = std::vector<std::pair<BubbleType, int>>;

    // Uniform sources; both default to engine::Random.
    struct RandomSource {
        std::function<int(int minInclusive, int maxInclusive)> range;
        std::function<double()> value01;  // [0, 1)
    };

    struct Context {
        // Colour -> count over the board's last rows, in the order first met.
        std::function<ColorCounts()> rowColors;
        // The forced colour replaces the launcher's waiting coloured bubble.
        std::function<void(BubbleType)> forceChange;
        // The advertising service's difficulty switch; 0 picks the normal walk.
        std::function<int()> abDifficulty;
        RandomSource random;
    };

    Hand(int bubbles, const std::vector<BubbleType>& levelDataHandOrder, Context context = {});
    ~Hand();
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;

    int CurrentBubbles() const { return currentBubbles; }
    // Clamps at 0 and, before the win, broadcasts PlayerBubblesChange with the new count.
    void SetCurrentBubbles(int value);

    void OnWin();
    bool IsWin() const { return isWin; }

    // The colour of the next launcher bubble, or None when the shots left do not exceed
    // the bubbles already queued (so the queue never shows more bubbles than shots).
    BubbleType GetNextBubble(int queuedBubbles);
    // The weighted picks; both change the table they are given.
    BubbleType GetRandomBubbleType(ColorCounts& randomTypeDic);
    BubbleType GetHardRandomBubbleType(ColorCounts& randomTypeDic);
    // Takes one shot for the win flight: a colour from Blue to Orange, None with no shot.
    BubbleType GetRandomBubbleTypeByAnim();

    BubbleType PreBubbleType() const { return preBubbleType; }
    const std::deque<BubbleType>& HandOrder() const { return handOrder; }

private:
    BubbleType WeightedPick(ColorCounts& table, bool hard);
    int RandomRange(int minInclusive, int maxInclusive) const;
    double Random01() const;

    int currentBubbles = 0;
    std::deque<BubbleType> handOrder;
    BubbleType preBubbleType = BubbleType::None;
    bool isWin = false;
    Context context_;
    engine::Subscription win_;  // the hand is no engine object: the handle ends its listener
};

}  // namespace Battle

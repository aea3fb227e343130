/*
 * Counts the player's remaining shots and picks the colour of each new launcher bubble.
 * GetNextBubble tries a forced colour, then the level's sequence, then a weighted draw. Forced and
 * drawn colours are kept in preBubbleType, which the next draw leaves out if it can; colours from
 * the sequence are not recorded there. A win silences the count broadcasts.
 */
#include "battle/hand.h"

#include <algorithm>

#include "battle/match_result.h"
#include "engine/base/log.h"
#include "engine/base/random.h"

namespace Battle {

namespace {

// This range test relies on the plain colours lying in one unbroken run of enum values from Blue
// to Violet.
bool IsPlainColor(BubbleType type) {
    const int v = static_cast<int>(type);
    return v >= static_cast<int>(BubbleType::Blue) && v <= static_cast<int>(BubbleType::Violet);
}

}  // namespace

Hand::Hand(int bubbles, const std::vector<BubbleType>& levelDataHandOrder, Context context)
    : currentBubbles(std::max(0, bubbles)),
      handOrder(levelDataHandOrder.begin(), levelDataHandOrder.end()),
      context_(std::move(context)) {
    win_ = Common::EventCenter::Subscribe<WinPanel::LevelWinResult>(
        Common::EventType::LevelWin, [this](const WinPanel::LevelWinResult&) { OnWin(); });
}

Hand::~Hand() = default;

void Hand::SetCurrentBubbles(int value) {
    currentBubbles = std::max(0, value);
    if (!isWin) Common::EventCenter::Broadcast(Common::EventType::PlayerBubblesChange, currentBubbles);
}

void Hand::OnWin() { isWin = true; }

int Hand::RandomRange(int minInclusive, int maxInclusive) const {
    if (context_.random.range) return context_.random.range(minInclusive, maxInclusive);
    // The engine's upper bound is exclusive, so one is added: RandomRange(1, 3) asks for Range(1,
    // 4).
    return engine::Random::Range(minInclusive, maxInclusive + 1);
}

double Hand::Random01() const {
    if (context_.random.value01) return context_.random.value01();
    return engine::Random::Value();
}

BubbleType Hand::GetNextBubble(int queuedBubbles) {
    // With 5 shots left and 5 bubbles queued this returns None; with 4 queued it goes on to pick a
    // colour.
    if (currentBubbles <= std::max(0, queuedBubbles)) return BubbleType::None;

    ColorCounts table = context_.rowColors ? context_.rowColors() : ColorCounts{};
    // A forced colour takes nothing from handOrder, so the sequence continues where it stood once
    // more colours are back.
    if (table.size() == 1) {
        preBubbleType = table.front().first;
        if (context_.forceChange) context_.forceChange(preBubbleType);
        return preBubbleType;
    }
    // A value that is no plain colour (RandomColor, None, a stray code) falls through to the
    // draw: a bad entry must not end the shots.
    if (!handOrder.empty()) {
        BubbleType front = handOrder.front();
        handOrder.pop_front();
        if (IsPlainColor(front)) return front;
        if (front != BubbleType::RandomColor) {
            engine::Log::Warning("[Hand] hand order value " + std::to_string(static_cast<int>(front)) +
                                 " is no colour; drawing one");
        }
    }
    const int ab = context_.abDifficulty ? context_.abDifficulty() : 0;
    return ab != 0 ? GetHardRandomBubbleType(table) : GetRandomBubbleType(table);
}

BubbleType Hand::GetRandomBubbleType(ColorCounts& randomTypeDic) { return WeightedPick(randomTypeDic, false); }

BubbleType Hand::GetHardRandomBubbleType(ColorCounts& randomTypeDic) { return WeightedPick(randomTypeDic, true); }

BubbleType Hand::WeightedPick(ColorCounts& table, bool hard) {
    if (table.empty()) return static_cast<BubbleType>(RandomRange(1, 3));

    // This edits the caller's table, and the fallback below reads the shortened one.
    std::erase_if(table, [this](const auto& e) { return e.first == preBubbleType; });
    BubbleType result = BubbleType::None;
    if (table.size() == 1) {
        result = table.front().first;
    } else if (table.empty()) {
        // Only the previous colour was left: it is the one on offer.
        result = preBubbleType;
    } else {
        double sum = 0;
        for (const auto& e : table) sum += e.second;
        std::vector<std::pair<BubbleType, int>> walk = table;
        // Sorting changes which rolls land on which colour, not the share each colour has.
        if (hard) std::stable_sort(walk.begin(), walk.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The roll is used up weight by weight. Counts 3 and 1 give weights 75 and 25; a roll of
        // 80 passes the first, leaves 5 and picks the second.
        double r = Random01() * 100.0;
        for (const auto& e : walk) {
            const double weight = sum > 0 ? e.second / sum * 100.0 : 0.0;
            if (r <= weight) {
                result = e.first;
                break;
            }
            r -= weight;
        }
        // Reached when rounding leaves a remainder after the last weight, or when all counts are
        // 0. The table holds at least two entries here, so index 1 exists.
        if (result == BubbleType::None) result = hard ? table[1].first : table[0].first;
    }
    preBubbleType = result;
    return result;
}

BubbleType Hand::GetRandomBubbleTypeByAnim() {
    if (currentBubbles <= 0) return BubbleType::None;
    SetCurrentBubbles(currentBubbles - 1);
    return static_cast<BubbleType>(RandomRange(1, 6));
}

}  // namespace Battle

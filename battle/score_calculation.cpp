/*
 * Keeps a level's running score and rates it against three thresholds. The constructor writes the
 * thresholds to static fields, so a new battle replaces them for each instance.
 */
#include "battle/score_calculation.h"

#include <cstdint>
#include <string>

#include "engine/base/log.h"

namespace Battle {

ScoreCalculation::ScoreCalculation(const Config::LevelInfo& levelInfo) {
    targetScores1 = levelInfo.score1;
    targetScores2 = levelInfo.score2;
    targetScores3 = levelInfo.score3;
}

int ScoreCalculation::GetCurScoresByMatchedResult(const MatchResult& matchResult) {
    return GetCurScoresByMatchedAndDropped(matchResult.matchBubbles, matchResult.droppedBubbles);
}

int ScoreCalculation::CountScored(std::span<const engine::Ref<Bubble::Bubble>> bubbles) {
    int n = 0;
    for (const auto& ref : bubbles) {
        const Bubble::Bubble* b = ref.Get();
        // A reference that has gone null still scores, so a bubble destroyed before the count is
        // not lost.
        if (!b || b->Info.bubbleType != BubbleType::Paintball) ++n;
    }
    return n;
}

int ScoreCalculation::GetCurScoresByMatchedAndDropped(std::span<const engine::Ref<Bubble::Bubble>> matchedBubbles,
                                                      std::span<const engine::Ref<Bubble::Bubble>> droppedBubbles) {
    curScores += matchedBubbleScore * CountScored(matchedBubbles) + droppedBubbleScore * CountScored(droppedBubbles);
    engine::Log::Info("[Score] total " + std::to_string(curScores));
    return curScores;
}

// For start 500 and n = 4: (4000 + 1000 - 1000) * 2 = 8000, the sum of 500, 1500, 2500 and 3500.
int ScoreCalculation::SumSequence(int start, int n) {
    // Wraps as 32-bit arithmetic rather than overflowing.
    const int64_t first = int64_t{remainHandBubblesScore} * n + 2 * int64_t{start} - remainHandBubblesScore;
    return static_cast<int32_t>(static_cast<uint32_t>(first * (n / 2)));
}

int ScoreCalculation::GetFinishScores(int n) {
    curScores = static_cast<int32_t>(static_cast<uint32_t>(int64_t{curScores} + SumSequence(curScores, n)));
    return curScores;
}

// Interpolates between thresholds: with 1000 and 2000, a score of 1500 gives 0.25 + 0.5 * 0.3 =
// 0.4. Equal thresholds skip their branch, so they do not divide by zero. At the third the fill
// jumps from 0.9 to 1.
float ScoreCalculation::GetTargetValue(int s) const {
    const int t1 = targetScores1, t2 = targetScores2, t3 = targetScores3;
    if (s < t1) return score1Ratio * static_cast<float>(s) / static_cast<float>(t1);
    if (s < t2) return score1Ratio + static_cast<float>(s - t1) / static_cast<float>(t2 - t1) * (score2Ratio - score1Ratio);
    if (s < t3) return score2Ratio + static_cast<float>(s - t2) / static_cast<float>(t3 - t2) * (score3Ratio - score2Ratio);
    return 1.f;
}

int ScoreCalculation::GetStarCount() const {
    if (curScores >= targetScores3) return 3;
    if (curScores >= targetScores2) return 2;
    if (curScores >= targetScores1) return 1;
    return 0;
}

}  // namespace Battle

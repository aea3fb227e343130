#pragma once
// A level's score: points for each bubble a pass pops or drops, the bonus for the shots
// left at a win, the three star thresholds of the level's info row and the score bar's
// fill. The thresholds are process-wide: the last battle's values stay after it.

#include <span>

#include "battle/match_result.h"
#include "core/level_config_table.h"

namespace Battle {

// The goal bar's input.
struct ScoreResult {
    float scoresTargetValue = 0.f;  // bar fill, 0 to 1
    int scores = 0;
    int levelTarget = 0;
    GameMode gameMode = GameMode::Normal;
};

class ScoreCalculation {
public:
    static constexpr int matchedBubbleScore = 50;
    static constexpr int droppedBubbleScore = 100;
    static constexpr int remainHandBubblesScore = 1000;

    // The bar fill at each star threshold.
    static inline float score1Ratio = 0.25f;
    static inline float score2Ratio = 0.55f;
    static inline float score3Ratio = 0.9f;
    static inline int targetScores1 = 0;
    static inline int targetScores2 = 0;
    static inline int targetScores3 = 0;

    explicit ScoreCalculation(const Config::LevelInfo& levelInfo);

    int GetCurScoresByMatchedResult(const MatchResult& matchResult);
    // Adds 50 per popped and 100 per dropped entry (paintballs earn nothing); the new total.
    int GetCurScoresByMatchedAndDropped(std::span<const engine::Ref<Bubble::Bubble>> matchedBubbles,
                                        std::span<const engine::Ref<Bubble::Bubble>> droppedBubbles);
    // Adds the bonus for n shots left; the new total.
    int GetFinishScores(int n);
    // (1000 n + 2 start - 1000) * (n / 2), the integer half taken first.
    static int SumSequence(int start, int n);
    static int GetScoresByNum(int num) { return remainHandBubblesScore * num; }
    float GetTargetValue(int scores) const;
    // 3, 2, 1 or 0 stars for the running score.
    int GetStarCount() const;

    int curScores = 0;

private:
    static int CountScored(std::span<const engine::Ref<Bubble::Bubble>> bubbles);
};

}  // namespace Battle

#pragma once
// The record one pass of a turn fills, and the enumerations that describe a battle.

#include <vector>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "core/game_mode.h"
#include "engine/base/object.h"

namespace WinPanel {

// The result of a won level, the argument of the LevelWin broadcast. The shell's win panel
// reads it unchanged.
struct LevelWinResult {
    int starCount = 0;
    int scores = 0;
};

}  // namespace WinPanel

namespace Battle {

using GameMode = Common::GameMode;

// How a turn ended. Aiming, Matching and Lose are carried for the callers that name them.
enum class GameState : int {
    Idle = 0,
    Aiming = 1,
    Matching = 2,
    End = 3,
    Win = 4,
    Lose = 5,
};

// One pass of a turn: the landed shot's pass or a chained one. The lists outlive the
// bubbles (they pop and fall while the record is read), so they hold handles.
struct MatchResult {
    using BubbleList = std::vector<engine::Ref<Bubble::Bubble>>;

    // The shot whose landing started the pass; empty in a chained pass.
    engine::Ref<Bubble::Bubble> shooterBubble;
    GameState gameState = GameState::Idle;
    // The pass popped or dropped at least one bubble.
    bool isMatched = false;
    // Grid rows before the pass (the scroll's previous row count) and after it.
    int removeRowCount = 0;
    int moveRowCount = 0;
    // Rings of radius 1, 2 and 3 around the landing cell as the shot arrived; none in a
    // chained pass.
    std::vector<BubbleList> hitBubbles;
    // Every bubble whose state advanced in the pass, each once, popped or not.
    BubbleList matchBubbles;
    BubbleList droppedBubbles;
    // Bubbles queued to fire again that do not go in this pass: animated before the pops.
    BubbleList waitPlayAnimBubbles;
    WinPanel::LevelWinResult winResult;
    // The mascot's cell after its move (SaveTheMars only).
    MapPos marsPos;
};

}  // namespace Battle

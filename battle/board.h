#pragma once
// The battle board: the level's bubbles, the grid that holds them, the level's win rule and
// score keeper, and the per-turn work lists of the turn rules.
//
// The battle start calls Init once per battle, after emptying the grid and loading the
// level; Init builds everything in one call. The turn rules (landing, matching, dropping,
// the turn tail, the mascot's path, the aim previews) work on these public fields: they read
// and change the grid through bubbleMatrix, keep the bubbles of a turn in the Ref lists
// below (a list may outlive a frame), place shots with NewPosToResult/GetLandingFrame and
// report through TrackLevelSuccess/TrackLevelFailed, which reach the level tracking service.
//
// Board coordinates: bubbles are children of the board object; cell (r, c) of a level with
// L rows sits at x = w/2 + c*w - n*w/2, y = L*h - r*h (n the cells of that row). The board
// rests at the anchor's height, raised while the grid is shorter than the view, so that
// every cell lies exactly where the landing formula puts a shot.

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/score_calculation.h"
#include "battle/victory_condition.h"
#include "core/level_config_table.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "core/daily_task_event.h"

namespace Battle {

struct MatchResult;

class Board final : public engine::Component {
public:
    using BubbleRefs = std::vector<engine::Ref<Bubble::Bubble>>;

    Board();

    // Builds the board of a level from its file and info row.
    void Init(const Config::Level& level, const Config::LevelInfo& levelInfo);
    void GeneratorBoard();
    // Starts the entry slide and returns its duration in seconds.
    float BoardAnim();
    // Where the board comes to rest: the anchor, raised while the grid is shorter than the view.
    float RestingHeight() const;

    engine::Vec3 Position() const;
    // Moves the board, never letting its top come below the top of the visible rows.
    void SetPosition(engine::Vec3 value);

    // The landing position of a shot in a cell (world, the anchor's height included).
    engine::Vec2 NewPosToResult(MapPos pos) const;
    LandingFrame GetLandingFrame() const;

    // The plain colours of the level file, in the order first met.
    std::vector<BubbleType> CurLevelBubbleTypes() const { return currentLevelBubbleColors; }
    std::vector<std::pair<BubbleType, int>> GetCurRowsBubbleType() const;
    std::string GetAllNormalBubble() const;
    void ResetAllColorBubbles();
    int GetBubbleCount() const;

    void TrackLevelStart();
    void TrackLevelSuccess();
    void TrackLevelFailed();

    // The cell-code decoder: the scene's PrefabMap when there is one, else the board's own.
    PrefabMap::BubblePrefabMap& BubblePrefabs();

    // Scene references: the line above the ceiling, the board's anchor, the mascot and the
    // background above the board in the mascot mode.
    engine::Ref<engine::GameObject> topLine;
    engine::Ref<engine::GameObject> boardPos;
    engine::Ref<engine::GameObject> mars;
    engine::Ref<engine::GameObject> topBg;
    // The HUD's markers for the anchor's height and the top of the view; the anchor keeps
    // its own height and the top line defaults to kDefaultTopLineAbove above it when absent.
    engine::Ref<engine::GameObject> hudBoardPos;
    engine::Ref<engine::GameObject> hudTopLinePos;
    static constexpr float kDefaultTopLineAbove = 8.4f;

    int colorMatchRowNum = 5;
    int lightningFindRowNum = 10;
    int findBubbleTypeRowCount = 5;

    Config::Level levelConfig;
    BubbleMatrix* bubbleMatrix = nullptr;

    static inline float bubbleWidth = 0.58f;
    static inline float bubbleHeight = 0.5f;
    static inline int visibleRows = 7;
    static constexpr int kStartVisibleRows = 7;

    std::unique_ptr<ScoreCalculation> scoreCalculation;
    BubbleRefs needDestroyBubbles;
    BubbleRefs needDroppedBubbles;
    BubbleRefs waitPlayAnimBubbles;
    BubbleRefs nextTurnTriggerBubbles;
    std::shared_ptr<MatchResult> matchResult;
    bool isUseItem = false;
    std::vector<BubbleType> currentLevelBubbleColors;
    int preBubbleMapRowCount = 0;
    MapPos startPos;
    std::unique_ptr<VictoryCondition> victoryCondition;
    bool isTriggerTurnEnd = false;
    int oneTurnDestroyBubbleCount = 0;
    bool isEndGame = false;
    bool isHaveWheel = false;

private:
    engine::Task<> SlideRoutine(float start, float end, float duration, uint32_t serial);
    float AnchorHeight() const;
    float TopLineHeight() const;
    void TrackLevel(const std::function<void(int)>& call, const char* tracked, const char* failed);

    PrefabMap::BubblePrefabMap ownPrefabs_;
    uint32_t slideSerial_ = 0;
};

}  // namespace Battle

#pragma once
// The root component of the "Battle" scene and the small parts of the level's start: it
// fixes the camera, empties the grid, loads the level chosen in Global::BattleData, builds
// the board, prepares the launcher and the HUD, then plays the start (board entry, mode
// banner, level-start tip, pre-level boosters) before the player may aim.

#include <functional>
#include <memory>
#include <string>

#include "battle/battle_services.h"
#include "battle/match_result.h"
#include "core/level_config_table.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

class Animation;
class Board;
class BoardTurn;
class BattleUI;
class EffectPool;
class PlayerBubbles;
class Shooter;

// What happens when a level cannot be started (bad id, missing file). The default returns
// to the main menu when the game has one; the development start provides one that exits.
class IBattleStartFailure {
public:
    virtual ~IBattleStartFailure() = default;
    virtual void OnStartFailed(const std::string& why);
};

// The battle scene's root: starts the level and serves as the launcher's HUD while it lives.
class Battle final : public engine::Component, public ILauncherHud {
public:
    // The orthographic half-height that shows exactly 6.525 world units across.
    static float ViewHalfHeight(float screenWidth, float screenHeight);
    static constexpr float kViewWidth = 6.525f;

    void ScreenAdaptation();
    // The level-start presentation; ends when its last step has run.
    engine::Task<> BattleStartAnim(GameMode mode);
    // The start has run to the end (the player may aim).
    bool IsStarted() const { return started_; }
    bool StartFailed() const { return failed_; }
    // The board's turn; null before the start and once the board is gone.
    BoardTurn* Turn() const;

    int id = 0;
    engine::Ref<BattleUI> battleUI;
    engine::Ref<Board> board;
    engine::Ref<Shooter> shooter;
    engine::Ref<Animation> animation;
    engine::Ref<EffectPool> effectPool;
    engine::Ref<PlayerBubbles> playerBubbles;
    engine::Ref<engine::GameObject> bubbleContainer;
    engine::Ref<engine::GameObject> rocketFx, itemFx, laserFx;
    // The ceiling collider the aim ray stops at; placed over row 0 once the board is built.
    engine::Ref<engine::GameObject> boardTop;
    Config::LevelInfo levelInfo;
    Config::Level levelData;

    // A component on the board's object: it and its tasks end with the board.
    engine::Ref<BoardTurn> boardTurn;

    void OnAiming() override;
    void CancelAim() override;
    void OnUseItem(int itemType) override;
    void OnUsePowerBubble() override;
    std::optional<engine::Vec3> PowerButtonPosition() override;
    void ShowItem() override;
    // Before the win panel: the bottom groups go, the top bar keeps showing the score.
    void HideHud() override;
    void OpenWinPanel(const WinPanel::LevelWinResult& result) override;
    void OpenSpecialVictory(int mode) override;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task<> StartBattle();
    void Fail(const std::string& why);
    bool started_ = false;
    bool failed_ = false;
};

// The pre-level boosters handed out at the end of the start, with their own short show.
class BattlePrepare final : public engine::Component {
public:
    engine::Task<> PlayAnim();
    engine::Tween ScaleAnim(engine::GameObject& item);
    void Prepare() {}

    float showItemDuration = 0.5f;
    engine::Ref<engine::GameObject> bombItem, twoRocketItem, addSlotItem, addBubbleItem;

private:
    void PlaceRocket(int row);
};

// The goal band of the game mode that passes over the screen at the start.
class GameModeBanner final : public engine::Component {
public:
    static constexpr const char* kTemplate = "UI/BattleModeBanner";
    static inline float AnimDuration = 1.35f;
    static void Init(int gameMode, engine::GameObject* parent);
    static std::string GetGameModeDescription(int gameMode);
    static void RegisterTemplate();
    void Show(const std::string& text, int gameMode);

    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::ui::Image> targetIcon;
    engine::Ref<engine::Text> targetText;
    engine::Ref<engine::GameObject> targetFx;
};

// A tap on its button (the start's input mask) doubles the game speed until it goes.
class ControlGameSpeed final : public engine::Component {
public:
    void ChangeGameSpeed();
    engine::Ref<engine::Button> btn;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::ListenerId listener_ = engine::kNoListener;
};

}  // namespace Battle

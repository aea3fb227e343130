#pragma once
// The launcher queue: the bubbles waiting to be fired, front first, in up to four places.
//
// It fills the queue at the battle start, refills it after every turn that does not end
// the level (PlayEnd), rotates it on the swap button, takes in and gives back the power
// bomb, sends the front bubble into the power button, takes extra shots, keeps the shots
// counter, broadcasts LevelContinue when the shots are used up and, after a win, throws the
// shots that were left before it opens the win panel.
//
// Places hold slot objects: a plain object whose first child is the queued bubble (its
// collider off, drawn in "Bubble" at order 1). The shots left and each new colour come
// from the hand; the moves are the ShooterController's. Every move, make and power move
// holds the battle's input mask while it runs; a mask request is closed even when the
// object it animates goes first.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_animation.h"
#include "battle/board_turn_hooks.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "battle/hand.h"
#include "battle/match_result.h"
#include "core/event_center.h"
#include "core/level_config_table.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class Text;
}

namespace Battle {

class Animation;
class Board;
class Shooter;
class ShooterController;

class PlayerBubbles final : public ShotCounter {
public:
    static constexpr int kMaxPlaces = 4;

    // The scene's launcher; null when none is live.
    static PlayerBubbles* Current();

    // Starts the battle's queue with the level's shots and hand order.
    void Init(const Config::LevelInfo& levelInfo, const std::vector<int>& levelDataHandOrder);

    // The refill after a turn (PlayEnd).
    void GeneratorBubble();
    engine::GameObject* GeneratorShooterBubble(engine::Vec3 position, BubbleType bubbleType);
    engine::GameObject* GeneratorShooterBubble(const engine::Ref<engine::GameObject>& parent, BubbleType bubbleType);
    void UpdateBubblesNum(int bubbleCount);
    // The rotation; the places change at once, the moves take swapDuration.
    engine::Task<> SwapBubbleAnim();
    void SwapBubbleAnimCor();
    // Gives the fired power bomb's place back.
    void ChangeBubble();
    void GeneratorBombProp();
    void BubbleToPower();
    void AddPlayerBubbles(int count);
    void AddSlotBubble();
    Bubble::BubbleColor GetCurBubbleColor() const;
    void ForceChangeSecondBubbleType(BubbleType forceChangeType);
    void RemainingBubbleFlightAnimation(const WinPanel::LevelWinResult& result);

    int MaxColorBubbleCount() const { return maxColorBubbleCount; }
    void SetMaxColorBubbleCount(int value) {
        maxColorBubbleCount = value;
        curShooterBubbleCount = value;
    }

    // ShotCounter: the hand's shots.
    int CurrentBubbles() const override;
    void SetCurrentBubbles(int count) override;

    // The slot object in a place (0 the front), or null.
    engine::GameObject* Place(int index) const;
    // The queued bubble of a slot object (its first child's Bubble), or null.
    static Bubble::Bubble* LoadedBubble(const engine::GameObject* slot);
    // A power bomb waits in front (not yet fired).
    bool IsBombWaiting() const;
    // Occupied places.
    int QueuedCount() const;

    std::unique_ptr<Hand> hand;
    Hand::Context handContext;  // filled with the board, the launcher and the switch by Init unless set

    engine::Ref<engine::GameObject> firstBubbleTrans, secondBubbleTrans, thirdBubbleTrans;
    engine::Ref<engine::GameObject> powerTrans;
    engine::Ref<engine::Text> bubbleNumText;
    engine::Ref<engine::GameObject> shooterBubbleContainer;
    engine::Ref<engine::Button> shooterButton;
    engine::Ref<ShooterController> shooterController;
    // The slot template; a plain object when empty or missing.
    std::string bubbleUiPrefab;
    float swapDuration = 0.3f;
    bool isUseBombProp = false;
    int curShooterBubbleCount = 2;
    int maxColorBubbleCount = 2;
    // Places from the front: first, second, third, fourth.
    std::array<engine::Ref<engine::GameObject>, kMaxPlaces> places;
    engine::Ref<engine::GameObject> itemBubble;

    // Scene links: the input mask, the board (row colours), the shooter (item flag, finger
    // hint), the parent of the win flight's bubbles.
    engine::Ref<Animation> inputMask;
    engine::Ref<Board> board;
    engine::Ref<Shooter> shooter;
    engine::Ref<engine::GameObject> bubbleContainer;
    // The level's mode (CollectCoins and CollectDrops open the special-victory panel).
    int levelMode = 0;

    // What the counter shows.
    std::string bubbleNumString;
    engine::Color bubbleNumColor = engine::Color::White();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Vec3 PlacePos(int index) const;
    void Make(int index, BubbleType type);
    // Holds one mask request until the tween ends or is killed.
    engine::Task<> MaskUntil(engine::Tween tween);
    engine::Task<> BombArrive(engine::Tween move, MaskScope held);
    engine::Task<> PowerMove(engine::Tween move, engine::Ref<engine::GameObject> slot, MaskScope held);
    void StopListening();

    std::vector<std::pair<Common::EventType, engine::ListenerId>> tokens_;
    static inline engine::Ref<PlayerBubbles> current_;
};

}  // namespace Battle

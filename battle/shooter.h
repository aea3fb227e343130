#pragma once
// Turns the player's touch into a shot: while the finger is down it draws the aim line
// from the launcher's front place, bounced off the side walls, with a dot on every line
// point and a preview of the landing cell; on release it flies the front bubble (or the
// armed item) along the line and hands it to the board, which runs the turn.
//
// Items (rocket, lightning, laser, universal colour) are armed from the HUD: arming lays
// an item bubble over the front place and hides the queue; each item aims by its own rule
// and, when a release cannot fire, is put away unspent. An item is counted as used once,
// by the first CancelUseItem(true) while it is armed.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/board_aim.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "battle/shot_board.h"
#include "core/level_config_table.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"

namespace engine {
class LineRenderer;
class SpriteRenderer;
}  // namespace engine

namespace Battle {

class Animation;
class Board;
class PlayerBubbles;

// The armed in-battle item. The names are also the "item_type" values of "Item_Use".
enum class ItemType : int {
    None = 0,
    Rocket = 1,
    Lightning = 2,
    Laser = 3,
    UniversalColor = 4,
    Bomb = 5,
};
const char* ItemTypeName(ItemType type);

class Shooter final : public engine::Component {
public:
    // The scene's shooter; null when none is live.
    static Shooter* Current();

    // The aim angle in degrees of a direction: up 90, right 0, left -180, a zero vector
    // -90. Directions of length 1e-5 or less count as zero.
    static float AimAngle(engine::Vec2 direction);
    bool InRange(float angle) const { return minShooterAngle <= angle && angle <= maxShooterAngle; }

    // Called once by the battle start after the board is built.
    void Init(const Config::LevelInfo& levelInfo, const std::vector<int>& levelDataHandOrder);

    bool IsPointerOverUIObject() const;
    void NormalShooter();
    // The bounced ray cast: up to times + 1 casts against "Bubble" and "Wall"; the result
    // holds every hit point, not the start. Sets the landing target when it meets a bubble
    // or the ceiling (LastCastFoundTarget); dis is not used.
    std::vector<engine::Vec3> GetRenderPoints(engine::Vec3 start, engine::Vec3 dir, float dis, int times);
    bool LastCastFoundTarget() const { return castFoundTarget_; }
    // The bounced aim line from the launcher with white dots (the item shots' look).
    void CastWhiteLine(const engine::Vec3& dir);
    void ShowDots();
    void CloseDots();
    // The flight, started and not awaited. Holds the input mask until the hand-over; a
    // flight that fails closes it and gives the shot back. The handed object goes at the
    // start, so it is held by handle (a reference would bind the flight to it).
    engine::Task<> ShootMove(engine::Ref<engine::GameObject> bubble, engine::Vec3 endPos);
    void StartNewbieGuide();

    void UseItem(ItemType itemType, BubbleType bubbleType);
    void CancelUseItem(bool isUseItem);
    void ExplosiveBallShooter();
    std::vector<engine::Vec3> GetRocketWayPoint(engine::Vec3 start, engine::Vec3 targetPos, engine::Vec3 dir, float dis);
    std::vector<engine::Vec3> GetLaserShooterPoints(engine::Vec3 start, engine::Vec3 dir, float dis);
    std::vector<Bubble::Bubble*> GetLaserShooterBubbles(engine::Vec3 start, engine::Vec3 dir, float dis);

    ItemType CurrentItemType() const { return _itemType; }
    BoardAim* Aim() { return aim_.get(); }

    // Settings.
    int maxReflectTimes = 3;
    float speed = 20.f;
    float minShooterAngle = 10.f;
    float maxShooterAngle = 170.f;
    float laserRange = 8.f;
    float rocketDistance = 0.5f;
    float duration = 0.5f;
    engine::Vec3 strength{0.05f, 0.05f, 0.f};
    int vibrato = 10;
    float randomness = 90.f;

    // Scene references.
    engine::Ref<engine::GameObject> bubblePrePos;
    engine::Ref<engine::SpriteRenderer> bubblePrePosFx;
    std::vector<engine::Ref<engine::GameObject>> rayDots;
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::string shooterLineMat = "aim_line";
    std::string rainbowLineMat = "aim_line_rainbow";
    engine::Ref<engine::GameObject> newbieFinger;
    engine::Ref<PlayerBubbles> playerBubbles;
    engine::Ref<engine::GameObject> screenFx;
    engine::Ref<engine::GameObject> lightningEffect;
    engine::Ref<engine::GameObject> laserEffect;
    engine::Ref<engine::GameObject> rocketFx;
    engine::Ref<engine::GameObject> itemFx;
    engine::Ref<engine::GameObject> bubbleContainer;
    engine::Ref<Animation> inputMask;
    engine::Ref<Board> board;
    // Where the word to the player goes when an item release has nothing to act on (the
    // item is put away unspent); none in a bare launcher.
    engine::Ref<engine::GameObject> tipParent;
    static constexpr const char* kItemNotFiredTip = "Aim at the bubbles to use the item";
    // The board's turn side (a component on the board's object).
    engine::Ref<ShotBoard> shotBoard;

    // State.
    bool canShoot = false;
    bool isAiming = false;
    std::vector<engine::Vec3> renderPoints;
    std::vector<engine::Vec3> wayPoint;
    engine::Vec3 bubbleTargetPos{};
    MapPos bubbleMapPos{};
    engine::Ref<Bubble::Bubble> castBubble;
    bool isCastASameBubble = false;
    engine::Vec3 firstBubblePos{};
    engine::Vec3 rocketAimPos{};
    engine::Vec3 rocketTargetPos{};
    MapPos rocketTargetMapPos{};
    bool isUseItemBubble = false;
    // The dots' colour this frame.
    engine::Color dotColor = engine::Color::White();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct ItemAim;
    static const ItemAim* ItemAimOf(ItemType type);
    void ItemShooter(const ItemAim& item);
    void HideItemPreview();
    void OnItemNotFired(ItemType type);
    void BouncedLine(const engine::Vec3& pointer, const engine::Vec3& dir);
    void RocketLine(const engine::Vec3& pointer, const engine::Vec3& dir);
    void RocketPreview();
    bool RocketRelease(const engine::Vec3& dir);
    void LightningPreview();
    bool LightningRelease(const engine::Vec3& dir);
    void LaserLine(const engine::Vec3& pointer, const engine::Vec3& dir);
    void LaserPreview();
    bool LaserRelease(const engine::Vec3& dir);
    void UniversalColorPreview();
    bool UniversalColorRelease(const engine::Vec3& dir);

    ItemType _itemType = ItemType::None;
    std::vector<Bubble::Bubble*> laserStruck_;

    bool PointerWorld(engine::Vec3& out) const;
    engine::Vec3 AimDirection(const engine::Vec3& pointer, const engine::Vec3& from) const;
    void ClearAimView();
    void DrawLine(const std::vector<engine::Vec3>& points);
    void HideLine() { DrawLine({}); }
    void SetPreviewShown(bool shown);
    void SetLineTexture(const std::string& texture);
    void ResetHighlights();
    void CallOnAiming();
    void CallCancelAim();
    void ReportTask(int taskType, int progress);
    ShotBoard* LiveShotBoard() const;
    engine::GameObject* FrontSlot() const;
    Bubble::Bubble* ItemBubble() const;
    unsigned AimMask();
    void ReturnShot(bool wasBomb);

    std::unique_ptr<BoardAim> aim_;
    engine::Ref<engine::GameObject> itemSlot_;
    bool castFoundTarget_ = false;
    unsigned aimMask_ = 0;
    static inline engine::Ref<Shooter> current_;
};

}  // namespace Battle

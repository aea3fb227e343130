/*
 * Keeps the launcher's queue of bubbles in step with the shots the hand still has. Init builds the
 * hand, makes the first fill and then listens for events: PlayEnd refills through GeneratorBubble,
 * PlayerBubblesChange redraws the counter and LevelWin starts the closing flight. The places array
 * and curShooterBubbleCount are shared by nearly all of it and have to change together, because
 * the count picks the refill branch, the rotation length and the layout. Places are reassigned at
 * once while tweens catch up, with the input mask held meanwhile. Without a hand, the methods that
 * draw or spend shots return early.
 */
#include "battle/player_bubbles.h"

#include <algorithm>
#include <exception>

#include "battle/battle_animation.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubbles/bubble_kinds.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/shooter.h"
#include "battle/shooter_controller.h"
#include "core/ad_service.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/object/templates.h"
#include "engine/object/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace Battle {

using Common::EventCenter;
using Common::EventType;
using Common::MusicName;

namespace {

void BroadcastContinue() { EventCenter::Broadcast(EventType::LevelContinue); }

// Reads the world position, or the origin when the object is gone. Unlike Live, it still accepts
// an object marked for destruction.
engine::Vec3 PositionOf(const engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* go = ref.Get();
    return go ? go->GetTransform().Position() : engine::Vec3{};
}

// An object marked for destruction can still be reached through its handle, so the mark is checked
// too; the queue then counts such a slot as empty.
engine::GameObject* Live(const engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* go = ref.Get();
    return go && !go->IsMarkedForDestroy() ? go : nullptr;
}

}  // namespace

// Filters out a launcher that is already marked for destruction, so callers get null during
// teardown as well as before Awake.
PlayerBubbles* PlayerBubbles::Current() {
    PlayerBubbles* p = current_.Get();
    return p && !p->IsMarkedForDestroy() ? p : nullptr;
}

// The launcher that woke last becomes the current one, both here and as the ShotCounter.
void PlayerBubbles::Awake() {
    current_ = this;
    ShotCounter::SetCurrent(this);
}

void PlayerBubbles::Start() {
    if (engine::Button* button = shooterButton.Get()) {
        // The swap button first hides the shooter's finger hint, then rotates the queue. The
        // rotation runs even when the shooter or the finger is gone.
        Common::WireButton(button, *this, [this] {
            if (Shooter* sh = shooter.Get()) {
                if (engine::GameObject* finger = sh->newbieFinger.Get()) finger->SetActive(false);
            }
            SwapBubbleAnimCor();
        });
    }
}

void PlayerBubbles::OnDestroy() { StopListening(); }

// Clearing the list makes a second call harmless, which matters because both Init and OnDestroy
// come through here.
void PlayerBubbles::StopListening() {
    for (auto& [type, token] : tokens_) EventCenter::RemoveListener(type, token);
    tokens_.clear();
}

// Reads 0 until Init has made the hand; setting a count before then is ignored.
int PlayerBubbles::CurrentBubbles() const { return hand ? hand->CurrentBubbles() : 0; }

void PlayerBubbles::SetCurrentBubbles(int count) {
    if (hand) hand->SetCurrentBubbles(count);
}

// An index outside 0 to 3 and a slot marked for destruction both give null, so callers can probe
// places without checking first.
engine::GameObject* PlayerBubbles::Place(int index) const {
    if (index < 0 || index >= kMaxPlaces) return nullptr;
    return Live(places[index]);
}

// Expects the bubble to be child 0 of the slot. A slot whose bubble template was missing has no
// child and gives null here, although Place still reports it as occupied.
Bubble::Bubble* PlayerBubbles::LoadedBubble(const engine::GameObject* slot) {
    if (!slot || slot->IsMarkedForDestroy() || slot->GetTransform().ChildCount() == 0) return nullptr;
    auto* b = slot->GetTransform().GetChild(0).GetGameObject().GetComponent<Bubble::Bubble>();
    return Bubble::Bubble::IsLive(b) ? b : nullptr;
}

bool PlayerBubbles::IsBombWaiting() const {
    Bubble::Bubble* front = LoadedBubble(Place(0));
    return front && front->Info.bubbleType == BubbleType::Bomb;
}

// Counts slots, not bubbles. The hand receives this number with each draw, so it must be read
// after the places have been updated for the previous draw.
int PlayerBubbles::QueuedCount() const {
    int n = 0;
    for (int i = 0; i < kMaxPlaces; ++i) n += Place(i) ? 1 : 0;
    return n;
}

// The scope is a local of the coroutine, so it lives in the coroutine's frame across the wait and
// not only until the caller returns.
engine::Task<> PlayerBubbles::MaskUntil(engine::Tween tween) {
    MaskScope held(inputMask.Get());
    co_await tween;
}

// StopListening runs before the new listeners are added, so calling Init again does not leave two
// refills answering one PlayEnd.
void PlayerBubbles::Init(const Config::LevelInfo& levelInfo, const std::vector<int>& levelDataHandOrder) {
    int shots = levelInfo.bubbles;
    // In CollectDrops the shots come from the first plant config row with the current level id;
    // levelInfo.bubbles remains the fallback when no row matches.
    if (Common::Global::BattleData::GameMode == GameMode::CollectDrops) {
        for (const auto& row : Common::Global::Config::plantConfig.level_config) {
            if (row.id == Common::Global::BattleData::levelId) {
                shots = row.bubbles;
                break;
            }
        }
    }
    std::vector<BubbleType> order;
    order.reserve(levelDataHandOrder.size());
    for (int v : levelDataHandOrder) order.push_back(static_cast<BubbleType>(v));

    // Works on a copy, so handContext keeps only what was set from outside and the defaults below
    // are built afresh on each Init. The defaults capture handles instead of raw pointers, since
    // the hand may call them after the board or launcher is gone.
    Hand::Context ctx = handContext;
    if (!ctx.rowColors) {
        engine::Ref<Board> boardRef = board;
        ctx.rowColors = [boardRef] {
            Board* b = boardRef.Get();
            return b ? b->GetCurRowsBubbleType() : Hand::ColorCounts{};
        };
    }
    if (!ctx.forceChange) {
        engine::Ref<PlayerBubbles> self = this;
        ctx.forceChange = [self](BubbleType t) {
            if (PlayerBubbles* p = self.Get()) p->ForceChangeSecondBubbleType(t);
        };
    }
    if (!ctx.abDifficulty) ctx.abDifficulty = [] { return Common::Services::Get<Common::IAdService>().AbDifficulty(); };

    StopListening();
    // The hand listens to LevelWin before the launcher, so the win flight runs with the
    // hand's broadcasts already off.
    hand = std::make_unique<Hand>(shots, order, std::move(ctx));
    tokens_.emplace_back(EventType::PlayEnd, EventCenter::AddEventListener(EventType::PlayEnd, *this, [this] { GeneratorBubble(); }));
    // The count has to be set before the first GeneratorBubble, which chooses its branch by it.
    // With a maximum of 2 and empty places, that call draws the front with 0 queued and the second
    // with 1 queued.
    curShooterBubbleCount = maxColorBubbleCount;
    GeneratorBubble();
    tokens_.emplace_back(EventType::LevelWin,
                         EventCenter::AddEventListener<WinPanel::LevelWinResult>(
                             EventType::LevelWin, *this,
                             [this](const WinPanel::LevelWinResult& r) { RemainingBubbleFlightAnimation(r); }));
    tokens_.emplace_back(EventType::PlayerBubblesChange,
                         EventCenter::AddEventListener<int>(EventType::PlayerBubblesChange, *this,
                                                            [this](const int& n) { UpdateBubblesNum(n); }));
}

// The parent only supplies a position, read once; the slot itself is put under the bubble
// container, or under the launcher when there is none.
engine::GameObject* PlayerBubbles::GeneratorShooterBubble(const engine::Ref<engine::GameObject>& parent,
                                                          BubbleType bubbleType) {
    return GeneratorShooterBubble(PositionOf(parent), bubbleType);
}

// Builds a slot with its bubble as first child and returns it even when the bubble template is
// missing. The caller stores the slot in a place; nothing here touches the queue.
engine::GameObject* PlayerBubbles::GeneratorShooterBubble(engine::Vec3 position, BubbleType bubbleType) {
    engine::GameObject* container = Live(shooterBubbleContainer);
    engine::GameObject* slot = nullptr;
    if (!bubbleUiPrefab.empty() && engine::Templates::Has(bubbleUiPrefab)) {
        slot = engine::Templates::Instantiate(bubbleUiPrefab, container ? container : &GetGameObject());
    }
    if (!slot) slot = &engine::GameObject::Create("ShooterBubble", container ? container : &GetGameObject());
    slot->GetTransform().SetPosition(position);

    const std::string path = std::string(Bubble::kBubblePrefix) + std::string(BubbleTypeName(bubbleType));
    engine::GameObject* go = engine::Templates::Instantiate(path, slot);
    if (go) {
        // Centres the bubble on its slot, so moving or scaling the slot carries the bubble with
        // it.
        go->GetTransform().SetLocalPosition({});
        if (auto* b = go->GetComponent<Bubble::Bubble>()) {
            b->Info.bubbleType = bubbleType;
            b->SetSpriteOrder(1, std::string(Bubble::kBubbleLayer));
            if (auto* c = b->bubbleCollider.Get()) c->SetEnabled(false);
        }
    } else {
        engine::Log::Error("[PlayerBubbles] no template for " + path);
    }
    // Starts at zero scale and grows to full size in 0.3 seconds, with input masked for that time.
    slot->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
    engine::Tween grow = engine::TweenScale(slot->GetTransform(), 1.f, 0.3f).SetEase(engine::Ease::OutCubic);
    engine::Spawn(*this, MaskUntil(grow));
    return slot;
}

// With four places the whole row uses the controller's four-ball layout, including index 0. With
// fewer, the first three indices use the scene markers, which also serve a count of four if the
// controller is gone.
engine::Vec3 PlayerBubbles::PlacePos(int index) const {
    if (curShooterBubbleCount >= 4) {
        if (ShooterController* c = shooterController.Get()) return ShooterController::PlacePosition(c->fourBall, index);
    }
    switch (index) {
        case 0: return PositionOf(firstBubbleTrans);
        case 1: return PositionOf(secondBubbleTrans);
        case 2: return PositionOf(thirdBubbleTrans);
        default:
            if (ShooterController* c = shooterController.Get()) return ShooterController::PlacePosition(c->fourBall, index);
            return {};
    }
}

void PlayerBubbles::Make(int index, BubbleType type) { places[index] = GeneratorShooterBubble(PlacePos(index), type); }

// Checks run in a fixed order: item shot, fired bomb, front still loaded, lone last bubble, then
// the refill for the current count. The hand returning None means there is no bubble to queue, and
// the count shrinks to the places that are filled.
void PlayerBubbles::GeneratorBubble() {
    if (!hand) return;
    Shooter* sh = shooter.Get();
    // An item shot leaves the queue as it is, so the flag is used up and this turn gets no refill.
    if (sh && sh->isUseItemBubble) {
        sh->isUseItemBubble = false;
        return;
    }
    ILauncherHud& hud = Common::Services::Get<ILauncherHud>();
    // A bomb added to two colours raised the count to 3, over a maximum of 2, so ChangeBubble
    // closes the gap and nothing is drawn. A bomb added to a lone bubble raised it only to 2, so
    // the ordinary refill below moves that bubble up and draws another.
    if (isUseBombProp) {
        isUseBombProp = false;
        if (curShooterBubbleCount > maxColorBubbleCount) {
            ChangeBubble();
            hud.OnUsePowerBubble();
            return;
        }
        hud.OnUsePowerBubble();
    }
    // A loaded front needs no refill; the continue event goes out only if the shot count has
    // reached 0.
    if (Place(0)) {
        if (hand->CurrentBubbles() == 0) BroadcastContinue();
        return;
    }
    // No branch below handles a count of 1. If shots remain, for example after extra ones were
    // granted, the count returns to the maximum so that a full refill can run.
    if (curShooterBubbleCount == 1) {
        if (hand->CurrentBubbles() == 0) {
            BroadcastContinue();
            return;
        }
        curShooterBubbleCount = maxColorBubbleCount;
    }
    ShooterController* ctrl = shooterController.Get();
    if (curShooterBubbleCount == 2) {
        if (Place(1)) {
            PlaySound(MusicName::ChangeBubble);
            // The second bubble moves up and its old place is cleared before the draw, so
            // QueuedCount gives 1 and not 2.
            places[0] = places[1];
            places[1] = {};
            if (ctrl) ctrl->SwapTwoBubbleAnim(Place(0), nullptr);
            BubbleType next = hand->GetNextBubble(QueuedCount());
            if (next != BubbleType::None) Make(1, next);
            else curShooterBubbleCount = 1;
        } else {
            BubbleType next = hand->GetNextBubble(QueuedCount());
            if (next == BubbleType::None) {
                BroadcastContinue();
                return;
            }
            Make(0, next);
            BubbleType second = hand->GetNextBubble(QueuedCount());
            if (second != BubbleType::None) Make(1, second);
            else curShooterBubbleCount = 1;
        }
        UpdateBubblesNum(hand->CurrentBubbles());
    } else if (curShooterBubbleCount == 3) {
        if (Place(1)) {
            PlaySound(MusicName::ChangeBubble);
            // The draw comes before the shift, while the front is still empty, so a full queue
            // reports 2 queued.
            BubbleType next = hand->GetNextBubble(QueuedCount());
            if (next != BubbleType::None && Place(2)) {
                // The new bubble N is put in the front place but shown at the third position, and
                // the rotation then sends it to the back: N, B, C becomes B, C, N.
                places[0] = GeneratorShooterBubble(PositionOf(thirdBubbleTrans), next);
                engine::StartRoutine(GetObjectId(), SwapBubbleAnim());
            } else {
                // With no new bubble or no third one, the queue shifts forward instead. From
                // empty, B, C and no draw it becomes B, C with a count of 2; from empty, B alone
                // it becomes B with a count of 1.
                places[0] = places[1];
                places[1] = places[2];
                places[2] = {};
                if (ctrl) ctrl->SwapThreeBubbleAnim(Place(0), Place(1), nullptr);
                // A colour drawn for a third place that cannot be shown goes to the second.
                if (next != BubbleType::None && !Place(1)) Make(1, next);
                curShooterBubbleCount = Place(1) ? 2 : 1;
            }
        } else {
            BubbleType next = hand->GetNextBubble(QueuedCount());
            if (next == BubbleType::None) {
                BroadcastContinue();
                return;
            }
            Make(0, next);
            // A None at index i means places 0 to i-1 are filled, so i is the new count: a None at
            // index 1 leaves a count of 1.
            for (int i = 1; i < 3; ++i) {
                BubbleType t = hand->GetNextBubble(QueuedCount());
                if (t == BubbleType::None) {
                    curShooterBubbleCount = i;
                    break;
                }
                Make(i, t);
            }
        }
        UpdateBubblesNum(hand->CurrentBubbles());
    } else if (curShooterBubbleCount == 4) {
        BubbleType next = hand->GetNextBubble(QueuedCount());
        // With all three others present the new bubble appears at the fourth position and is
        // rotated to the back, as with three. Otherwise the queue moves forward and drops to a
        // count of 3.
        if (next != BubbleType::None && Place(1) && Place(2) && Place(3)) {
            places[0] = GeneratorShooterBubble(ctrl ? ShooterController::PlacePosition(ctrl->fourBall, 3) : PlacePos(3), next);
            engine::StartRoutine(GetObjectId(), SwapBubbleAnim());
        } else {
            places[0] = places[1];
            places[1] = places[2];
            places[2] = places[3];
            places[3] = {};
            if (ctrl) ctrl->FourBallToThreeBall(Place(0), Place(1), Place(2));
            curShooterBubbleCount = 3;
        }
        UpdateBubblesNum(hand->CurrentBubbles());
    }
}

engine::Task<> PlayerBubbles::SwapBubbleAnim() {
    PlaySound(MusicName::ChangeBubble);
    ShooterController* ctrl = shooterController.Get();
    // Moves the front to place n-1 and the others one step forward: A, B, C becomes B, C, A. It
    // only reorders handles; the controller's call after it moves the objects.
    auto rotate = [this](int n) {
        engine::Ref<engine::GameObject> front = places[0];
        for (int i = 0; i + 1 < n; ++i) places[i] = places[i + 1];
        places[n - 1] = front;
    };
    switch (curShooterBubbleCount) {
        // A lone bubble has nothing to trade places with, so this waits one frame and takes no
        // mask.
        case 1: co_await engine::NextFrame(); co_return;
        case 2:
            rotate(2);
            if (ctrl) ctrl->SwapTwoBubbleAnim(Place(0), Place(1));
            break;
        case 3:
            rotate(3);
            if (ctrl) ctrl->SwapThreeBubbleAnim(Place(0), Place(1), Place(2));
            break;
        case 4:
            rotate(4);
            if (ctrl) ctrl->SwapFourBubbleAnim(Place(0), Place(1), Place(2), Place(3));
            break;
        default: co_return;
    }
    // The mask covers the same time as the controller's moves; the default 0.3 seconds becomes a
    // delay of 300 milliseconds.
    MaskScope held(inputMask.Get());
    co_await engine::Delay(static_cast<int>(swapDuration * 1000.f));
}

void PlayerBubbles::SwapBubbleAnimCor() { engine::StartRoutine(GetObjectId(), SwapBubbleAnim()); }

// Expects the front to be fired already, since its handle is overwritten by the shift. A drop to 3
// or 2 closes the gap; lower counts change only the number.
void PlayerBubbles::ChangeBubble() {
    ShooterController* ctrl = shooterController.Get();
    --curShooterBubbleCount;
    if (curShooterBubbleCount == 3) {
        places[0] = places[1];
        places[1] = places[2];
        places[2] = places[3];
        places[3] = {};
        if (ctrl) ctrl->FourBallToThreeBall(Place(0), Place(1), Place(2));
    } else if (curShooterBubbleCount == 2) {
        places[0] = places[1];
        places[1] = places[2];
        places[2] = {};
        if (ctrl) ctrl->SwapThreeBubbleAnim(Place(0), Place(1), nullptr);
    }
}

// The scope parameter is unused in the body but is owned by the coroutine, so input stays masked
// until the bomb lands. Taking it out would end the mask early.
engine::Task<> PlayerBubbles::BombArrive(engine::Tween move, [[maybe_unused]] MaskScope held) {
    co_await move;
}

void PlayerBubbles::GeneratorBombProp() {
    if (!hand) return;
    MaskScope held(inputMask.Get());
    // The bomb is an extra shot, so the count rises by one and firing it does not cost a colour.
    hand->SetCurrentBubbles(hand->CurrentBubbles() + 1);

    engine::GameObject* container = Live(shooterBubbleContainer);
    auto& slot = engine::GameObject::Create("ShooterBomb", container ? container : &GetGameObject());
    // The slot stands at the front position from the start; only the bomb inside it flies in from
    // the power button, so it ends centred on its slot.
    slot.GetTransform().SetPosition(PositionOf(firstBubbleTrans));
    const std::string path = std::string(Bubble::kBubblePrefix) + std::string(BubbleTypeName(BubbleType::Bomb));
    engine::GameObject* bomb = engine::Templates::Instantiate(path, &slot);
    engine::Tween move;
    if (bomb) {
        if (auto* b = bomb->GetComponent<Bubble::Bubble>()) {
            b->Info.bubbleType = BubbleType::Bomb;
            b->SetSpriteOrder(1, std::string(Bubble::kBubbleLayer));
            if (auto* c = b->bubbleCollider.Get()) c->SetEnabled(false);
        }
        engine::Transform& t = bomb->GetTransform();
        t.SetPosition(PositionOf(powerTrans));
        t.SetLocalScale({0.f, 0.f, 0.f});
        engine::TweenScale(t, 1.f, swapDuration).SetEase(engine::Ease::InQuint);
        move = engine::TweenMove(t, PositionOf(firstBubbleTrans), swapDuration).SetEase(engine::Ease::OutCubic);
    } else {
        engine::Log::Error("[PlayerBubbles] no template for " + path);
    }
    engine::Spawn(*this, BombArrive(move, std::move(held)));

    ShooterController* ctrl = shooterController.Get();
    // The controller calls come before the places change, because they take the bubbles by their
    // old positions. The new array is built in full from the old places before it is assigned, so
    // the shift does not overwrite its own source.
    if (curShooterBubbleCount >= 3) {
        if (ctrl) ctrl->ThirdBallToFourBall(Place(0), Place(1), Place(2));
        places = {engine::Ref<engine::GameObject>(slot), places[0], places[1], places[2]};
        curShooterBubbleCount = 4;
    } else if (curShooterBubbleCount == 2) {
        if (ctrl) ctrl->TwoBallToThreeBall(Place(0), Place(1));
        places = {engine::Ref<engine::GameObject>(slot), places[0], places[1], {}};
        curShooterBubbleCount = 3;
    } else {
        if (ctrl) ctrl->TwoBallToThreeBall(Place(0), nullptr);
        places = {engine::Ref<engine::GameObject>(slot), places[0], {}, {}};
        curShooterBubbleCount = 2;
    }
}

// The mask is released before the refill, whose own new bubbles and moves take their own requests.
// The slot goes before GeneratorBubble runs.
engine::Task<> PlayerBubbles::PowerMove(engine::Tween move, engine::Ref<engine::GameObject> slot, MaskScope held) {
    co_await move;
    held.Release();
    if (engine::GameObject* go = slot.Get()) engine::Destroy(*go);
    GeneratorBubble();
}

void PlayerBubbles::BubbleToPower() {
    engine::GameObject* front = Place(0);
    if (!hand || !front) return;
    MaskScope held(inputMask.Get());
    hand->SetCurrentBubbles(hand->CurrentBubbles() - 1);
    if (Bubble::Bubble* b = LoadedBubble(front)) b->SetSpriteOrder(1, "UI");
    // Without a power button position the bubble shrinks where it stands.
    const engine::Vec3 target =
        Common::Services::Get<ILauncherHud>().PowerButtonPosition().value_or(front->GetTransform().Position());
    engine::Transform& t = front->GetTransform();
    // Stops a grow tween that may still be running, which would otherwise compete with the shrink
    // for the same scale.
    engine::KillTweens(t);
    engine::Tween move = engine::TweenMove(t, target, swapDuration);
    engine::TweenScale(t, 0.f, swapDuration).SetEase(engine::Ease::InCubic);
    // The place is emptied at once, not when the flight ends, so the refill in PowerMove finds the
    // front free; the coroutine keeps its own handle to destroy the slot.
    places[0] = {};
    engine::Spawn(*this, PowerMove(move, engine::Ref<engine::GameObject>(front), std::move(held)));
}

void PlayerBubbles::AddPlayerBubbles(int count) {
    if (!hand) return;
    hand->SetCurrentBubbles(hand->CurrentBubbles() + count);
    // A waiting power bomb keeps its extra place.
    curShooterBubbleCount = maxColorBubbleCount + (IsBombWaiting() && !isUseBombProp ? 1 : 0);
    // An empty front goes through the regular refill, which can fill the rest as well. A loaded
    // front leaves only the gaps behind it to fill, and the first None ends the loop.
    if (!Place(0)) {
        GeneratorBubble();
        return;
    }
    for (int i = 1; i < curShooterBubbleCount && i < kMaxPlaces; ++i) {
        if (Place(i)) continue;
        BubbleType t = hand->GetNextBubble(QueuedCount());
        if (t == BubbleType::None) break;
        Make(i, t);
    }
}

// Works on the third place only, and does nothing if it is taken. The counter is redrawn even when
// no bubble was drawn.
void PlayerBubbles::AddSlotBubble() {
    if (!hand || Place(2)) return;
    BubbleType t = hand->GetNextBubble(QueuedCount());
    if (t != BubbleType::None) places[2] = GeneratorShooterBubble(thirdBubbleTrans, t);
    UpdateBubblesNum(hand->CurrentBubbles());
}

void PlayerBubbles::UpdateBubblesNum(int bubbleCount) {
    bubbleNumString = std::to_string(bubbleCount);
    // Red at 5 shots or fewer, white from 6 up.
    bubbleNumColor = bubbleCount <= 5 ? engine::Color{1.f, 0.f, 0.f, 1.f} : engine::Color{1.f, 1.f, 1.f, 1.f};
    if (engine::Text* text = bubbleNumText.Get()) {
        text->SetText(bubbleNumString);
        text->SetColor(bubbleNumColor);
    }
}

// Swaps a queued bubble for one of the given type without spending a shot. Counts other than 2 and
// 3 change nothing.
void PlayerBubbles::ForceChangeSecondBubbleType(BubbleType forceChangeType) {
    auto replace = [this, forceChangeType](int index, engine::Vec3 pos) {
        engine::GameObject* slot = Place(index);
        Bubble::Bubble* b = LoadedBubble(slot);
        // An empty place reads as 0 and fails the range test, so only types 1 to 7 are replaced.
        const int type = b ? static_cast<int>(b->Info.bubbleType) : 0;
        if (type < 1 || type > 7) return false;
        // Finishing the grow tween before the slot is destroyed also lets the coroutine waiting on
        // it end and give up its mask.
        engine::CompleteTweens(slot->GetTransform());
        engine::Destroy(*slot);
        places[index] = GeneratorShooterBubble(pos, forceChangeType);
        return true;
    };
    if (curShooterBubbleCount == 2) {
        replace(0, PositionOf(firstBubbleTrans));
    } else if (curShooterBubbleCount == 3) {
        // The third place is tried only when the second holds nothing that can be replaced.
        if (!replace(1, PositionOf(secondBubbleTrans))) replace(2, PositionOf(thirdBubbleTrans));
    }
}

// Starts behind the front and returns the first real colour, passing over empty places and bubbles
// with no colour.
Bubble::BubbleColor PlayerBubbles::GetCurBubbleColor() const {
    for (int i = 1; i < kMaxPlaces; ++i) {
        if (Bubble::Bubble* b = LoadedBubble(Place(i)); b && b->Info.bubbleColor != Bubble::BubbleColor::None) {
            return b->Info.bubbleColor;
        }
    }
    return Bubble::BubbleColor::None;
}

// Puts two groups of flights in one sequence: the bubbles still queued behind the front, then one
// for each type the hand hands out until it returns None. The panel step follows the flights in
// the same sequence.
void PlayerBubbles::RemainingBubbleFlightAnimation(const WinPanel::LevelWinResult& result) {
    try {
        if (!hand) return;
        engine::Sequence seq = engine::Sequence::Create();
        seq.SetLink(*this);
        for (int i = 1; i < kMaxPlaces; ++i) {
            engine::GameObject* slot = Place(i);
            if (!slot) continue;
            if (Bubble::Bubble* b = LoadedBubble(slot)) b->Info.scores = 1000;
            engine::Vec3 to{engine::Random::Range(-3.f, 3.f), engine::Random::Range(3.f, 4.f), 0.f};
            // The completion runs later, so it holds a handle and checks it, as the slot may be
            // gone by then.
            engine::Ref<engine::GameObject> ref = slot;
            engine::KillTweens(slot->GetTransform());
            seq.Join(engine::TweenMove(slot->GetTransform(), to, 0.2f).SetEase(engine::Ease::InOutQuart).OnComplete([ref] {
                engine::GameObject* go = ref.Get();
                if (!go) return;
                // The bubble goes first so it shows its points; a bubble going with its
                // parent shows none.
                if (Bubble::Bubble* b = LoadedBubble(go)) engine::Destroy(b->GetGameObject());
                engine::Destroy(*go, 0.1f);
            }));
        }
        float x = engine::Random::Range(-2.5f, 2.5f);
        float d = -1.f;
        engine::GameObject* parent = Live(bubbleContainer);
        const engine::Vec3 front = PositionOf(firstBubbleTrans);
        for (BubbleType t = hand->GetRandomBubbleTypeByAnim(); t != BubbleType::None; t = hand->GetRandomBubbleTypeByAnim()) {
            // Targets sweep from side to side and turn at the edges. At x 2.0 moving right, a step
            // of 1.2 is clamped to 2.5; the next pass sees the edge and turns, so the same step
            // lands at 1.3. The clamp is what makes the edge tests hit exactly.
            if (x >= 2.5f) d = -1.f;
            else if (x <= -2.5f) d = 1.f;
            x = std::clamp(x + engine::Random::Range(1.f, 1.5f) * d, -2.5f, 2.5f);
            // Read after this pass's draw and captured by value, so each arrival shows its own
            // number; the score uses one more than it.
            const int k = hand->CurrentBubbles();
            const std::string path = std::string(Bubble::kBubblePrefix) + std::string(BubbleTypeName(t));
            engine::GameObject* go = engine::Templates::Instantiate(path, parent);
            if (!go) continue;
            go->GetTransform().SetPosition(front);
            auto* b = go->GetComponent<Bubble::Bubble>();
            if (b) {
                b->Info.scores = ScoreCalculation::GetScoresByNum(k + 1);
                b->Info.IsShowEffect = true;
            }
            engine::Ref<Bubble::Bubble> ref = b;
            engine::Ref<PlayerBubbles> self = this;
            engine::Vec3 to{x, engine::Random::Range(3.f, 4.8f), 0.f};
            seq.Join(engine::TweenMove(go->GetTransform(), to, 0.2f).SetEase(engine::Ease::InOutQuart).OnComplete([ref, self, k] {
                // The counter counts the shots down: the last arrival shows 0.
                if (PlayerBubbles* p = self.Get()) p->UpdateBubblesNum(k);
                if (Bubble::Bubble* bubble = ref.Get()) {
                    // Off the board: no neighbour is told about this pop.
                    bubble->ForceSetState(Bubble::BubbleState::Destroy);
                    bubble->PlayAnim();
                }
            }));
        }
        const int mode = levelMode;
        seq.SetDelay(0.1f);
        seq.AppendInterval(0.5f);
        // The mode and result are copied into the callback, since the result is a reference that
        // may not outlive this call.
        seq.AppendCallback([mode, result] {
            // This runs from the sequence after the function has returned, so the outer catch
            // cannot cover it and it needs its own.
            try {
                ILauncherHud& hud = Common::Services::Get<ILauncherHud>();
                if (mode == static_cast<int>(GameMode::CollectCoins) || mode == static_cast<int>(GameMode::CollectDrops)) {
                    hud.OpenSpecialVictory(mode);
                } else {
                    hud.HideHud();
                    hud.OpenWinPanel(result);
                }
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("[PlayerBubbles] win panel failed: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[PlayerBubbles] win flight failed: ") + e.what());
    }
}

}  // namespace Battle

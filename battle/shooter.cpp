/*
 * Turns pointer input into shots from the launcher. Init wires the queue and the aim helper;
 * Update then picks a handler by the armed item or the loaded bubble. A handler casts the aim
 * line, previews it while the button is held and, on release, copies the line to wayPoint and
 * spawns ShootMove. The cast leaves its result in shared fields (bubbleTargetPos, bubbleMapPos,
 * castBubble), which count only while castFoundTarget_ is true. ShootMove flies the bubble and
 * hands it to the shot board's turn, or gives a queue shot back when that fails.
 */
#include "battle/shooter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "battle/battle_animation.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/color_bubble.h"
#include "battle/bubbles/laser_item_bubble.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/player_bubbles.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/object/layers.h"
#include "engine/object/templates.h"
#include "engine/object/transform.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/event_system.h"
#include "ui/tip_manager.h"

namespace Battle {

using Manager::DailyTaskType;

namespace {

constexpr float kRad2Deg = 57.29578f;

bool IsBubbleHit(engine::GameObject& go) {
    return go.Tag() == "Ball" || go.GetComponent<Bubble::Bubble>() != nullptr;
}

// The length test keeps a pointer lying on the launcher from dividing by about zero; such a
// direction comes back as the zero vector, which AimAngle reads as -90.
engine::Vec2 NormalizedOrZero(engine::Vec2 v) {
    const float len = v.Length();
    // Not a number stays one, so the angle test rejects it.
    return !(len <= 1e-5f) ? v / len : engine::Vec2{};
}

bool HasColor(const Bubble::Bubble* b) {
    return b && (b->Info.bubbleColor != Bubble::BubbleColor::None || b->Info.anotherColor != Bubble::BubbleColor::None);
}

}  // namespace

const char* ItemTypeName(ItemType type) {
    switch (type) {
        case ItemType::None: return "None";
        case ItemType::Rocket: return "Rocket";
        case ItemType::Lightning: return "Lightning";
        case ItemType::Laser: return "Laser";
        case ItemType::UniversalColor: return "UniversalColor";
        case ItemType::Bomb: return "Bomb";
    }
    return "None";
}

Shooter* Shooter::Current() {
    Shooter* s = current_.Get();
    return s && !s->IsMarkedForDestroy() ? s : nullptr;
}

void Shooter::Awake() { current_ = this; }

void Shooter::OnDestroy() {
    // Clears the reference only when it still points here: if a newer shooter has woken in the
    // meantime, its registration must survive this one's teardown.
    if (current_.Get() == this) current_ = {};
}

// The angle in degrees from +x, between -180 and 180. Direction (0, 2) normalises to (0, 1),
// acos(0) is 90 and n.y is positive, so the result is 90; (1, -1) gives -45. Exactly left, (-1,
// 0), gives -180, because n.y is not above zero.
float Shooter::AimAngle(engine::Vec2 direction) {
    const engine::Vec2 n = NormalizedOrZero(direction);
    // Rounding can leave n.x a hair beyond 1, where acos would give not-a-number; the clamp stops
    // that.
    const float dot = std::clamp(n.x, -1.f, 1.f);  // n . (1, 0)
    const float angle = std::acos(dot) * kRad2Deg;
    // Counter-clockwise of +x is positive: the z of (1, 0) x n is n.y.
    return n.y > 0.f ? angle : -angle;
}

// The queue gets its link to this shooter before its own Init, and the launch point is read after
// it. canShoot, which Update checks first, is set last. Without a board no aim helper is made
// here, which is why the handlers test aim_ before using it.
void Shooter::Init(const Config::LevelInfo& levelInfo, const std::vector<int>& levelDataHandOrder) {
    _itemType = ItemType::None;
    if (PlayerBubbles* pb = playerBubbles.Get()) {
        if (!pb->shooter) pb->shooter = this;
        pb->Init(levelInfo, levelDataHandOrder);
    }
    isAiming = false;
    if (Board* b = board.Get()) aim_ = std::make_unique<BoardAim>(*b);
    if (PlayerBubbles* pb = playerBubbles.Get()) {
        if (engine::GameObject* front = pb->firstBubbleTrans.Get()) {
            firstBubblePos = front->GetTransform().Position();
            firstBubblePos.z = 0.f;
        }
    }
    canShoot = true;
}

bool Shooter::IsPointerOverUIObject() const { return engine::EventSystem::IsPointerOverUI(); }

bool Shooter::PointerWorld(engine::Vec3& out) const {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return false;
    const engine::Vec2 screen = engine::Input::MousePosition();
    out = cam->ScreenToWorldPoint(engine::Vec3{screen.x, screen.y, 0.f});
    return true;
}

engine::Vec3 Shooter::AimDirection(const engine::Vec3& pointer, const engine::Vec3& from) const {
    return {pointer.x - from.x, pointer.y - from.y, 0.f};
}

unsigned Shooter::AimMask() {
    if (aimMask_ == 0) aimMask_ = engine::LayerMask::GetMask({"Bubble", "Wall"});
    return aimMask_;
}

void Shooter::DrawLine(const std::vector<engine::Vec3>& points) {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetPositions(points);
}

void Shooter::SetPreviewShown(bool shown) { engine::SetActive(bubblePrePos, shown); }

void Shooter::SetLineTexture(const std::string& texture) {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetTexture(texture);
}

void Shooter::ResetHighlights() {
    if (Board* b = board.Get()) b->ResetAllColorBubbles();
}

void Shooter::CallOnAiming() { Common::Services::Get<ILauncherHud>().OnAiming(); }
void Shooter::CallCancelAim() { Common::Services::Get<ILauncherHud>().CancelAim(); }

void Shooter::ReportTask(int taskType, int progress) {
    Common::Services::Get<ITaskSink>().OnTriggerTask(Manager::TaskEventArg{static_cast<DailyTaskType>(taskType), progress});
}

ShotBoard* Shooter::LiveShotBoard() const {
    ShotBoard* sb = shotBoard.Get();
    return sb && !sb->IsMarkedForDestroy() ? sb : nullptr;
}

engine::GameObject* Shooter::FrontSlot() const {
    PlayerBubbles* pb = playerBubbles.Get();
    return pb ? pb->Place(0) : nullptr;
}

Bubble::Bubble* Shooter::ItemBubble() const {
    PlayerBubbles* pb = playerBubbles.Get();
    if (!pb) return nullptr;
    engine::GameObject* go = pb->itemBubble.Get();
    if (!go || go->IsMarkedForDestroy()) return nullptr;
    return go->GetComponent<Bubble::Bubble>();
}

// Wipes what the player sees but leaves isAiming alone, so a held press picks up again once the
// pointer is back in range or the UI has closed.
void Shooter::ClearAimView() {
    HideLine();
    SetPreviewShown(false);
    ResetHighlights();
    CloseDots();
    CallCancelAim();
}

void Shooter::Update() {
    if (!canShoot) return;
    // The input mask is a full-screen blocker: while it is open the pointer is over UI.
    if (IsPointerOverUIObject() || Animation::playingAnimCount > 0) {
        ClearAimView();
        return;
    }
    switch (_itemType) {
        case ItemType::None: {
            engine::GameObject* front = FrontSlot();
            Bubble::Bubble* loaded = PlayerBubbles::LoadedBubble(front);
            if (!loaded) return;
            // The queue holds coloured bubbles and the power bomb only.
            if (loaded->Info.bubbleType != BubbleType::Bomb) NormalShooter();
            else ExplosiveBallShooter();
            break;
        }
        case ItemType::Bomb: ExplosiveBallShooter(); break;
        case ItemType::Rocket:
        case ItemType::Lightning:
        case ItemType::Laser:
        // ItemAimOf answers null for types outside its table; these four labels are the ones it
        // covers, so a new item needs an entry in both.
        case ItemType::UniversalColor: ItemShooter(*ItemAimOf(_itemType)); break;
        default:
            engine::Log::Error("[Shooter] item type out of range: " + std::to_string(static_cast<int>(_itemType)));
            break;
    }
}

// Follows the aim line as it bounces and returns the hit points without the start, which callers
// put in front themselves. With times = 2 there are at most three casts, so two bounces and a last
// hit. The path ends early at a bubble, at the ceiling or where a cast meets nothing.
std::vector<engine::Vec3> Shooter::GetRenderPoints(engine::Vec3 start, engine::Vec3 dir, float /*dis*/, int times) {
    // Cleared first because the target fields keep their old values when no target is found;
    // readers must test this flag.
    castFoundTarget_ = false;
    std::vector<engine::Vec3> out;
    out.reserve(static_cast<size_t>(std::max(0, times) + 1));
    engine::Vec2 origin = start.XY();
    engine::Vec2 d = dir.XY();
    const unsigned mask = AimMask();
    for (int cast = 0; cast <= times; ++cast) {
        const engine::RaycastHit2D hit = engine::Physics2D::Raycast(origin, d, engine::Physics2D::kInfinity, mask);
        if (!hit) break;
        out.push_back({hit.point.x, hit.point.y, 0.f});
        engine::GameObject* go = hit.HitObject();
        if (!go) break;
        if (IsBubbleHit(*go)) {
            ShotBoard* sb = LiveShotBoard();
            if (!sb) break;
            auto [pos, cell] = sb->OnRayCastBubble(hit.point, *go);
            bubbleTargetPos = {pos.x, pos.y, 0.f};
            bubbleMapPos = cell;
            Bubble::Bubble* b = go->GetComponent<Bubble::Bubble>();
            // Compared before castBubble is overwritten on the next line; the other order would
            // make it true for each bubble hit.
            isCastASameBubble = b != nullptr && b == castBubble.Get();
            castBubble = b;
            if (engine::GameObject* pre = bubblePrePos.Get()) pre->GetTransform().SetPosition(bubbleTargetPos);
            castFoundTarget_ = true;
            break;
        }
        // Mirrors the direction about the surface: d = (1, 2) on a wall with normal (-1, 0) has a
        // dot product of -1, so it becomes (1, 2) - (2, 0) = (-1, 2).
        d = d - hit.normal * (2.f * d.Dot(hit.normal));
        // Moves the next start 0.01 towards x = 0, from 2.5 to 2.49 or from -2.5 to -2.49, so that
        // the next cast does not begin on the wall just hit. This relies on the side walls
        // standing on either side of x = 0.
        origin = {hit.point.x >= 0.f ? hit.point.x - 0.01f : hit.point.x + 0.01f, hit.point.y};
        // The ceiling ends the path as a bubble does, but castBubble is left empty. A coloured
        // bubble or bomb can therefore land here, whereas lightning and universal colour have
        // nothing to strike.
        if (go->Tag() == "BoardTop") {
            ShotBoard* sb = LiveShotBoard();
            if (!sb) break;
            auto [pos, cell] = sb->OnRayCastBoardTop(hit.point);
            bubbleTargetPos = {pos.x, pos.y, 0.f};
            bubbleMapPos = cell;
            if (engine::GameObject* pre = bubblePrePos.Get()) pre->GetTransform().SetPosition(bubbleTargetPos);
            castBubble = {};
            isCastASameBubble = false;
            castFoundTarget_ = true;
            break;
        }
    }
    return out;
}

void Shooter::CastWhiteLine(const engine::Vec3& dir) {
    dotColor = engine::Color::White();
    renderPoints.assign(1, firstBubblePos);
    for (const engine::Vec3& p : GetRenderPoints(firstBubblePos, dir, 0.f, maxReflectTimes)) renderPoints.push_back(p);
}

void Shooter::ShowDots() {
    for (size_t k = 0; k < rayDots.size(); ++k) {
        engine::GameObject* dot = rayDots[k].Get();
        if (!dot) continue;
        if (k >= renderPoints.size()) {
            dot->SetActive(false);
            continue;
        }
        dot->SetActive(true);
        dot->GetTransform().SetPosition(renderPoints[k]);
        engine::Transform& t = dot->GetTransform();
        for (int c = 0; c < t.ChildCount() && c < 2; ++c) {
            engine::GameObject& child = t.GetChild(c).GetGameObject();
            // The second child shows only when another point follows, so the last dot has none:
            // with three points it is on for k = 0 and 1 and off for k = 2.
            if (c == 1) child.SetActive(k + 1 < renderPoints.size());
            if (auto* r = child.GetComponent<engine::SpriteRenderer>()) r->SetColor(dotColor);
        }
    }
}

void Shooter::CloseDots() {
    for (auto& ref : rayDots) engine::SetActive(ref, false);
}

void Shooter::NormalShooter() {
    const bool pressed = engine::Input::GetMouseButtonDown(0);
    const bool released = engine::Input::GetMouseButtonUp(0);
    engine::GameObject* front = FrontSlot();
    Bubble::Bubble* loaded = PlayerBubbles::LoadedBubble(front);
    if (pressed) {
        isAiming = true;
        if (Common::Global::BattleData::levelId == 2) engine::SetActive(newbieFinger, false);
        if (loaded) {
            const int type = static_cast<int>(loaded->Info.bubbleType);
            if (PrefabMap* map = PrefabMap::Current()) {
                SetLineTexture(map->shooterLineTexture.GetTextureByBubbleType(type));
                if (auto* fx = bubblePrePosFx.Get()) fx->SetSprite(map->shooterAimPreviewTexture.GetTextureByBubbleType(type));
            }
        }
        CallOnAiming();
    }
    if (!isAiming) return;
    engine::Vec3 pointer;
    if (!PointerWorld(pointer)) return;
    const engine::Vec3 dir = AimDirection(pointer, firstBubblePos);
    if (!InRange(AimAngle(dir.XY()))) {
        ClearAimView();
        return;
    }
    // The dots take the loaded colour's effect colour while no item is loaded.
    auto* colored = dynamic_cast<Bubble::NormalBubbleBase*>(loaded);
    dotColor = colored && !ItemBubble() ? colored->fxColor : engine::Color::White();
    renderPoints.assign(1, firstBubblePos);
    for (const engine::Vec3& p : GetRenderPoints(firstBubblePos, {dir.x, dir.y, -firstBubblePos.z}, 0.f, maxReflectTimes)) {
        renderPoints.push_back(p);
    }
    if (!released) {
        SetPreviewShown(castFoundTarget_);
        DrawLine(renderPoints);
        ShowDots();
        ResetHighlights();
        if (loaded && castFoundTarget_) {
            // The loaded bubble is given the target cell while still in the launcher, since the
            // match preview works from the bubble it is handed.
            loaded->Info.mapPos = bubbleMapPos;
            if (aim_) aim_->ShowNormalBubblesMatched(*loaded);
        }
        CallOnAiming();
        return;
    }
    // A release whose cast met neither a bubble nor the ceiling has nowhere to land.
    if (castFoundTarget_ && loaded && front) {
        // A straight shot has two points, the launcher and the landing; a third means at least one
        // bounce, so the list (launcher, wall, bubble) reports 1.
        ReportTask(static_cast<int>(DailyTaskType::Reflect), renderPoints.size() > 2 ? 1 : 0);
        PlayerBubbles* pb = playerBubbles.Get();
        // The count drops before the flight starts; ReturnShot adds it back if the flight or the
        // turn fails.
        pb->SetCurrentBubbles(pb->CurrentBubbles() - 1);
        engine::GameObject& go = loaded->GetGameObject();
        if (!go.GetComponent<engine::Rigidbody2D>()) go.AddComponent<engine::Rigidbody2D>().SetKinematic(true);
        if (auto* c = loaded->bubbleCollider.Get()) c->SetEnabled(true);
        loaded->Info.mapPos = bubbleMapPos;
        ResetHighlights();
        wayPoint = renderPoints;
        // The queue lets go of the slot object, which ShootMove destroys once the bubble has left
        // it; the flight holds its own reference until then.
        pb->places[0] = {};
        engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(front), bubbleTargetPos));
    }
    // The clean-up also runs for a release that found no target: that shot is dropped without
    // being counted and the bubble stays loaded.
    HideLine();
    isAiming = false;
    SetPreviewShown(false);
    castBubble = {};
    CloseDots();
    CallCancelAim();
}

// Serves both the power bomb from the queue and the bomb item, taking its bubble from the front
// slot either way. It previews a blast range instead of a match.
void Shooter::ExplosiveBallShooter() {
    const bool pressed = engine::Input::GetMouseButtonDown(0);
    const bool released = engine::Input::GetMouseButtonUp(0);
    if (pressed) {
        isAiming = true;
        CallOnAiming();
        if (PrefabMap* map = PrefabMap::Current()) SetLineTexture(map->shooterLineTexture.GetTextureByBubbleType(5));
    }
    if (!isAiming) return;
    ResetHighlights();
    engine::Vec3 pointer;
    if (!PointerWorld(pointer)) return;
    const engine::Vec3 dir = AimDirection(pointer, firstBubblePos);
    if (!InRange(AimAngle(dir.XY()))) {
        HideLine();
        CallCancelAim();
        CloseDots();
        return;
    }
    CastWhiteLine(dir);
    if (!released) {
        DrawLine(renderPoints);
        ShowDots();
        ResetHighlights();
        if (aim_ && castFoundTarget_) aim_->ShowBombBubbleRange(bubbleMapPos);
        CallOnAiming();
        return;
    }
    engine::GameObject* front = FrontSlot();
    Bubble::Bubble* bomb = PlayerBubbles::LoadedBubble(front);
    if (castFoundTarget_ && bomb && front) {
        ReportTask(static_cast<int>(DailyTaskType::UseBomb), 1);
        bomb->Info.mapPos = bubbleMapPos;
        PlayerBubbles* pb = playerBubbles.Get();
        pb->SetCurrentBubbles(pb->CurrentBubbles() - 1);
        wayPoint = renderPoints;
        pb->places[0] = {};
        // ReturnShot takes this mark back when the bomb does not get to its turn.
        pb->isUseBombProp = true;
        engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(front), bubbleTargetPos));
    }
    HideLine();
    isAiming = false;
    castBubble = {};
    CloseDots();
    CallCancelAim();
}

// The rocket flies over bubbles: only a hit tagged as ceiling or wall cuts the path, at the first
// such hit in the list, and otherwise it ends at the target. There is one point either way.
std::vector<engine::Vec3> Shooter::GetRocketWayPoint(engine::Vec3 start, engine::Vec3 targetPos, engine::Vec3 dir,
                                                     float dis) {
    for (const engine::RaycastHit2D& hit :
         engine::Physics2D::RaycastAll(start.XY(), dir.XY(), dis, engine::Physics2D::kDefaultRaycastLayers)) {
        engine::GameObject* go = hit.HitObject();
        if (go && (go->Tag() == "BoardTop" || go->Tag() == "BoardWall")) return {{hit.point.x, hit.point.y, 0.f}};
    }
    return {targetPos};
}

// The beam passes through what it meets, so each hit adds a point. The last one lies at full
// range: from (0, 0) along (0, 5) with dis = 10 it is (0, 10).
std::vector<engine::Vec3> Shooter::GetLaserShooterPoints(engine::Vec3 start, engine::Vec3 dir, float dis) {
    std::vector<engine::Vec3> out;
    for (const engine::RaycastHit2D& hit :
         engine::Physics2D::RaycastAll(start.XY(), dir.XY(), dis, engine::Physics2D::kDefaultRaycastLayers)) {
        out.push_back({hit.point.x, hit.point.y, 0.f});
    }
    const engine::Vec2 n = NormalizedOrZero(dir.XY());
    out.push_back({start.x + n.x * dis, start.y + n.y * dis, 0.f});
    return out;
}

std::vector<Bubble::Bubble*> Shooter::GetLaserShooterBubbles(engine::Vec3 start, engine::Vec3 dir, float dis) {
    std::vector<Bubble::Bubble*> out;
    const unsigned mask = engine::LayerMask::GetMask({"Ignore Raycast", "Bubble"});
    for (const engine::RaycastHit2D& hit : engine::Physics2D::RaycastAll(start.XY(), dir.XY(), dis, mask)) {
        engine::GameObject* go = hit.HitObject();
        if (auto* b = go ? go->GetComponent<Bubble::Bubble>() : nullptr; Bubble::Bubble::IsLive(b)) out.push_back(b);
    }
    return out;
}

// ---- the item shots ----
//
// One aim loop for the four items: a press starts aiming; each held frame draws the item's
// line and its preview; the release fires when the item has something to act on and
// otherwise puts the item away unspent, with a word to the player. Each item supplies only
// its line, its preview and its release.

struct Shooter::ItemAim {
    void (Shooter::*line)(const engine::Vec3& pointer, const engine::Vec3& dir);
    // Runs on held frames but not on the release frame, so release must work out again whatever
    // the preview finds.
    void (Shooter::*preview)();
    // Fires and answers true, or answers false when there is nothing to act on.
    bool (Shooter::*release)(const engine::Vec3& dir);
};

const Shooter::ItemAim* Shooter::ItemAimOf(ItemType type) {
    static constexpr ItemAim kRocket{&Shooter::RocketLine, &Shooter::RocketPreview, &Shooter::RocketRelease};
    static constexpr ItemAim kLightning{&Shooter::BouncedLine, &Shooter::LightningPreview, &Shooter::LightningRelease};
    static constexpr ItemAim kLaser{&Shooter::LaserLine, &Shooter::LaserPreview, &Shooter::LaserRelease};
    static constexpr ItemAim kUniversal{&Shooter::BouncedLine, &Shooter::UniversalColorPreview,
                                        &Shooter::UniversalColorRelease};
    switch (type) {
        case ItemType::Rocket: return &kRocket;
        case ItemType::Lightning: return &kLightning;
        case ItemType::Laser: return &kLaser;
        case ItemType::UniversalColor: return &kUniversal;
        default: return nullptr;
    }
}

// The item's line is computed before the button state is looked at, so a release acts on this
// frame's pointer and not on the last preview.
void Shooter::ItemShooter(const ItemAim& item) {
    const bool pressed = engine::Input::GetMouseButtonDown(0);
    const bool released = engine::Input::GetMouseButtonUp(0);
    if (pressed) isAiming = true;
    if (!isAiming) return;
    engine::Vec3 pointer;
    if (!PointerWorld(pointer)) return;
    const engine::Vec3 dir = AimDirection(pointer, firstBubblePos);
    if (!InRange(AimAngle(dir.XY()))) {
        HideLine();
        HideItemPreview();
        return;
    }
    (this->*item.line)(pointer, dir);
    if (!released) {
        DrawLine(renderPoints);
        ResetHighlights();
        (this->*item.preview)();
        return;
    }
    isAiming = false;
    HideLine();
    HideItemPreview();
    // Kept because CancelUseItem resets _itemType to None before the message needs the name.
    const ItemType armed = _itemType;
    if (!(this->*item.release)(dir)) {
        CancelUseItem(false);
        OnItemNotFired(armed);
    }
    castBubble = {};
}

void Shooter::HideItemPreview() {
    ResetHighlights();
    CloseDots();
    engine::SetActive(rocketFx, false);
}

void Shooter::OnItemNotFired(ItemType type) {
    engine::Log::Info(std::string("[Shooter] the ") + ItemTypeName(type) + " had nothing to act on; it is put away");
    PlaySound(Common::MusicName::Button);
    if (engine::GameObject* parent = tipParent.Get(); parent && !parent->IsMarkedForDestroy()) {
        Common::TipManager::Instance().ShowTip(kItemNotFiredTip, tipParent);
    }
}

void Shooter::BouncedLine(const engine::Vec3& /*pointer*/, const engine::Vec3& dir) { CastWhiteLine(dir); }

// Places the aim point rocketDistance beyond the pointer. With the launcher at (0, -3), the
// pointer at (0, 2) and a distance of 1, the aim point is (0, 3) and the cast is 6 long.
void Shooter::RocketLine(const engine::Vec3& pointer, const engine::Vec3& dir) {
    const engine::Vec2 n = NormalizedOrZero(dir.XY());
    rocketAimPos = {pointer.x + n.x * rocketDistance, pointer.y + n.y * rocketDistance, 0.f};
    const float dis = (rocketAimPos - firstBubblePos).XY().Length();
    renderPoints.assign(1, firstBubblePos);
    for (const engine::Vec3& p : GetRocketWayPoint(firstBubblePos, rocketAimPos, dir, dis)) renderPoints.push_back(p);
}

void Shooter::RocketPreview() {
    const bool found = aim_ && aim_->ShowRocket(rocketAimPos, rocketTargetPos, rocketTargetMapPos);
    if (engine::GameObject* marker = rocketFx.Get()) {
        if (found) marker->GetTransform().SetPosition(rocketTargetPos);
        marker->SetActive(found);
    }
    // The cell the rocket strikes, and the bubbles it reaches.
    if (found && aim_) aim_->ShowRocketReach(rocketTargetMapPos);
}

bool Shooter::RocketRelease(const engine::Vec3& /*dir*/) {
    Bubble::Bubble* item = ItemBubble();
    // Asks for the target again, because the preview does not run on the release frame and the
    // pointer may have moved since.
    if (!item || !aim_ || !aim_->ShowRocket(rocketAimPos, rocketTargetPos, rocketTargetMapPos)) {
        isUseItemBubble = false;
        return false;
    }
    ReportTask(static_cast<int>(DailyTaskType::UseRocket), 1);
    wayPoint = renderPoints;
    // Stops the pop-in scaling, which would otherwise go on changing the bubble's size after
    // ShootMove has set it to 1.
    engine::KillTweens(item->GetTransform());
    item->Info.mapPos = rocketTargetMapPos;
    engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(item->GetGameObject()), rocketTargetPos));
    return true;
}

void Shooter::LightningPreview() {
    ShowDots();
    Bubble::Bubble* struck = castFoundTarget_ ? castBubble.Get() : nullptr;
    if (aim_ && Bubble::Bubble::IsLive(struck)) aim_->ShowLightningRow(*struck);
}

bool Shooter::LightningRelease(const engine::Vec3& /*dir*/) {
    Bubble::Bubble* struck = castFoundTarget_ ? castBubble.Get() : nullptr;
    Bubble::Bubble* item = ItemBubble();
    if (!Bubble::Bubble::IsLive(struck) || !item) {
        engine::Log::Error("Error Bubble");
        return false;
    }
    ReportTask(static_cast<int>(DailyTaskType::UseLightning), 1);
    // The item takes the struck bubble's cell but flies to bubbleTargetPos, the board's landing
    // position, so the turn receives it with the struck cell rather than the landing one.
    item->Info.mapPos = struck->Info.mapPos;
    if (engine::GameObject* fx = lightningEffect.Get()) {
        fx->GetTransform().SetPosition(struck->GetTransform().Position());
        fx->SetActive(true);
        if (fx->GetTransform().ChildCount() > 0) fx->GetTransform().GetChild(0).GetGameObject().SetActive(true);
    }
    wayPoint = renderPoints;
    engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(item->GetGameObject()), bubbleTargetPos));
    return true;
}

// The drawn line reaches one unit past the range searched for bubbles: with laserRange = 10 the
// line ends at 11 and the search at 10.
void Shooter::LaserLine(const engine::Vec3& /*pointer*/, const engine::Vec3& dir) {
    renderPoints.assign(1, firstBubblePos);
    for (const engine::Vec3& p : GetLaserShooterPoints(firstBubblePos, dir, laserRange + 1.f)) renderPoints.push_back(p);
    laserStruck_ = GetLaserShooterBubbles(firstBubblePos, dir, laserRange);
}

void Shooter::LaserPreview() {
    if (aim_) aim_->ShowAimedByLaser(laserStruck_);
}

// The bubble does not cross the board: its path and its end are the item's own position, so
// ShootMove serves here as the way into the turn. With nothing struck it answers false before
// reporting anything.
bool Shooter::LaserRelease(const engine::Vec3& dir) {
    Bubble::Bubble* item = ItemBubble();
    auto* laser = dynamic_cast<Bubble::LaserItemBubbleBase*>(item);
    if (laserStruck_.empty() || !item) return false;
    ReportTask(static_cast<int>(DailyTaskType::UseLaser), 1);
    if (laser) laser->SetRayHitBubbles(laserStruck_);
    const engine::Vec3 at = item->GetTransform().Position();
    wayPoint = {at};
    if (engine::GameObject* fx = laserEffect.Get()) {
        fx->GetTransform().SetPosition(at);
        // Signed angle from the up axis to the aim direction.
        const engine::Vec2 n = NormalizedOrZero(dir.XY());
        // An aim of (0, 1) gives 0, right gives atan2(-1, 0) = -90 and left gives 90.
        fx->GetTransform().SetEulerZ(std::atan2(-n.x, n.y) * kRad2Deg);
        fx->SetActive(true);
    }
    engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(item->GetGameObject()), at));
    return true;
}

// Lends the item the struck bubble's cell and colour, so the aim helper can treat it as a match
// sitting there. A colourless bubble, or the ceiling, leaves the item unchanged and shows just the
// dots.
void Shooter::UniversalColorPreview() {
    Bubble::Bubble* item = ItemBubble();
    Bubble::Bubble* struck = castFoundTarget_ ? castBubble.Get() : nullptr;
    if (item && Bubble::Bubble::IsLive(struck) && HasColor(struck)) {
        item->Info.mapPos = struck->Info.mapPos;
        item->Info.bubbleColor = struck->Info.bubbleColor;
        if (aim_) aim_->ShowUniversalColor(*item);
    }
    ShowDots();
}

bool Shooter::UniversalColorRelease(const engine::Vec3& /*dir*/) {
    Bubble::Bubble* item = ItemBubble();
    Bubble::Bubble* struck = castFoundTarget_ ? castBubble.Get() : nullptr;
    if (!item || !Bubble::Bubble::IsLive(struck) || !HasColor(struck)) return false;
    item->Info.mapPos = struck->Info.mapPos;
    item->Info.bubbleColor = struck->Info.bubbleColor;
    wayPoint = renderPoints;
    engine::Spawn(*this, ShootMove(engine::Ref<engine::GameObject>(item->GetGameObject()), bubbleTargetPos));
    return true;
}

// Arms an item: builds its bubble in a temporary slot at the launcher and hides the queue. Update
// then routes to the item's handler, and CancelUseItem undoes this when the item is fired or put
// away.
void Shooter::UseItem(ItemType itemType, BubbleType bubbleType) {
    PlaySound(Common::MusicName::UseProp);
    _itemType = itemType;
    PlayerBubbles* pb = playerBubbles.Get();
    engine::GameObject* front = pb ? pb->firstBubbleTrans.Get() : nullptr;
    auto& slot = engine::GameObject::Create("ItemBubble", front);
    if (front) slot.GetTransform().SetLocalPosition({});
    itemSlot_ = slot;
    const std::string path = std::string(Bubble::kBubblePrefix) + std::string(BubbleTypeName(bubbleType));
    engine::GameObject* go = engine::Templates::Instantiate(path, &slot);
    if (go) {
        go->GetTransform().SetLocalPosition({});
        if (auto* b = go->GetComponent<Bubble::Bubble>()) {
            b->Info.bubbleType = bubbleType;
            // Off while the item waits, as the aim casts start at this very spot and could hit it.
            if (auto* c = b->bubbleCollider.Get()) c->SetEnabled(false);
        }
        const engine::Vec3 own = go->GetTransform().LocalScale();
        go->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
        engine::TweenScale(go->GetTransform(), own, 0.2f).SetEase(engine::Ease::OutCirc);
        if (pb) pb->itemBubble = go;
    } else {
        engine::Log::Error("[Shooter] no template for " + path);
    }
    if (itemType == ItemType::Rocket) {
        // The shake is on the slot and the pop-in on the bubble, so the two do not fight. It waits
        // out the 0.2 s pop-in and then loops until CancelUseItem kills it.
        engine::TweenShakePosition(slot.GetTransform(), duration, strength, vibrato, randomness, false)
            .SetDelay(0.2f)
            .SetEase(engine::Ease::Flash)
            .SetLoops(-1);
    }
    engine::SetActive(screenFx, true);
    if (pb) engine::SetActive(pb->shooterBubbleContainer, false);
    if (engine::GameObject* fx = itemFx.Get()) {
        if (front) fx->GetTransform().SetPosition(front->GetTransform().Position());
        fx->SetActive(true);
    }
    SetLineTexture(rainbowLineMat);
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetSortingOrder(1000);
    isUseItemBubble = true;
}

// Ends the armed state: ShootMove passes true once the item has left its slot, ItemShooter passes
// false when it was not fired.
void Shooter::CancelUseItem(bool isUseItem) {
    if (engine::GameObject* slot = itemSlot_.Get(); slot && !slot->IsMarkedForDestroy()) {
        engine::KillTweens(slot->GetTransform());
        engine::Destroy(*slot);
    }
    itemSlot_ = {};
    if (PlayerBubbles* pb = playerBubbles.Get()) pb->itemBubble = {};
    ILauncherHud& hud = Common::Services::Get<ILauncherHud>();
    hud.ShowItem();
    if (isUseItem) {
        // Counted only while the item is still armed, so a fired item is spent once.
        const int type = static_cast<int>(_itemType);
        if (type >= 1 && type <= 4) hud.OnUseItem(type);
    } else {
        // A fired item keeps this flag through its flight; ShootMove clears it if the flight or
        // the turn fails.
        isUseItemBubble = false;
    }
    _itemType = ItemType::None;
    isAiming = false;
    engine::SetActive(screenFx, false);
    engine::SetActive(itemFx, false);
    if (PlayerBubbles* pb = playerBubbles.Get()) engine::SetActive(pb->shooterBubbleContainer, true);
    SetLineTexture(shooterLineMat);
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetSortingOrder(0);
}

// Undoes what firing did to the queue: with 6 shots left after firing, the count goes back to 7
// and the queue is asked for a new bubble, as the fired one is gone.
void Shooter::ReturnShot(bool wasBomb) {
    PlayerBubbles* pb = playerBubbles.Get();
    if (!pb) return;
    pb->SetCurrentBubbles(pb->CurrentBubbles() + 1);
    if (wasBomb) {
        pb->isUseBombProp = false;
        if (pb->curShooterBubbleCount > pb->maxColorBubbleCount) pb->ChangeBubble();
    }
    pb->GeneratorBubble();
}

// Frees the bubble from its holder, flies it along a copy of wayPoint and passes it to the shot
// board. A queue shot that fails before or after the flight is given back through ReturnShot.
engine::Task<> Shooter::ShootMove(engine::Ref<engine::GameObject> handed, engine::Vec3 endPos) {
    engine::Ref<Bubble::Bubble> flying;
    bool isItem = false;
    bool isBomb = false;
    try {
        engine::GameObject* bubble = handed.Get();
        if (!bubble || bubble->IsMarkedForDestroy()) throw std::runtime_error("the shot is gone");
        Bubble::Bubble* b = bubble->GetComponent<Bubble::Bubble>();
        // An item is handed over as the bubble itself, a queue shot as the slot that holds one, so
        // a Bubble component on the handed object tells them apart.
        isItem = b != nullptr;
        if (!b) b = PlayerBubbles::LoadedBubble(bubble);
        if (!Bubble::Bubble::IsLive(b)) throw std::runtime_error("no bubble to fly");
        isBomb = b->Info.bubbleType == BubbleType::Bomb;
        engine::GameObject& go = b->GetGameObject();
        engine::GameObject* container = bubbleContainer.Get();
        // The bubble has to leave its parent first: the slot is destroyed further down, or in
        // CancelUseItem for an item, and would take the bubble with it.
        go.GetTransform().SetParent(container ? &container->GetTransform() : nullptr, true);
        go.GetTransform().SetPosition(firstBubblePos);
        go.GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        if (isBomb && go.GetTransform().ChildCount() > 0) go.GetTransform().GetChild(0).SetLocalScale({1.f, 1.f, 1.f});
        flying = b;
        if (isItem) {
            // The armed bubble leaves its slot now: the item counts as used and its view
            // goes back. Its own destroy step later counts nothing.
            if (PlayerBubbles* pb = playerBubbles.Get()) pb->itemBubble = {};
            CancelUseItem(true);
        } else {
            engine::Destroy(*bubble);
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[Shooter] flight failed: ") + e.what());
        if (isItem) isUseItemBubble = false;
        else ReturnShot(isBomb);
        co_return;
    }

    // In a cast line the last point is where the ray touched the bubble or ceiling; swapping it
    // for endPos makes the flight stop at the landing position. An empty path becomes the single
    // point endPos.
    std::vector<engine::Vec3> path = wayPoint;
    if (path.empty()) path.push_back(endPos);
    else path.back() = endPos;
    // Time comes from distance, to keep the speed even over bounces. Points (0, 0), (3, 4), (3,
    // 10) from a launcher at (0, 0) add 0 + 5 + 6 = 11, which at speed 22 lasts 0.5 s. A speed of
    // zero or less gives a duration of 0 instead of a division by zero.
    float length = 0.f;
    engine::Vec3 prev = firstBubblePos;
    for (const engine::Vec3& p : path) {
        length += (p - prev).XY().Length();
        prev = p;
    }
    // wayPoint starts at the launcher, so the first segment is empty.
    const float seconds = speed > 0.f ? length / speed : 0.f;

    // Released on every way out, a cancelled flight included.
    MaskScope held(inputMask.Get());
    PlaySound(Common::MusicName::ShootBubble);
    engine::Tween move =
        engine::TweenPath(flying->GetTransform(), path, seconds, engine::PathType::Linear, 10).SetEase(engine::Ease::Linear);
    co_await move;

    held.Release();
    // Looked up again after the wait: the bubble or the board may have been destroyed while the
    // flight was suspended.
    Bubble::Bubble* landed = flying.Get();
    bool entered = false;
    ShotBoard* sb = LiveShotBoard();
    if (Bubble::Bubble::IsLive(landed) && sb) {
        try {
            sb->EnterPlayerTurn(*landed, endPos);
            entered = true;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[Shooter] the turn did not start: ") + e.what());
        }
    } else {
        engine::Log::Error("[Shooter] the shot was lost in flight");
    }
    if (!entered) {
        // No turn has taken the bubble, so it is removed here before a queue shot is put back;
        // otherwise it would stay hanging on the board.
        if (Bubble::Bubble* b = flying.Get()) engine::Destroy(b->GetGameObject());
        if (isItem) isUseItemBubble = false;
        else ReturnShot(isBomb);
    }
}

// The finger's scale swings between its current value and 0.6, half a second each way, until
// NormalShooter hides it on a press in level 2.
void Shooter::StartNewbieGuide() {
    engine::GameObject* finger = newbieFinger.Get();
    if (!finger) return;
    finger->SetActive(true);
    engine::TweenScale(finger->GetTransform(), 0.6f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace Battle

/*
 * Switches scenes and offers small checks on levels, dates and angles. Each Load method settles
 * the battle state and any ad first, then drops the per-scene state through ResetSceneState, and
 * asks for the new scene last. Level numbers pass through ClampLevel, which keeps them from 1 to
 * MaxLevel.
 */
#include "ui/util.h"

#include <cmath>

#include "core/ad_service.h"
#include "core/constant.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/panel_manager.h"

namespace Common {

namespace {
// An object marked for destruction already counts as gone.
bool IsLiveObject(engine::ObjectId id) {
    const engine::Object* o = engine::ObjectRegistry::Resolve(id);
    return o && !o->IsMarkedForDestroy();
}
// Takes 64 bits so that a caller can add 1 to the largest int without overflow.
int ClampLevel(int64_t level) {
    const int maxLevel = Constant::GamePlayConfig::MaxLevel;
    if (level < 1) return 1;
    if (level > maxLevel) return maxLevel;
    return static_cast<int>(level);
}
}  // namespace

void Util::InterstitialTest() {
    IAdService& ads = Services::Get<IAdService>();
    if (Global::BattleData::levelId >= ads.AdStartLevel()) ads.ShowNormalInterstitial();
}

// The flag only picks whether the panels or the daily-task cache are emptied first; LoadBattle
// clears the cache first, the other two the panels.
void Util::ResetSceneState(bool panelsBeforeTasks) {
    engine::TweenManager::KillAll(false);
    EventCenter::Clear();
    auto clearTasks = [] { Services::Get<IDailyTaskCache>().Clear(); };
    if (!panelsBeforeTasks) clearTasks();
    PanelManager::Instance().Clear();
    if (panelsBeforeTasks) clearTasks();
}

void Util::LoadMain(bool isFromBattle) {
    // The mode and the extras of the finished battle must not carry over into the next one.
    if (isFromBattle) {
        Global::BattleData::GameMode = GameMode::Normal;
        Global::BattleData::freeBomb = false;
        Global::BattleData::twoRocket = false;
        Global::BattleData::addSlot = false;
        Global::BattleData::addBall = false;
        InterstitialTest();
    }
    ResetSceneState(true);
    engine::SceneManager::LoadScene("Main");
}

void Util::LoadBattle(bool isFromBattle) {
    if (isFromBattle) InterstitialTest();
    ResetSceneState(false);
    engine::SceneManager::LoadScene("Battle");
}

void Util::LoadNextLevel() {
    // At MaxLevel the clamp gives MaxLevel again, so the last level is loaded once more.
    Global::BattleData::levelId = ClampLevel(static_cast<int64_t>(Global::BattleData::levelId) + 1);
    engine::Log::Info("==============level: " + std::to_string(Global::BattleData::levelId));
    ResetSceneState(true);
    engine::SceneManager::LoadScene("Battle");
}

// A saved level out of range is corrected in the result only; the save is not changed.
int Util::GetCurrentLevelId() { return ClampLevel(Global::Config::save.curLevelId); }

bool Util::IsBattle() { return IsLiveObject(Global::Object::battle.Id()); }

bool Util::IsMain() { return IsLiveObject(Global::Object::main.Id()); }

// Compares calendar dates, not a 24-hour span: 23:59 and 00:01 two minutes later are different
// days.
bool Util::IsOneDay(const engine::DateTime& t1, const engine::DateTime& t2) {
    return t1.Year() == t2.Year() && t1.Month() == t2.Month() && t1.Day() == t2.Day();
}

bool Util::IsCountdownOver(const engine::DateTime& preTime, int needSeconds) {
    // Ticks in 64 bits: the need in seconds times ticks per second would overflow 32 bits.
    const int64_t elapsed = (engine::WallClock::Now() - preTime).Ticks();
    // Reaching the need exactly counts as over. A preTime in the future gives a negative elapsed
    // time, which is not over for a need of zero or more.
    return elapsed >= static_cast<int64_t>(needSeconds) * engine::TimeSpan::kTicksPerSecond;
}

float Util::GetAngleByVector(engine::Vec2 dir, bool isHorizontalDir) {
    const engine::Vec2 axis = isHorizontalDir ? engine::Vec2{1.f, 0.f} : engine::Vec2{0.f, 1.f};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // A vector too short to normalise becomes zero; its dot is then 0 and the angle 90 degrees
    // before the sign.
    const engine::Vec2 unit = len > 1e-5f ? engine::Vec2{dir.x / len, dir.y / len} : engine::Vec2{0.f, 0.f};
    // Rounding can push the dot of two unit vectors just past ±1, where acos gives NaN.
    float dot = axis.x * unit.x + axis.y * unit.y;
    dot = std::clamp(dot, -1.f, 1.f);
    const float angle = std::acos(dot) * 57.29578f;
    // The sign tells the side of the axis: against the right axis, (0, 1) gives 1 and so +90;
    // against the up axis, (1, 0) gives -1 and so -90. A cross of 0 takes the negative branch, so
    // the exact opposite direction gives -180.
    const float cross = dir.y * axis.x - dir.x * axis.y;
    return cross > 0.f ? angle : -angle;
}


}  // namespace Common

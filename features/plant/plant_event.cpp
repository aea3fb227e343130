/*
 * Turns the flower's experience, the edition's dates and the passing of time into stages, an open
 * or closed event, and waiting reward bubbles. The table walks subtract each growth step's water
 * in order, and the schedule uses the same walk to pick the step that sets bubble rewards and the
 * catch-up interval. The saved bubble list and the stored claim time carry the schedule between
 * visits, while the count and countdown end live only in memory. Init therefore has to run before
 * the other schedule calls, and PrepareOpen before Init, because it may reset both stored parts.
 */
#include "features/plant/plant_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settings_store_manager.h"
#include "engine/base/log.h"
#include "engine/base/random.h"

namespace Manager {

namespace {

using Common::SettingsStoreManager;

// Empty parts are skipped, so "5;;8;" gives 5 and 8. A part that is not a number, or does not fit
// an int, is logged and left out while the rest is kept; the result may be empty, which callers
// must check.
std::vector<int> SplitInts(const std::string& text) {
    std::vector<int> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t next = text.find(';', pos);
        if (next == std::string::npos) next = text.size();
        const std::string part = text.substr(pos, next - pos);
        if (!part.empty()) {
            try {
                out.push_back(std::stoi(part));
            } catch (const std::exception&) {
                engine::Log::Error("[Plant] not a number in the reward table: " + part);
            }
        }
        pos = next + 1;
    }
    return out;
}

}  // namespace

// A step counts once its water is fully covered. With steps of 100 and 200, experience 99 gives
// stage 0, 100 gives 1 and 300 gives 2.
int PlantTable::GetCurPlantRewardLevel(const Config::PlantConfig& config, int exp) {
    int stage = 0;
    long rest = exp;
    for (const auto& step : config.reward_config) {
        rest -= step.water;
        if (rest < 0) break;
        ++stage;
    }
    return stage;
}

// With steps of 100 and 200, experience 150 gives (50, 200). Experience 350 also gives (50, 200),
// there as the surplus after the last step, so a caller has to compare the stage with the table
// size to tell the two apart.
std::pair<int, int> PlantTable::GetCurLevelExp(const Config::PlantConfig& config, int exp) {
    if (config.reward_config.empty()) return {0, 0};
    long rest = exp;
    for (const auto& step : config.reward_config) {
        if (rest < step.water) return {static_cast<int>(rest), step.water};
        rest -= step.water;
    }
    return {static_cast<int>(rest), config.reward_config.back().water};
}

// Experience that exactly completes a step already selects the next row, in agreement with
// GetCurPlantRewardLevel. The pointer refers into config and lives only as long as its table.
const Config::PlantRewardConfigData* PlantTable::GetPlantRewardConfigData(const Config::PlantConfig& config, int exp) {
    if (config.reward_config.empty()) return nullptr;
    long rest = exp;
    for (const auto& step : config.reward_config) {
        rest -= step.water;
        if (rest < 0) return &step;
    }
    return &config.reward_config.back();
}

const Config::PlantOpenConfigData* PlantTable::GetOpenConfig(const Config::PlantConfig& config, int activity) {
    for (const auto& row : config.open_config)
        if (row.activity == activity) return &row;
    return nullptr;
}

// Integer division peels the digits apart: the last two are the day, the two before them the
// month, the rest the year. Zero and negative values never reach TryCreate.
std::optional<engine::DateTime> PlantEvent::StartDate(int plantData) {
    const int year = plantData / 10000;
    const int month = (plantData / 100) % 100;
    const int day = plantData % 100;
    auto date = plantData > 0 ? engine::DateTime::TryCreate(year, month, day) : std::nullopt;
    if (!date) engine::Log::Error("[Plant] the start date " + std::to_string(plantData) + " is not a date; the event stays closed");
    return date;
}

// The switch and the table are checked before the date, so an event that is switched off logs no
// date error. The end is exclusive: a keep of 7 covers the start day and the six after it, and a
// keep of 0 or less gives a window that contains no day.
std::optional<PlantWindow> PlantEvent::Window(int plantConfig, int plantData, const Config::PlantConfig& config) {
    if (plantConfig <= 0 || config.reward_config.empty()) return std::nullopt;
    const Config::PlantOpenConfigData* row = PlantTable::GetOpenConfig(config, plantConfig);
    if (!row) return std::nullopt;
    auto start = StartDate(plantData);
    if (!start) return std::nullopt;
    return PlantWindow{*start, start->AddDays(std::max(0, row->keep))};
}

// The level must be above PlantOpenLv, so level 30 is still closed and 31 qualifies.
// LastPlantLogin is only read here; while it lies before the start, each call clears the NewPlant
// mark again.
bool PlantEvent::ApplyOpenRule(Common::Save& save, const Config::PlantConfig& config, int plantConfig, int plantData) {
    std::optional<PlantWindow> window;
    if (save.curLevelId > PlantOpenLv) window = Window(plantConfig, plantData, config);
    if (window) {
        const engine::DateTime last = SettingsStoreManager::GetDate(LastPlantLogin, engine::DateTime::MinValue());
        // A player without a stored login gets the minimum date and so counts as new to this
        // edition. The cleared mark makes the next PrepareOpen reset the progress.
        if (last < window->start) SettingsStoreManager::SetInt(NewPlant, 0);
        const engine::DateTime today = engine::WallClock::Today();
        if (window->start <= today && today < window->end) return true;
    }
    SettingsStoreManager::SetInt(NewPlant, 0);
    save.ResetPlantData();
    return false;
}

// Whole hours only: 100000 seconds leave 13600 after one day, which gives "1d 3h". Less than an
// hour reads "0d 0h".
std::string PlantEvent::DaysLabel(int secondsLeft) {
    secondsLeft = std::max(0, secondsLeft);
    char text[32];
    std::snprintf(text, sizeof text, "%dd %dh", secondsLeft / 86400, secondsLeft % 86400 / 3600);
    return text;
}

// The caller has to write the save when this returns true. The floor of 100 is applied after the
// reset, so a fresh edition gets it too.
bool PlantEvent::PrepareOpen(Common::Save& save) {
    bool changed = false;
    if (SettingsStoreManager::GetInt(NewPlant, 0) <= 0) {
        SettingsStoreManager::SetInt(NewPlant, 1);
        // Starting the period now keeps the schedule from making up bubbles for time before this
        // edition was first opened.
        SettingsStoreManager::SetDate(PlantRewardClaimTime, engine::WallClock::Now());
        save.ResetPlantData();
        changed = true;
    }
    if (save.plantExp < 100) {
        save.plantExp = 100;
        changed = true;
    }
    return changed;
}

void PlantRewardSchedule::SetCurCanClaimRewardCount(int value) {
    if (value < 0) return;
    count_ = std::min(value, MaxCanRewardCount);
}

engine::DateTime PlantRewardSchedule::LastClaimTime() const {
    return SettingsStoreManager::GetDate(PlantEvent::PlantRewardClaimTime, startDateTime_);
}

// For a step time of 30, 95 minutes away give 3 bubbles. A clock set back gives none, and the cap
// keeps the later minute arithmetic within int.
int PlantRewardSchedule::CatchUp(engine::DateTime now) const {
    const Config::PlantRewardConfigData* step = PlantTable::GetPlantRewardConfigData(config_, save_.plantExp);
    if (!step || step->time <= 0) return 0;
    const int64_t minutes = (now - LastClaimTime()).Ticks() / engine::TimeSpan::kTicksPerMinute;
    if (minutes <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(minutes / step->time, 1'000'000));
}

void PlantRewardSchedule::Init(engine::DateTime startDateTime, engine::DateTime now) {
    // Has to come first, since LastClaimTime falls back to this date when no claim time is stored.
    startDateTime_ = startDateTime;
    // A save edited by hand may hold more than fit; the extra ones stay saved and shown.
    count_ = std::min(static_cast<int>(save_.plantCanClaimRewardInfos.size()), MaxCanRewardCount);
    collectShown_ = false;
    const engine::DateTime last = LastClaimTime();
    const int n = CatchUp(now);
    if (count_ + n >= MaxCanRewardCount) {
        // When full, the stored claim time is left alone; RemoveClaimed later reads it to find the
        // next countdown.
        count_ = MaxCanRewardCount;
        GenerateRewardInfos();
        collectShown_ = true;
        countdownEnd_.reset();
    } else {
        count_ += n;
        SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, last.AddMinutes(PeriodMinutes * n));
        GenerateRewardInfos();
        countdownEnd_ = last.AddMinutes(PeriodMinutes * n + PeriodMinutes);
    }
    save_.WriteData();
}

// Going from 9 to 10 shows collect-all but still sets a countdown end. The call at that end then
// finds the schedule full, clears the end and adds nothing.
void PlantRewardSchedule::ResetCountdown(engine::DateTime now) {
    if (count_ >= MaxCanRewardCount) {
        countdownEnd_.reset();
        return;
    }
    SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, now);
    SetCurCanClaimRewardCount(count_ + 1);
    GenerateRewardInfos();
    save_.WriteData();
    if (count_ >= MaxCanRewardCount) collectShown_ = true;
    countdownEnd_ = now.AddMinutes(PeriodMinutes);
}

bool PlantRewardSchedule::FindSaved(const Common::RewardInfo& info) const {
    return std::find(save_.plantCanClaimRewardInfos.begin(), save_.plantCanClaimRewardInfos.end(), info) !=
           save_.plantCanClaimRewardInfos.end();
}

// The reward must be in the saved list, as Claim checks through FindSaved; erasing at the list's
// end is undefined. Of equal rewards only the first is erased, which makes no difference as they
// are compared by value.
void PlantRewardSchedule::RemoveClaimed(const Common::RewardInfo& info, engine::DateTime now) {
    if (count_ >= MaxCanRewardCount) {
        // The periods that passed while ten bubbles waited yield nothing.
        const engine::DateTime last = LastClaimTime();
        const int n = CatchUp(now);
        countdownEnd_ = last.AddMinutes(PeriodMinutes * n + PeriodMinutes);
        collectShown_ = false;
        SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, last.AddMinutes(PeriodMinutes * n));
    }
    count_ = std::max(0, count_ - 1);
    auto& list = save_.plantCanClaimRewardInfos;
    list.erase(std::find(list.begin(), list.end(), info));
    save_.WriteData();
}

// Runs after CollectAll has replaced the list, so the count becomes the number of rewards whose
// credit failed, or 0 when all succeeded.
void PlantRewardSchedule::StartCollectedPeriod(engine::DateTime now) {
    collectShown_ = false;
    count_ = static_cast<int>(save_.plantCanClaimRewardInfos.size());
    SettingsStoreManager::SetDate(PlantEvent::PlantRewardClaimTime, now);
    countdownEnd_ = now.AddMinutes(PeriodMinutes);
    save_.WriteData();
}

void PlantRewardSchedule::GenerateRewardInfos() {
    while (static_cast<int>(save_.plantCanClaimRewardInfos.size()) < count_) {
        const size_t before = save_.plantCanClaimRewardInfos.size();
        GenerateOneRewardInfo();
        if (save_.plantCanClaimRewardInfos.size() == before) break;  // an unusable step makes none
    }
}

void PlantRewardSchedule::GenerateOneRewardInfo() {
    auto& list = save_.plantCanClaimRewardInfos;
    if (static_cast<int>(list.size()) >= MaxCanRewardCount) return;
    const Config::PlantRewardConfigData* step = PlantTable::GetPlantRewardConfigData(config_, save_.plantExp);
    if (!step) return;
    // With props in the step, about one draw in five gives a single prop. The others, and a props
    // text without a usable number, fall through to the coin amounts.
    if (!step->props.empty() && engine::Random::Range(0.f, 1.f) > 0.8f) {
        const std::vector<int> props = SplitInts(step->props);
        if (!props.empty()) {
            list.push_back(Common::RewardInfo{props[engine::Random::Range(0, static_cast<int>(props.size()))], 1});
            return;
        }
    }
    const std::vector<int> coins = SplitInts(step->num);
    if (coins.empty()) {
        engine::Log::Error("[Plant] a growth step has no coin amounts; no reward bubble is made");
        return;
    }
    list.push_back(Common::RewardInfo{1, coins[engine::Random::Range(0, static_cast<int>(coins.size()))]});
}

bool PlantBubblePlacement::IsFree(const std::vector<Point>& placed, float width, Point p) {
    for (const Point& q : placed)
        if (std::hypot(q.x - p.x, q.y - p.y) < width) return false;
    return true;
}

PlantBubblePlacement::Point PlantBubblePlacement::Place(const std::vector<Point>& placed, float width, float left,
                                                        float right, float bottom, float top) {
    Point p;
    // When the area has shrunk to one point, every draw is the same, so a second bubble uses up
    // all draws and then overlaps.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        p = {engine::Random::Range(left, right), engine::Random::Range(bottom, top)};
        if (IsFree(placed, width, p)) break;
    }
    return p;
}

}  // namespace Manager

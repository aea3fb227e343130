#pragma once
// The plant event's rules: the walks over the growth steps, the edition's window by date
// and level, and the schedule of the reward bubbles. Everything here takes the moment
// "now" from the caller or from engine::WallClock, so tests drive it without waiting.

#include <optional>
#include <utility>

#include "core/config_tables.h"
#include "core/save.h"
#include "engine/base/date_time.h"

namespace Manager {

// The walks over reward_config, by the flower's experience.
struct PlantTable {
    // The flower stage: how many leading steps the experience completes.
    static int GetCurPlantRewardLevel(const Config::PlantConfig& config, int exp);
    // (experience inside the current step, water of that step); with every step done, the rest
    // after all steps and the last step's water.
    static std::pair<int, int> GetCurLevelExp(const Config::PlantConfig& config, int exp);
    // The current step's row (the last when every step is done); null for an empty table.
    static const Config::PlantRewardConfigData* GetPlantRewardConfigData(const Config::PlantConfig& config, int exp);
    // The first edition row with that activity; null when none.
    static const Config::PlantOpenConfigData* GetOpenConfig(const Config::PlantConfig& config, int activity);
};

// The window of the running edition.
struct PlantWindow {
    engine::DateTime start;
    engine::DateTime end;
};

class PlantEvent {
public:
    static constexpr int PlantOpenLv = 30;
    static constexpr const char* NewPlant = "NewPlant";
    static constexpr const char* LastPlantLogin = "lastPlantLogin";
    static constexpr const char* FirstPlantPanel = "FirstPlantPanel";
    static constexpr const char* PlantRewardClaimTime = "PlantRewardClaimTime";

    // The start date encoded as year x 10000 + month x 100 + day, at 00:00; nullopt (logged)
    // for a date that does not exist, which keeps the event closed.
    static std::optional<engine::DateTime> StartDate(int plantData);
    // The edition's window from the build switches and the table; nullopt when the switch is
    // off, the table has no such edition or no growth steps, or the date is impossible.
    static std::optional<PlantWindow> Window(int plantConfig, int plantData, const Config::PlantConfig& config);
    // The open rule the main menu applies when it sets up its buttons: true when the event
    // is open for this player today. Marks a new edition ("NewPlant" 0) and resets the
    // progress (no write) when closed.
    static bool ApplyOpenRule(Common::Save& save, const Config::PlantConfig& config, int plantConfig, int plantData);
    // "{0}d {1}h" of the time left.
    static std::string DaysLabel(int secondsLeft);
    // Opening the panel: a fresh edition resets the progress and starts the reward period;
    // the experience is never below 100. Returns true when the save changed.
    static bool PrepareOpen(Common::Save& save);
};

// The reward bubbles' schedule: the waiting bubbles live in the save, the start of the
// current period in "PlantRewardClaimTime". One bubble comes every PeriodMinutes while the
// menu lives, up to MaxCanRewardCount; time away is made up by the step's own interval.
class PlantRewardSchedule {
public:
    static constexpr int MaxCanRewardCount = 10;
    static constexpr int PeriodMinutes = 3;

    PlantRewardSchedule(Common::Save& save, const Config::PlantConfig& config) : save_(save), config_(config) {}

    int CurCanClaimRewardCount() const { return count_; }
    // Ignores negative values and stores at most 10.
    void SetCurCanClaimRewardCount(int value);
    bool CollectShown() const { return collectShown_; }
    // The end of the running countdown; nullopt while none runs.
    std::optional<engine::DateTime> CountdownEnd() const { return countdownEnd_; }

    // Bubbles due for the time away since the period start (0 for a step time of 0 or less).
    int CatchUp(engine::DateTime now) const;
    // The first opening in a visit; fills the saved list up to the count and writes.
    void Init(engine::DateTime startDateTime, engine::DateTime now);
    // The end of a period: one more bubble (at most 10) and a new period.
    void ResetCountdown(engine::DateTime now);
    // A tapped bubble: its reward is credited through credit first; only when that succeeds
    // is the bubble dropped from the save. False when no saved bubble matches or the credit
    // failed (the bubble then stays).
    template <class Credit>
    bool Claim(const Common::RewardInfo& info, engine::DateTime now, Credit credit) {
        auto it = FindSaved(info);
        if (!it) return false;
        if (!credit(info)) return false;
        RemoveClaimed(info, now);
        return true;
    }
    // Collect-all: credits every saved bubble in list order; the ones that fail stay saved.
    template <class Credit>
    void CollectAll(engine::DateTime now, Credit credit) {
        std::vector<Common::RewardInfo> kept;
        for (const Common::RewardInfo& info : save_.plantCanClaimRewardInfos)
            if (!credit(info)) kept.push_back(info);
        save_.plantCanClaimRewardInfos = std::move(kept);
        StartCollectedPeriod(now);
    }
    // Adds bubbles to the saved list until it holds the count (not written).
    void GenerateRewardInfos();
    // One random bubble from the current step (appended, not written).
    void GenerateOneRewardInfo();

    engine::DateTime LastClaimTime() const;

private:
    bool FindSaved(const Common::RewardInfo& info) const;
    void RemoveClaimed(const Common::RewardInfo& info, engine::DateTime now);
    void StartCollectedPeriod(engine::DateTime now);

    Common::Save& save_;
    const Config::PlantConfig& config_;
    engine::DateTime startDateTime_;
    int count_ = 0;
    bool collectShown_ = false;
    std::optional<engine::DateTime> countdownEnd_;
};

// Random placement of bubbles inside a rectangle, at least one bubble width apart. The
// draws are bounded: after kMaxDraws the last draw is taken even if it overlaps.
struct PlantBubblePlacement {
    static constexpr int kMaxDraws = 64;
    struct Point {
        float x = 0.f;
        float y = 0.f;
    };
    // True when no placed bubble lies closer to p than width.
    static bool IsFree(const std::vector<Point>& placed, float width, Point p);
    static Point Place(const std::vector<Point>& placed, float width, float left, float right, float bottom, float top);
};

}  // namespace Manager

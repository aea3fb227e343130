#pragma once
// The maker's analytics wrapper: start-up events, level progress with the time spent,
// currency and item sources and sinks, and free-form events, all through the analytics
// stand-in (platform::Analytics) with typed parameters (64-bit integers, doubles, texts).
//
// Level time is game time (scaled, so a pause at time scale 0 does not count), measured
// within this run only: from the last level event of this run, else from the run's start,
// in whole seconds and never negative. "PlaytimeGA" is still written
// for the record, but a value from an earlier run (another time base) is never used.
//
// Nothing in the game has to call it; the game's screens log their own events. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Rizor {

enum class Currency : int { Coin = 0, Money = 1, Diamond = 2, Heart = 3, Star = 4, Flower = 5 };
enum class GameItem : int {
    Item001 = 0, Item002, Item003, Item004, Item005, Item006, Item007, Item008, Item009, Item010, Item011
};
enum class Reason : int {
    DailyReward = 0, LevelPassReward = 1, LevelPassRewardDouble = 2, VideoReward = 3, TaskReward = 4,
    LevelUpReward = 5, InGameReward = 6, LuckyWheelReward = 7, BuildingOutput = 8, TreasureReward = 9,
    Upgrade = 100, StorePurchase = 101, SpecialLevelCost = 102, BuyItem = 103, Unlock = 104, Use = 105
};

// An enum value as sent: its name, or its number as text when it has none.
std::string Name(Currency value);
std::string Name(GameItem value);
std::string Name(Reason value);

}  // namespace Rizor

class RizorGA {
public:
    static constexpr std::string_view kPlaytimeKey = "PlaytimeGA";
    enum class Reachability { NotReachable, CarrierData, LocalNetwork };

    static void OnInit();
    static void WebCondition();
    static void TimeStamp();

    static void ProgressStart(int level);
    static void ProgressComplete(int level);
    static void ProgressFail(int level);

    static void CurrencyIncrease(Rizor::Currency currency, int amount, std::string_view reason, std::string_view detail = {});
    static void CurrencyIncrease(Rizor::Currency currency, int amount, Rizor::Reason reason, std::string_view detail = {});
    static void CurrencyDecrease(Rizor::Currency currency, int amount, std::string_view reason, std::string_view detail = {});
    static void CurrencyDecrease(Rizor::Currency currency, int amount, Rizor::Reason reason, std::string_view detail = {});
    static void ItemIncrease(Rizor::GameItem item, int amount, std::string_view reason, std::string_view detail = {});
    static void ItemIncrease(Rizor::GameItem item, int amount, Rizor::Reason reason, std::string_view detail = {});
    static void ItemDecrease(Rizor::GameItem item, int amount, std::string_view reason, std::string_view detail = {});
    static void ItemDecrease(Rizor::GameItem item, int amount, Rizor::Reason reason, std::string_view detail = {});

    // Free-form events: up to four detail texts and an optional number ("value", a double).
    static void IndependentEventRecord(std::string_view name);
    static void IndependentEventRecord(std::string_view name, double value);
    static void IndependentEventRecord(std::string_view name, std::string_view d1);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, double value);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2, double value);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2,
                                       std::string_view d3);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2,
                                       std::string_view d3, double value);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2,
                                       std::string_view d3, std::string_view d4);
    static void IndependentEventRecord(std::string_view name, std::string_view d1, std::string_view d2,
                                       std::string_view d3, std::string_view d4, double value);

    // The device's network as the wrapper sees it (a desktop is on its local network).
    static void SetReachability(Reachability reachability) { reachability_ = reachability; }
    // Forgets this run's level mark (tests: a new run).
    static void ResetRun() { levelMark_.reset(); }

private:
    static void Progress(const char* event, const char* word, int level, bool withTime);
    static void Money(const char* event, const std::string& name, const char* sign, int amount, std::string reason);
    static inline Reachability reachability_ = Reachability::LocalNetwork;
    static inline std::optional<double> levelMark_;
};

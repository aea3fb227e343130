/*
 * Turns game calls into analytics events with typed parameters, and writes a matching log line for
 * all but the free-form ones. The public overloads only choose names, signs and texts; Progress
 * times the level events, Money builds the currency and item events, and Record builds the
 * free-form ones. Enum values become text through the Name tables. The state kept between calls is
 * the network kind and the level mark, which Progress reads and then replaces, so the order of
 * level calls decides the times reported.
 */
#include "services/rizor_ga.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "platform/analytics.h"

namespace Rizor {
namespace {

// The array length N is deduced, so a table can grow without a count to update.
template <size_t N>
std::string Lookup(int value, const std::pair<int, const char*> (&names)[N]) {
    for (const auto& [number, name] : names)
        if (number == value) return name;
    // A value without a row still gives usable text: a Reason of 50 is sent as "50".
    return std::to_string(value);
}

}  // namespace

std::string Name(Currency value) {
    // The numbers must match the enum in the header; an enumerator added there without a row here
    // is sent as digits.
    static const std::pair<int, const char*> names[] = {{0, "Coin"}, {1, "Money"}, {2, "Diamond"},
                                                        {3, "Heart"}, {4, "Star"}, {5, "Flower"}};
    return Lookup(static_cast<int>(value), names);
}

std::string Name(GameItem value) {
    static const std::pair<int, const char*> names[] = {
        {0, "Item001"}, {1, "Item002"}, {2, "Item003"}, {3, "Item004"}, {4, "Item005"}, {5, "Item006"},
        {6, "Item007"}, {7, "Item008"}, {8, "Item009"}, {9, "Item010"}, {10, "Item011"}};
    return Lookup(static_cast<int>(value), names);
}

std::string Name(Reason value) {
    // Each row carries its number because the values jump from 9 to 100, so a position in the
    // table could not stand for the value.
    static const std::pair<int, const char*> names[] = {
        {0, "DailyReward"},    {1, "LevelPassReward"},  {2, "LevelPassRewardDouble"}, {3, "VideoReward"},
        {4, "TaskReward"},     {5, "LevelUpReward"},    {6, "InGameReward"},          {7, "LuckyWheelReward"},
        {8, "BuildingOutput"}, {9, "TreasureReward"},   {100, "Upgrade"},             {101, "StorePurchase"},
        {102, "SpecialLevelCost"}, {103, "BuyItem"},   {104, "Unlock"},              {105, "Use"}};
    return Lookup(static_cast<int>(value), names);
}

}  // namespace Rizor

using platform::Analytics;
using platform::AnalyticsParam;

void RizorGA::OnInit() {
    WebCondition();
    TimeStamp();
}

void RizorGA::WebCondition() {
    // Reports what SetReachability last stored and does not probe the network; before any such
    // call the result is Network_WiFi.
    switch (reachability_) {
        case Reachability::NotReachable:
            Analytics::LogEvent("Network_NoInternet");
            engine::Log::Info("NoInternet");
            break;
        case Reachability::CarrierData:
            Analytics::LogEvent("Network_CellularData");
            engine::Log::Info("CellularData");
            break;
        case Reachability::LocalNetwork:
            Analytics::LogEvent("Network_WiFi");
            engine::Log::Info("Wi-Fi");
            break;
    }
}

void RizorGA::TimeStamp() {
    // Whole seconds since the Unix epoch, from the wall clock rather than the game time that
    // Progress uses.
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    Analytics::LogEvent("GameStart_TimeStamp", {AnalyticsParam("timestamp", now)});
    engine::Log::Info("当前时间戳: " + std::to_string(now));
}

void RizorGA::Progress(const char* event, const char* word, int level, bool withTime) {
    // Game time: a level's time leaves out what a full-screen ad (time scale 0) took.
    double now = engine::Time::TimeSinceStart();
    // The braces widen the int to 64 bits, so the parameter is built as an integer and not as a
    // double.
    std::vector<AnalyticsParam> params{AnalyticsParam("level", int64_t{level})};
    if (withTime) {
        // This run's mark, else the run's start; a clock that went back counts as no time.
        double elapsed = now - levelMark_.value_or(0.0);
        // With the mark at 10.0 and now at 73.9, 63 is sent. The clamp turns a negative difference
        // such as -3.2 into 0.
        params.emplace_back("time", static_cast<int64_t>(std::floor(std::max(0.0, elapsed))));
    }
    // Moved only after the elapsed time is taken, or every time would be 0. Each level event moves
    // it: start at 10, fail at 40, start at 45 and complete at 100 report 30 and 55, and the 5
    // seconds between the attempts count for neither.
    levelMark_ = now;
    // Narrowed to float for storage; the times above come from the double in levelMark_, so they
    // lose no precision.
    engine::KeyValueStore::SetFloat(kPlaytimeKey, static_cast<float>(now));
    Analytics::LogEvent(event, std::move(params));
    engine::Log::Info("Level" + std::to_string(level) + " " + word);
}

// Sends no time, but sets the mark from which the next complete or fail is measured.
void RizorGA::ProgressStart(int level) { Progress("Level_Start", "Start", level, false); }
void RizorGA::ProgressComplete(int level) { Progress("Level_Complete", "Complete", level, true); }
void RizorGA::ProgressFail(int level) { Progress("Level_Fail", "Fail", level, true); }

void RizorGA::Money(const char* event, const std::string& name, const char* sign, int amount, std::string reason) {
    // True only when the name begins with "Currency", since rfind with position 0 can match
    // nowhere else. The event name thus selects the parameter key: "Currency_Decrease" gives
    // "currency" and "Item_Decrease" gives "item". A new currency event must keep that prefix.
    bool currency = std::string_view(event).rfind("Currency", 0) == 0;
    Analytics::LogEvent(event, {AnalyticsParam(currency ? "currency" : "item", name),
                                AnalyticsParam("amount", int64_t{amount}), AnalyticsParam("reason", std::move(reason))});
    // The sign appears only in the log: spending 50 coins logs "Coin-50", while the event carries
    // 50 and its name tells the direction.
    engine::Log::Info(name + sign + std::to_string(amount));
}

void RizorGA::CurrencyIncrease(Rizor::Currency c, int amount, std::string_view reason, std::string_view) {
    Money("Currency_Increase", Rizor::Name(c), "+", amount, std::string(reason));
}
// The enum is turned into its name here, so Reason::Use and the free text "Use" produce the same
// event.
void RizorGA::CurrencyIncrease(Rizor::Currency c, int amount, Rizor::Reason reason, std::string_view) {
    Money("Currency_Increase", Rizor::Name(c), "+", amount, Rizor::Name(reason));
}
void RizorGA::CurrencyDecrease(Rizor::Currency c, int amount, std::string_view reason, std::string_view) {
    Money("Currency_Decrease", Rizor::Name(c), "-", amount, std::string(reason));
}
void RizorGA::CurrencyDecrease(Rizor::Currency c, int amount, Rizor::Reason reason, std::string_view) {
    Money("Currency_Decrease", Rizor::Name(c), "-", amount, Rizor::Name(reason));
}
// The argument type selects the Name table, so two of Item003 are logged as "Item003+2".
void RizorGA::ItemIncrease(Rizor::GameItem item, int amount, std::string_view reason, std::string_view) {
    Money("Item_Increase", Rizor::Name(item), "+", amount, std::string(reason));
}
void RizorGA::ItemIncrease(Rizor::GameItem item, int amount, Rizor::Reason reason, std::string_view) {
    Money("Item_Increase", Rizor::Name(item), "+", amount, Rizor::Name(reason));
}
void RizorGA::ItemDecrease(Rizor::GameItem item, int amount, std::string_view reason, std::string_view) {
    Money("Item_Decrease", Rizor::Name(item), "-", amount, std::string(reason));
}
void RizorGA::ItemDecrease(Rizor::GameItem item, int amount, Rizor::Reason reason, std::string_view) {
    Money("Item_Decrease", Rizor::Name(item), "-", amount, Rizor::Name(reason));
}

namespace {

// One detail text is "detail"; several are "detail1", "detail2", ...
void Record(std::string_view name, std::vector<std::string_view> details, std::optional<double> value) {
    // The details are copied into strings of their own, so the callers' views need to live only
    // for the duration of the call.
    std::vector<AnalyticsParam> params;
    for (size_t i = 0; i < details.size(); ++i)
        params.emplace_back(details.size() == 1 ? std::string("detail") : "detail" + std::to_string(i + 1),
                            std::string(details[i]));
    // An optional keeps a value of 0 apart from no value: 0.0 is sent, nullopt adds no parameter.
    if (value) params.emplace_back("value", *value);
    Analytics::LogEvent(name, std::move(params));
}

}  // namespace

void RizorGA::IndependentEventRecord(std::string_view n) { Record(n, {}, std::nullopt); }
// A whole number as second argument lands here too, because an int converts to double but not to a
// string view.
void RizorGA::IndependentEventRecord(std::string_view n, double v) { Record(n, {}, v); }
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a) { Record(n, {a}, std::nullopt); }
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, double v) { Record(n, {a}, v); }
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b) {
    Record(n, {a, b}, std::nullopt);
}
// With details "a" and "b" and the number 2.5, the event carries detail1 = a, detail2 = b and
// value = 2.5, in that order.
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b, double v) {
    Record(n, {a, b}, v);
}
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b, std::string_view c) {
    Record(n, {a, b, c}, std::nullopt);
}
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b, std::string_view c,
                                     double v) {
    Record(n, {a, b, c}, v);
}
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d) {
    Record(n, {a, b, c, d}, std::nullopt);
}
void RizorGA::IndependentEventRecord(std::string_view n, std::string_view a, std::string_view b, std::string_view c,
                                     std::string_view d, double v) {
    Record(n, {a, b, c, d}, v);
}

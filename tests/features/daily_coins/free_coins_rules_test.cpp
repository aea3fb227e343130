#include "features/daily_coins/free_coins_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings_store_manager.h"
#include "engine/base/kv_store.h"

namespace Daily {
namespace {

TEST(FreeCoins, StateByViewsLeftAndSecondsSinceTheLastView) {
    struct Case {
        int views;
        long long since;
        bool ready, limit;
        int left;
    };
    const std::vector<Case> cases = {
        {5, 1'000'000, true, false, 0},  // first start: the epoch is long past
        {4, 0, false, false, 120},
        {4, 90, false, false, 30},       // 10:01:30 after a view at 10:00:00
        {4, 119, false, false, 1},
        {4, 120, true, false, 0},        // 10:02:00: ready again
        {0, 120, true, true, 0},         // after the fifth view: a press shows the limit toast
        {0, 30, false, true, 90},
        {3, -500, false, false, 120},    // a view stored in the future waits one pause at most
        {-2, 500, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.views << " views, " << c.since << " s");
        const FreeCoinsState s = FreeCoinsFor(c.views, c.since);
        EXPECT_EQ(s.Ready(), c.ready);
        EXPECT_EQ(s.LimitReached(), c.limit);
        EXPECT_EQ(s.secondsLeft, c.left);
    }
    EXPECT_EQ(MinutesSeconds(120), "02:00");
    EXPECT_EQ(MinutesSeconds(30), "00:30");
}

TEST(FreeCoins, AViewIsStoredAndCountedFromTheStoredMoment) {
    engine::KeyValueStore::DeleteAll();
    engine::WallClock::SetOverride(engine::DateTime(2024, 1, 5, 10, 0, 0));
    EXPECT_EQ(FreeCoinsNow().viewsLeft, 5);
    EXPECT_TRUE(FreeCoinsNow().Ready());
    RecordFreeCoinsView();
    engine::WallClock::Advance(engine::TimeSpan(0, 0, 1, 30));
    EXPECT_EQ(FreeCoinsNow().viewsLeft, 4);
    EXPECT_EQ(FreeCoinsNow().secondsLeft, 30);
    Common::SettingsStoreManager::SetDailyCoinsTimeSpan("not a date");
    EXPECT_TRUE(FreeCoinsNow().Ready());
    engine::WallClock::ResetOverride();
    engine::KeyValueStore::DeleteAll();
}

}  // namespace
}  // namespace Daily

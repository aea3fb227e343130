/*
 * Checks the planet event's manager: its star purse, the UFO's hit points, the attack value, the
 * random drop and the generators' unlocks and timers. The manager is a singleton that works on a
 * record inside the global save; Init binds it to that record, and until then reads give blank
 * values and added stars are dropped. The tests therefore call Init first, then write the save
 * record directly and read the result through the manager. Random draws are scripted and the wall
 * clock is overridden, so the expected values are exact.
 */
#include "features/planet/guard_bubble_planet_manager.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/object/world.h"

#include <climits>
#include <filesystem>
#include <string>

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "tests/support/test_world.h"

namespace Manager {
namespace {

using Common::Global;
using Planet = GuardBubblePlanetManager;

class GuardBubblePlanetTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The folder carries the running test's name, so tests of this fixture that run side by
        // side in separate processes do not share files. Removing it first clears what an aborted
        // run may have left.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("planet_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetDataPath(dir_);
        auto table = ::Config::LoadTableObject<::Config::UnlockPropTable>("Prop/unlockPropTable");
        ASSERT_TRUE(table);
        savedTable_ = Global::Config::unlockPropTable;
        // The global gets a copy of the loaded table, so a change made during a test cannot reach
        // the loaded object.
        Global::Config::unlockPropTable = std::make_shared<::Config::UnlockPropTable>(*table);
    }
    // The table is this fixture's own; the world resets the rest before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        Global::Config::unlockPropTable = savedTable_;
        std::filesystem::remove_all(dir_);
    }
    // This is the very object that PlayerInfo points to after Init, so a write here is seen by the
    // manager without another call. It also works before Init, when PlayerInfo is still null.
    static Common::GuardBubblePlanetInfo& Info() { return Global::Config::save.guardBubblePlanetInfo; }
    static void Levels(int rocket, int lightning, int laser, int colour) {
        Info().rocketGeneratorLevel = rocket;
        Info().lightningGeneratorLevel = lightning;
        Info().laserGeneratorLevel = laser;
        Info().colorBallGeneratorLevel = colour;
    }
    std::filesystem::path dir_;
    std::shared_ptr<::Config::UnlockPropTable> savedTable_;
};

TEST_F(GuardBubblePlanetTest, InitSetsTheStarsFromFinishedLevelsOnce) {
    for (int level = 1; level <= 10; ++level) Global::Config::save.levelData.push_back({level, 3});
    auto& planet = Planet::Instance();
    EXPECT_EQ(planet.PlayerInfo, nullptr);
    planet.Init();
    // The addresses are compared, not the contents: the manager must work on the save's own
    // record, or its changes would be lost to the save.
    ASSERT_EQ(planet.PlayerInfo, &Info());
    EXPECT_EQ(planet.GetStar(), 30);
    EXPECT_EQ(Info().alienCurrentHP, 20000);
    EXPECT_TRUE(Info().isInitStarNum);
    // A further finished level and a damaged UFO show that the second Init leaves both alone.
    // Counting the levels again would give 33 stars instead of 30, and hit points would jump from
    // 1234 back to 20000.
    Global::Config::save.levelData.push_back({11, 3});
    Info().alienCurrentHP = 1234;
    planet.Init();
    EXPECT_EQ(planet.GetStar(), 30);
    EXPECT_EQ(Info().alienCurrentHP, 1234);
}

TEST_F(GuardBubblePlanetTest, StarsReachThePurseOnlyOnceBound) {
    auto& planet = Planet::Instance();
    planet.AddStar(5);
    EXPECT_EQ(Info().star, 0) << "unbound: nothing";
    // The stars of this level miss the purse because nothing is bound yet, but the level data
    // keeps them, and the first Init picks them up from there.
    Global::Config::save.AddAndSaveLevelData(1, 3);
    EXPECT_EQ(Info().star, 0);
    planet.Init();
    EXPECT_EQ(planet.GetStar(), 3);  // from levelData
    Global::Config::save.AddAndSaveLevelData(2, 2);  // first pass: +2
    Global::Config::save.AddAndSaveLevelData(1, 3);  // replay, no gain
    Global::Config::save.AddAndSaveLevelData(2, 3);  // better replay: +1
    // 3 from Init, then 2, 0 and 1 make 6: a replay adds just the stars above the level's earlier
    // best.
    EXPECT_EQ(planet.GetStar(), 6);
}

TEST_F(GuardBubblePlanetTest, HitPointsAndTheNextUfo) {
    auto& planet = Planet::Instance();
    planet.Init();
    EXPECT_EQ(planet.GetUfoHp(), (Planet::UfoHp{20000, 20000}));
    // Damage beyond what is left stops at 0, so 20000 - 25000 does not go negative.
    EXPECT_EQ(planet.ChangeHp(-25000), (Planet::UfoHp{0, 20000}));
    planet.AlienLevelUp();
    // The next UFO has 5000 hit points more and starts full: 20000 + 1 * 5000 = 25000.
    EXPECT_EQ(planet.GetUfoHp(), (Planet::UfoHp{25000, 25000}));
    EXPECT_EQ(planet.ChangeHp(-500), (Planet::UfoHp{24500, 25000}));
    EXPECT_EQ(planet.ChangeHp(100), (Planet::UfoHp{24600, 25000}));
}

TEST_F(GuardBubblePlanetTest, HitPointsAndLevelsStopAtTheIntBound) {
    auto& planet = Planet::Instance();
    auto& info = Global::Config::save.guardBubblePlanetInfo;
    // With this flag already set, the stars are not counted from the finished levels again; the
    // cases below set the remaining values themselves.
    info.isInitStarNum = true;
    planet.Init();
    // The rows sit where plain int arithmetic would overflow. 100 + INT_MAX must stop at INT_MAX,
    // which also shows that a gain is not limited by the UFO's own maximum of 20000. The second
    // row keeps a level of INT_MAX from wrapping on level-up. In the third, the maximum would be
    // 20000 + 5000 * 1000000 = 5000020000, beyond an int.
    struct Case {
        int alienLevel;
        int hp;
        int change;
        int hpAfter;
        int levelAfterUp;
    } cases[] = {
        {0, 100, INT_MAX, INT_MAX, 1},
        {INT_MAX, 5, -10, 0, INT_MAX},
        {1000000, INT_MAX, 1, INT_MAX, 1000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alienLevel);
        info.alienLevel = c.alienLevel;
        info.alienCurrentHP = c.hp;
        EXPECT_EQ(planet.ChangeHp(c.change).currentHP, c.hpAfter);
        EXPECT_EQ(planet.GetMaxHp(), c.alienLevel == 0 ? 20000 : INT_MAX);
        planet.AlienLevelUp();
        EXPECT_EQ(info.alienLevel, c.levelAfterUp);
        // Levelling up refills to the new maximum, so the two agree even where that maximum is
        // capped.
        EXPECT_EQ(info.alienCurrentHP, planet.GetMaxHp());
    }
}

// The expected values follow 500 + 400 for each generator level, whichever generator it belongs
// to: levels 1, 0, 5 and 2 add up to 8, and 500 + 8 * 400 = 3700.
TEST_F(GuardBubblePlanetTest, AttackTable) {
    auto& planet = Planet::Instance();
    planet.Init();
    struct Case {
        int rocket, lightning, laser, colour, attack;
    };
    for (Case c : {Case{0, 0, 0, 0, 500}, Case{1, 0, 5, 2, 3700}, Case{1, 1, 1, 1, 2100}, Case{5, 5, 5, 5, 8500},
                   Case{0, 3, 0, 0, 1700}}) {
        Levels(c.rocket, c.lightning, c.laser, c.colour);
        EXPECT_EQ(planet.GetAttack(), c.attack) << c.rocket << c.lightning << c.laser << c.colour;
    }
}

// The drop roll with scripted draws: wrench, kind, u, v in that order.
TEST_F(GuardBubblePlanetTest, DropRollWithScriptedRandomNumbers) {
    auto& planet = Planet::Instance();
    planet.Init();
    using engine::Random;
    struct Case {
        const char* what;
        int curLevelId;          // the shipped table unlocks Rocket 5, Lightning 9, Laser 13, Colour 17
        int hp;                  // alienCurrentHP of a 20000 UFO
        double uWrench, uKind, uCrit, uV;
        Planet::DropItem drop;
    };
    // Turns a wanted whole number from 0 to 99 into the uniform draw that makes the roll produce
    // it, so the rows can name the kind roll directly.
    auto r = [&](int value) { return Random::ScriptFor(value, 0, 100); };
    const Case cases[] = {
        {"fewest wrenches, rocket at r 0", 20, 20000, 0.0, r(0), 0.0, 1.0, {5, ItemType::Rocket, 0, false}},
        {"most wrenches, rocket at r 19", 20, 20000, 1.0, r(19), 0.0, 1.0, {11, ItemType::Rocket, 0, false}},
        {"lightning from r 20", 20, 20000, Random::ScriptFor(8, 5, 12), r(20), 0.0, 1.0,
         {8, ItemType::Lightning, 0, false}},
        {"laser", 20, 20000, 0.0, r(40), 0.0, 1.0, {5, ItemType::Laser, 0, false}},
        {"universal colour at r 79", 20, 20000, 0.0, r(79), 0.0, 1.0, {5, ItemType::UniversalColor, 0, false}},
        {"coins from r 80", 20, 20000, 0.0, r(80), 0.0, 1.0, {5, ItemType::None, 50, false}},
        {"coins at r 99", 20, 20000, 0.0, r(99), 0.0, 1.0, {5, ItemType::None, 50, false}},
        {"a locked laser becomes 50 coins", 12, 20000, 0.0, r(40), 0.0, 1.0, {5, ItemType::None, 50, false}},
        {"an unlocked rocket at the same level stays", 12, 20000, 0.0, r(0), 0.0, 1.0, {5, ItemType::Rocket, 0, false}},
        // Base attack 500 against a full first UFO: p = u*0.01 + 0.00375.
        {"full UFO, u 0: p 0.00375 beats v 0.003", 20, 20000, 0.0, r(80), 0.0, 0.003, {5, ItemType::None, 50, true}},
        {"full UFO, u 0: p 0.00375 loses to v 0.004", 20, 20000, 0.0, r(80), 0.0, 0.004, {5, ItemType::None, 50, false}},
        {"full UFO, u 1: p 0.01375 beats v 0.0137", 20, 20000, 0.0, r(80), 1.0, 0.0137, {5, ItemType::None, 50, true}},
        {"full UFO, u 1: p 0.01375 loses to v 0.0138", 20, 20000, 0.0, r(80), 1.0, 0.0138, {5, ItemType::None, 50, false}},
        // 5000 of 20000 left: p = u*0.01 + 0.22875.
        {"damaged UFO: p 0.22875 beats v 0.228", 20, 5000, 0.0, r(0), 0.0, 0.228, {5, ItemType::Rocket, 0, true}},
        {"damaged UFO: p 0.23875 loses to v 0.239", 20, 5000, 0.0, r(0), 1.0, 0.239, {5, ItemType::Rocket, 0, false}},
        // A record beyond the rules (negative hit points) shows the cap: p is at most 0.5.
        {"p capped at 0.5: beats v 0.499", 20, -20000, 0.0, r(0), 1.0, 0.499, {5, ItemType::Rocket, 0, true}},
        {"p capped at 0.5: not above v 0.5", 20, -20000, 0.0, r(0), 1.0, 0.5, {5, ItemType::Rocket, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Global::Config::save.curLevelId = c.curLevelId;
        // Lost hit points raise the critical chance, and the rows fit 0.3 times the lost share.
        // With 5000 of 20000 left the share is 0.75, so 0.225 joins the base 0.00375 to make
        // 0.22875. At -20000 the share is 2, which would give about 0.6 and so reaches the cap of
        // 0.5.
        Info().alienCurrentHP = c.hp;
        const auto before = Info();
        engine::ScopedRandomScript script({c.uWrench, c.uKind, c.uCrit, c.uV});
        Planet::DropItem drop = planet.CalcDropItem();
        // The roll takes four draws in every row, also when a locked prop turns into coins. A draw
        // added or skipped on one branch would shift the values that follow it.
        EXPECT_EQ(script.Drawn(), 4u);
        EXPECT_EQ(drop.wrench, c.drop.wrench);
        EXPECT_EQ(drop.itemType, c.drop.itemType);
        EXPECT_EQ(drop.coin, c.drop.coin);
        EXPECT_EQ(drop.isCrit, c.drop.isCrit);
        EXPECT_EQ(Info(), before) << "the roll changes nothing";
    }
}

TEST_F(GuardBubblePlanetTest, EachDropKindHasItsFifthOfTheRange) {
    auto& planet = Planet::Instance();
    planet.Init();
    // Level 100 is past the unlock levels of the four props, so none of them is turned into coins
    // and the fifths stay visible.
    Global::Config::save.curLevelId = 100;
    int counts[5] = {};
    for (int r = 0; r < 100; ++r) {
        engine::ScopedRandomScript script({0.0, engine::Random::ScriptFor(r, 0, 100), 0.0, 1.0});
        auto drop = planet.CalcDropItem();
        // Coins go to slot 4, the props to slots 0 to 3. This relies on the four props having the
        // enum values 1 to 4.
        counts[drop.itemType == ItemType::None ? 4 : static_cast<int>(drop.itemType) - 1]++;
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(counts[k], 20) << k;
}

TEST_F(GuardBubblePlanetTest, GeneratorsUnlocksAndTimes) {
    auto& planet = Planet::Instance();
    planet.Init();
    Global::Config::save.curLevelId = 10;
    Global::Config::save.rocketItemCount = 4;
    Global::Config::save.laserCount = 7;
    Levels(2, 0, 1, 0);

    auto rocket = planet.IsUnlockProp(ItemType::Rocket);
    EXPECT_FALSE(rocket.isLock);
    EXPECT_EQ(rocket.unlockLv, 5);
    EXPECT_EQ(rocket.count, 4);
    auto laser = planet.IsUnlockProp(ItemType::Laser);
    EXPECT_TRUE(laser.isLock);
    EXPECT_EQ(laser.unlockLv, 13);
    // A locked prop still reports how many the player owns.
    EXPECT_EQ(laser.count, 7);
    EXPECT_EQ(planet.IsUnlockProp(ItemType::Bomb).count, 0);

    auto gen = planet.GetGenInfoByItemType(ItemType::Laser);
    EXPECT_TRUE(gen.locked);
    // Here level is the player's current level and genlevel the generator's own; the two are easy
    // to mix up.
    EXPECT_EQ(gen.level, 10);
    EXPECT_EQ(gen.genlevel, 1);
    EXPECT_EQ(gen.unlockLevel, 13);
    // Bomb has no generator, so the levels are 0, yet its unlock level still comes from the table.
    auto bomb = planet.GetGenInfoByItemType(ItemType::Bomb);
    EXPECT_FALSE(bomb.locked);
    EXPECT_EQ(bomb.level, 0);
    EXPECT_EQ(bomb.genlevel, 0);
    EXPECT_EQ(bomb.unlockLevel, 47);
    EXPECT_EQ(planet.GetItemGenLevel(ItemType::Rocket), 2);
    EXPECT_EQ(planet.GetItemGenLevel(ItemType::None), 0);

    const engine::DateTime now(2026, 12, 27, 10, 0, 0);
    engine::WallClock::SetOverride(now);
    EXPECT_LT(planet.GetRemainingTime(ItemType::Rocket), 0) << "never set: claimable";
    *planet.ReadyTime(ItemType::Rocket) = now.AddHours(GuardBubblePlanetConfig::GeneratorSpawnItemHour).Ticks();
    EXPECT_EQ(planet.GetRemainingTime(ItemType::Rocket), engine::TimeSpan(0, 8, 0, 0).Ticks());
    engine::WallClock::Advance(engine::TimeSpan(0, 8, 0, 0));
    // Exactly eight hours later the rest is 0; beyond that it turns negative instead of stopping
    // at 0.
    EXPECT_EQ(planet.GetRemainingTime(ItemType::Rocket), 0);
    EXPECT_LT(planet.GetRemainingTime(ItemType::Bomb), 0);
    // An item without a generator has no time to write to, so a caller must test this pointer
    // first, although GetRemainingTime accepts the same item.
    EXPECT_EQ(planet.ReadyTime(ItemType::Bomb), nullptr);
}

TEST_F(GuardBubblePlanetTest, TheEventOpensWithTheSwitchAndLevelTen) {
    auto& planet = Planet::Instance();
    planet.Init();
    struct Case {
        int abActivity, curLevelId;
        bool open;
    };
    // Level 10 itself is enough, and the switch counts as on for -1 as well as 1; 0 keeps the
    // event closed even at level 50.
    for (Case c : {Case{0, 50, false}, Case{1, 9, false}, Case{1, 10, true}, Case{-1, 11, true}}) {
        BaseAdsManager::AB_ACTIVITY = c.abActivity;
        Global::Config::save.curLevelId = c.curLevelId;
        EXPECT_EQ(planet.IsActivityOpen(), c.open) << c.abActivity << " " << c.curLevelId;
    }
}

TEST_F(GuardBubblePlanetTest, WrenchAndCoinAndTheFixedTables) {
    auto& planet = Planet::Instance();
    planet.Init();
    Info().wrench = 77;
    Global::Config::save.coin = 1234;
    // The two amounts live in different places: wrenches in the planet record, coins in the save
    // itself.
    auto [wrench, coin] = planet.GetWrenchAndCoin();
    EXPECT_EQ(wrench, 77);
    EXPECT_EQ(coin, 1234);
    EXPECT_EQ(GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.at(3), 1500);
    EXPECT_EQ(GuardBubblePlanetConfig::GeneratorSpawnItemCountConfig.at(5), 5);
}

TEST_F(GuardBubblePlanetTest, UnboundReadsABlankRecordInsteadOfCrashing) {
    auto& planet = Planet::Instance();
    EXPECT_EQ(planet.GetStar(), 0);
    EXPECT_EQ(planet.GetAttack(), 500);
    EXPECT_EQ(planet.GetUfoHp().maxHP, 20000);
    // Reads fall back to blank values, but a pointer meant for writing is null when unbound, so an
    // upgrade cannot go into a record that is never saved.
    EXPECT_EQ(planet.GeneratorLevel(ItemType::Rocket), nullptr);
}

}  // namespace
}  // namespace Manager

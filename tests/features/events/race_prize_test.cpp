// The penguin race's prize as the main menu pays it: on a headless menu with the events'
// providers, a won race opens the prize pop-up, its claim pays and clears the race, and the
// menu that follows the next won level pays nothing more.

#include <gtest/gtest.h>

#include <string>

#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "features/events/event_features.h"
#include "features/penguin_race/penguin_race.h"
#include "shell/menu/main_menu.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "ui/reward_panel.h"
#include "tests/support/test_world.h"

namespace {

using Common::Global;
using Common::SettingsStoreManager;
using Manager::PenguinRace;
using UI::Panel::RewardPanel;

const engine::DateTime kNow = *engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0);

class RacePrizeTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(kNow);
        engine::ui::RegisterLooks();
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Shell::InstallShell();
        Features::ProvideEventFeatures();
        engine::KeyValueStore::SetInt("init", 1);
        Global::Config::save = Common::Save{};
        Global::Config::save.curLevelId = 45;
        Global::Config::save.coin = 500;
        Global::Config::save.WriteData();
    }
    // The seventh race level was just won with some rivals left.
    static void RaceWon(int penguins) {
        SettingsStoreManager::SetDate(PenguinRace::EndTime, kNow.AddHours(3));
        SettingsStoreManager::SetInt(PenguinRace::Process, 7);
        SettingsStoreManager::SetInt(PenguinRace::Penguins, penguins);
        Global::BattleData::isPenguinComeHome = true;
    }
    // The menu after a battle (its start reads the save from disk).
    void BackToMenu() {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
    }
    static RewardPanel* ShownPopup() {
        RewardPanel* popup = RewardPanel::Live();
        return popup && popup->IsShown() ? popup : nullptr;
    }
    void Claim() {
        RewardPanel* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        eng.Step(40);
        popup->claimBtn->Click();
        eng.Step(60 * 3);
        EXPECT_EQ(ShownPopup(), nullptr);
    }
    static void ExpectRaceCleared() {
        EXPECT_FALSE(PenguinRace::PrizeDue());
        EXPECT_EQ(PenguinRace::GetEndTime(), engine::DateTime::MinValue());
        for (const char* key : {PenguinRace::Process, PenguinRace::Penguins, PenguinRace::FailEndTime})
            EXPECT_FALSE(SettingsStoreManager::HasKey(key)) << key;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

TEST_F(RacePrizeTest, AWonRaceIsPaidOnceAndTheNextWonLevelPaysNothingMore) {
    const struct {
        int penguins;
        int coins;
        const char* tip;
    } cases[] = {
        {9, 111, "Share rewards with 9 other players"},
        {50, 20, "Share rewards with 50 other players"},
        {0, 0, "Share rewards with 0 other players"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.penguins);
        Global::Config::save.coin = 500;
        Global::Config::save.WriteData();
        RaceWon(c.penguins);
        BackToMenu();
        RewardPanel* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->CurrentParam().rewardType, Common::RewardType::PenguinRace);
        EXPECT_EQ(popup->CurrentParam().rewardData.number1, c.coins);
        EXPECT_EQ(popup->PenguinRaceText->GetText(), std::to_string(c.coins));
        EXPECT_EQ(popup->tipcontentText->GetText(), c.tip);
        Claim();
        EXPECT_EQ(Global::Config::save.coin, 500 + c.coins);
        ExpectRaceCleared();

        // The next won level brings the player back with the battle's race flag still set.
        Global::BattleData::isPenguinComeHome = true;
        BackToMenu();
        EXPECT_EQ(ShownPopup(), nullptr);
        EXPECT_EQ(Global::Config::save.coin, 500 + c.coins);
    }
}

TEST_F(RacePrizeTest, APrizeLeftOpenAtAQuitIsOfferedAtTheNextStart) {
    RaceWon(9);
    BackToMenu();
    ASSERT_NE(ShownPopup(), nullptr);
    // Quit with the pop-up open: it goes without a close, and a new run starts without the
    // battle's flag.
    engine::Destroy(ShownPopup()->GetGameObject());
    eng.Step();
    ASSERT_EQ(RewardPanel::Live(), nullptr);
    Global::BattleData::isPenguinComeHome = false;
    BackToMenu();
    ASSERT_NE(ShownPopup(), nullptr);
    EXPECT_EQ(ShownPopup()->CurrentParam().rewardData.number1, 111);
    Claim();
    EXPECT_EQ(Global::Config::save.coin, 611);
    ExpectRaceCleared();
}

}  // namespace

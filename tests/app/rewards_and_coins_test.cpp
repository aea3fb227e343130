// On the game's own set-up and scenes: every reward icon is named art in the menu and in a
// battle, every coin label on screen follows the save, and toasts without a parent of their
// own show over the current screen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "battle/battle.h"
#include "battle/presentation/battle_panels_holder.h"
#include "core/ad_service.h"
#include "core/global.h"
#include "core/reward_types.h"
#include "core/save.h"
#include "core/settings_store_manager.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/localization.h"
#include "engine/render/sprite_atlas.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "features/daily_bonus/daily_bonus.h"
#include "features/daily_challenge/challenge_panel.h"
#include "features/daily_coins/shop_panel.h"
#include "garden/garden_art.h"
#include "shell/level/health_system.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/static_ui.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "ui/reward_art.h"
#include "ui/reward_manager.h"
#include "ui/reward_panel.h"
#include "ui/reward_services.h"
#include "ui/tip_manager.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using Common::RewardsPropType;

class GameRoadTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("rewards_coins_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
        // The menu and battle scenes load straight away here, so no loading bar closes the
        // start-up ad's chance; a start-up ad would hold the time scale at 0.
        app::Options options;
        options.adsMode = "app_open=no_fill";
        std::string error;
        ASSERT_EQ(app::SetUpGame(options, error), "Login") << error;
        ads.emplace();
        Player(10);
    }
    void TearDown() override {
        ads.reset();
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }

    // A returning player at a level, with two stars on each level before it.
    void Player(int level) {
        engine::KeyValueStore::SetInt("init", 1);
        Common::Save& save = Common::Global::Config::save;
        save = Common::Save{};
        save.curLevelId = level;
        save.coin = 5000;
        for (int id = 1; id < level; ++id) {
            Common::LevelData row;
            row.levelId = id;
            row.starCount = 2;
            save.levelData.push_back(row);
        }
        save.WriteData();
    }
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Common::Global::Object::main.Get();
    }
    Battle::Battle* OpenBattle() {
        Common::Global::BattleData::levelId = 1;
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
        eng.Step(2);
        return Common::Global::Object::battle.Get();
    }
    static std::string MenuCoins(Main& main) {
        StaticUI* ui = main.staticUi.Get();
        return ui && ui->coinText.Live() ? ui->coinText->GetText() : "<no label>";
    }
    static std::string SavedCoins() { return std::to_string(Common::Global::Config::save.coin); }
    static engine::GameObject& Top(engine::GameObject& go) {
        engine::Transform* t = &go.GetTransform();
        while (t->Parent()) t = t->Parent();
        return t->GetGameObject();
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
    std::optional<testing_support::Scoped<Common::IAdService, testing_support::FakeAdService>> ads;
};

// ---- reward art ----

// The codes a reward can carry, with the sprite each must draw in the pop-up.
struct IconCase {
    int code;
    std::string sprite;
};

std::vector<IconCase> EveryRewardCode() {
    const UI::RewardSpriteMap& art = UI::RewardSprites();
    std::vector<IconCase> cases = {
        {1, art.coinSprite},
        {101, art.rocketPropSprite},
        {102, art.lightingPropSprite},
        {103, art.laserPropSprite},
        {104, art.universalBallSprite},
        {105, art.bombBoosterSprite},
        {106, art.rocketBoosterSprite},
        {107, art.addSlotBoosterSprite},
        {999, art.ferSprite},
        {1000, art.coinSprite},
    };
    // A flower code shows its flower.
    for (int code = 1001; code <= 1012; ++code) cases.push_back({code, UI::NurturingSystem::FlowerSprite(code - 1000)});
    return cases;
}

// Opens the reward pop-up of each code over the current screen and reads its first icon.
void ExpectEveryPopupIconIsNamedArt(const char* scene) {
    SCOPED_TRACE(scene);
    engine::SpriteAtlas& atlas = engine::SpriteAtlas::Shared();
    for (const IconCase& c : EveryRewardCode()) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Config::RewardData record;
        record.id = 1;
        record.SetSlot(1, c.code, 3);
        Common::RewardManager::Instance().Show(Common::RewardType::Garden, record, false);
        UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::Live();
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(popup->rewardList.empty());
        UI::RewardItem* item = popup->rewardList[0].Get();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->icon.Live());
        const std::string& sprite = item->icon->Sprite();
        EXPECT_FALSE(sprite.empty()) << "a blank square";
        EXPECT_EQ(sprite, c.sprite);
        EXPECT_TRUE(atlas.Has(sprite)) << sprite << " is no art";
        ASSERT_TRUE(popup->bag.Live());
        if (auto* bagImage = popup->bag->GetComponent<engine::ui::Image>()) {
            EXPECT_TRUE(atlas.Has(bagImage->Sprite())) << "the bag is no art";
        }
        popup->Hide();
    }
    // Every code the art table names is art itself, flowers or not.
    for (int code : {1, 101, 102, 103, 104, 105, 106, 107, 999, 1000, 1001, 1012}) {
        const std::string sprite = Common::Services::Get<UI::IRewardArt>().RewardSprite(code);
        EXPECT_EQ(sprite, UI::RewardSprites().GetSpriteByIndex(code)) << code;
        EXPECT_TRUE(atlas.Has(sprite)) << code << ": " << sprite;
    }
}

TEST_F(GameRoadTest, EveryRewardIconIsNamedArtOnTheMenuAndInABattle) {
    ASSERT_NE(OpenMain(), nullptr);
    ExpectEveryPopupIconIsNamedArt("Main");

    // The sign-in's cells draw their boosters and seeds as their own sprites, no stand-in.
    auto* bonus = Common::PanelManager::Instance().Show<UI::Panel::DailyBonus>();
    ASSERT_NE(bonus, nullptr);
    eng.Step(3);
    ASSERT_TRUE(bonus->IsShown());
    const auto& rows = Common::Global::Config::dailyBonusConfigTable;
    int checked = 0;
    for (size_t day = 0; day < bonus->rewardList.size() && day < rows.size(); ++day) {
        UI::Panel::DailyRewardItem* cell = bonus->rewardList[day].Get();
        ASSERT_NE(cell, nullptr);
        for (int k = 0; k < 3; ++k) {
            const int code = rows[day].Slot(k + 1).first;
            if (code <= 0) continue;
            const auto& icon = cell->dailyRewards[static_cast<size_t>(k)].icon;
            ASSERT_TRUE(icon.Live());
            EXPECT_EQ(icon->Sprite(), UI::RewardSprites().GetSpriteByIndex(code)) << "day " << day << " code " << code;
            ++checked;
        }
    }
    EXPECT_GT(checked, 7);
    bonus->Hide();

    ASSERT_NE(OpenBattle(), nullptr);
    ExpectEveryPopupIconIsNamedArt("Battle");
}

// ---- coin labels ----

TEST_F(GameRoadTest, EveryCoinLabelFollowsTheSaveAfterALifeTheSignInAndTheShop) {
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(MenuCoins(*main), "5000");

    // A life bought with coins.
    UI::Item::HealthSystem::Instance().AddHealth(-2);
    UI::Panel::OpenHealthPanel();
    eng.Step();
    auto* health = Common::PanelManager::Instance().Obtain<UI::Panel::HealthPanel>();
    ASSERT_NE(health, nullptr);
    health->OnCoinBtnClick();
    eng.Step();
    ASSERT_NE(SavedCoins(), "5000");
    EXPECT_EQ(MenuCoins(*main), SavedCoins()) << "after a life bought";

    // The sign-in claimed; the menu's label shows the total when the panel closes.
    auto* bonus = Common::PanelManager::Instance().Show<UI::Panel::DailyBonus>();
    ASSERT_NE(bonus, nullptr);
    eng.Step();
    const std::string beforeSignIn = SavedCoins();
    ASSERT_TRUE(bonus->Claim(bonus->BoundCell(), 1));
    for (int i = 0; i < 10 && bonus->IsShown(); ++i) eng.StepMs(500);
    EXPECT_FALSE(bonus->IsShown());
    ASSERT_NE(SavedCoins(), beforeSignIn) << "the first day pays coins";
    EXPECT_EQ(MenuCoins(*main), SavedCoins()) << "after the sign-in";

    // The shop's free coins: its balance and the menu's both follow the claim.
    ads->fake.ready = true;
    auto* shop = Common::PanelManager::Instance().Show<UI::Panel::ShopPanel>();
    ASSERT_NE(shop, nullptr);
    eng.Step();
    const std::string beforeShop = SavedCoins();
    EXPECT_EQ(shop->coinsText->GetText(), beforeShop);
    shop->OnClickGetDailyCoinsBtn();
    UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::Live();
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 10 && !popup->claimBtn->Interactable(); ++i) eng.StepMs(200);
    popup->claimBtn->Click();
    for (int i = 0; i < 20; ++i) eng.StepMs(250);
    ASSERT_NE(SavedCoins(), beforeShop);
    EXPECT_EQ(shop->coinsText->GetText(), SavedCoins()) << "the shop's balance";
    EXPECT_EQ(MenuCoins(*main), SavedCoins()) << "the menu's label after the shop";
}

// ---- toasts ----

// Both toasts show over the current screen's canvas, active.
void ExpectToastOverScreen(const std::string& text, engine::GameObject& screenCanvas) {
    SCOPED_TRACE(text);
    auto& toasts = Common::TipManager::Instance().tipTextDic;
    auto it = toasts.find(text);
    ASSERT_NE(it, toasts.end()) << "no toast";
    engine::GameObject* toast = it->second.Get();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->IsActiveInHierarchy());
    engine::Transform* t = &toast->GetTransform();
    while (t->Parent()) t = t->Parent();
    EXPECT_EQ(&t->GetGameObject(), &screenCanvas) << "not over the current screen";
    EXPECT_NE(screenCanvas.GetComponent<engine::Canvas>(), nullptr);
}

// The free coins' daily limit from the shop; no ad for the daily challenge's paid day, from
// its panel on the menu, and in a battle (where no challenge panel opens) from the same call.
void ShowBothToasts(engine::test::HeadlessEngine& eng, bool challengePanel) {
    Common::SettingsStoreManager::SetDailyCoinsCount(0);
    auto* shop = Common::PanelManager::Instance().Show<UI::Panel::ShopPanel>();
    ASSERT_NE(shop, nullptr);
    eng.Step();
    shop->OnClickGetDailyCoinsBtn();
    shop->Hide();
    if (!challengePanel) {
        Common::Global::RewardAdsCommonMethod([] { ADD_FAILURE() << "no ad was ready"; }, {});
        return;
    }
    auto* challenge = Common::PanelManager::Instance().Show<UI::Panel::ChallengePanel>();
    ASSERT_NE(challenge, nullptr);
    eng.StepMs(500);
    ASSERT_TRUE(challenge->IsShown());
    challenge->OnDayBtnClick(false);
    ASSERT_TRUE(challenge->levelButton.Live());
    challenge->levelButton->Click();
    eng.Step();
}

TEST_F(GameRoadTest, ToastsWithoutAParentShowOverTheCurrentScreen) {
    const std::string limit = "Today has reached the limit. Please come back tomorrow!";
    const std::string noAd = "The Ad is loading. Please try again later.";
    ads->fake.ready = false;

    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowBothToasts(eng, true));
    EXPECT_EQ(UI::CurrentScreenCanvas(), &main->GetGameObject());
    ExpectToastOverScreen(engine::Localization::Get(limit), main->GetGameObject());
    ExpectToastOverScreen(noAd, main->GetGameObject());

    Battle::Battle* battle = OpenBattle();
    ASSERT_NE(battle, nullptr);
    eng.StepMs(2500);  // the menu's toasts have gone
    ASSERT_TRUE(battle->battleUI.Live());
    engine::GameObject& canvas = Top(battle->battleUI->GetGameObject());
    ASSERT_NO_FATAL_FAILURE(ShowBothToasts(eng, false));
    EXPECT_EQ(UI::CurrentScreenCanvas(), &canvas);
    ExpectToastOverScreen(engine::Localization::Get(limit), canvas);
    ExpectToastOverScreen(noAd, canvas);

    // A development start shows the panel alone on a canvas of its scene, under the
    // persistent debug tools' own.
    eng.StepMs(2500);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("ChallengePanel"));
    eng.StepMs(500);
    auto* challenge = Common::PanelManager::Instance().Obtain<UI::Panel::ChallengePanel>();
    ASSERT_NE(challenge, nullptr);
    ASSERT_TRUE(challenge->IsShown());
    challenge->OnDayBtnClick(false);
    challenge->levelButton->Click();
    eng.Step();
    engine::GameObject& panelCanvas = Top(challenge->GetGameObject());
    EXPECT_EQ(UI::CurrentScreenCanvas(), &panelCanvas);
    ExpectToastOverScreen(noAd, panelCanvas);
}

}  // namespace

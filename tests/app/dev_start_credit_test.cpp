// The development starts of the lucky wheel and the shop pay as the game does: the reward
// pop-up of a spin or a rewarded view opens on the scene's canvas and its claim credits the
// save. A wheel spin that a quit cut off is paid when the game next starts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "core/global.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/daily_coins/shop_panel.h"
#include "features/lucky_wheel/lucky_wheel.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using UI::Panel::RewardPanel;

class DevStartCreditTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("dev_start_credit_" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        engine::Application::SetDataPath(data);
        engine::WallClock::SetOverride(engine::DateTime(2024, 3, 12, 18, 0, 0));
        engine::ui::ClearLookCache();
        engine::Canvas::SetScreenSize({1080.f, 1920.f});
    }
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(data);
    }
    // Starts the game in a development scene, as --scene does.
    void Start(const std::string& scene) {
        app::Options options;
        options.scene = scene;
        std::string error;
        ASSERT_EQ(app::SetUpGame(options, error), scene) << error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene));
        eng.Step(2);
    }
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            engine::WallClock::Advance(engine::TimeSpan::FromMilliseconds(1000.0 / 60.0));
            eng.Step();
        }
    }
    // The pop-up is shown where the player sees and taps it: on a canvas of the scene.
    static RewardPanel* ShownPopup() {
        RewardPanel* popup = RewardPanel::Live();
        if (!popup || !popup->IsShown()) return nullptr;
        EXPECT_NE(popup->GetGameObject().GetComponentInParent<engine::Canvas>(), nullptr)
            << "the pop-up lies off every canvas";
        return popup;
    }
    static int SavedCoins() { return Common::Save::LoadSaveData().coin; }
    // A player's tap on the button: it lands only when nothing covers the button's centre.
    static void Tap(engine::Button& button) {
        auto* rect = button.GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const auto corners = rect->WorldCorners();
        const engine::Vec3 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f, 0.f};
        engine::GameObject* hit =
            engine::EventSystem::Raycast(engine::RectTransformUtility::WorldToScreenPoint(*rect, centre));
        bool onButton = false;
        for (engine::Transform* t = hit ? &hit->GetTransform() : nullptr; t && !onButton; t = t->Parent())
            onButton = &t->GetGameObject() == &button.GetGameObject();
        ASSERT_TRUE(onButton) << button.GetGameObject().Name() << " is covered by "
                              << (hit ? hit->Name() : std::string("nothing"));
        button.Click();
    }

    engine::test::HeadlessEngine eng;
    fs::path data;
};

TEST_F(DevStartCreditTest, ASpinInTheWheelsDevelopmentStartPays) {
    Start("LuckyWheel");
    auto* wheel = Common::PanelManager::Instance().Obtain<UI::LuckyWheel>();
    ASSERT_NE(wheel, nullptr);
    const int before = Common::Global::Config::save.coin;
    Tap(*wheel->startButton);
    ASSERT_TRUE(wheel->IsSpinning());
    StepSeconds(UI::LuckyWheel::kSpinSeconds + 3.0);
    RewardPanel* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    Config::RewardData row = popup->CurrentParam().rewardData;
    Tap(*popup->claimBtn);
    StepSeconds(3.0);
    EXPECT_EQ(ShownPopup(), nullptr);
    EXPECT_FALSE(UI::LuckyWheel::PendingReward().has_value());
    // Coins land in the save; any other reward leaves the coins alone.
    EXPECT_EQ(SavedCoins(), before + (row.reward1 == 1 ? row.number1 : 0));
}

TEST_F(DevStartCreditTest, ARewardedViewInTheShopsDevelopmentStartPays) {
    Start("ShopPanel");
    // The ad pays at once.
    testing_support::FakeAdService ads;
    ads.ready = true;
    Common::Services::Scope<Common::IAdService> scope{ads};
    auto* shop = Common::PanelManager::Instance().Obtain<UI::Panel::ShopPanel>();
    ASSERT_NE(shop, nullptr);
    const int before = Common::Global::Config::save.coin;
    Tap(*shop->freeCoinsBtn);
    ASSERT_EQ(ads.shown.size(), 1u);
    StepSeconds(1.0);
    RewardPanel* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    const int amount = popup->CurrentParam().rewardData.number1;
    EXPECT_GT(amount, 0);
    Tap(*popup->claimBtn);
    StepSeconds(3.0);
    EXPECT_EQ(ShownPopup(), nullptr);
    EXPECT_EQ(SavedCoins(), before + amount);
}

TEST_F(DevStartCreditTest, ASpinCutOffByAQuitIsPaidWhenTheGameStarts) {
    {
        ASSERT_TRUE(engine::KeyValueStore::Open(data / "settings.json"));
        engine::KeyValueStore::SetString(UI::LuckyWheel::PendingRewardKey,
                                         R"({"id": 5, "reward1": 1, "number1": 200})");
        engine::KeyValueStore::Save();
        engine::KeyValueStore::Close();
    }
    Common::Global::Config::save = Common::Save::LoadSaveData();
    const int before = Common::Global::Config::save.coin;
    Start("Login");
    EXPECT_EQ(SavedCoins(), before + 200);
    EXPECT_FALSE(engine::KeyValueStore::HasKey(UI::LuckyWheel::PendingRewardKey));
}

}  // namespace

// The collecting event on the road a player walks, on a headless engine: a level won from
// the map credits the bubbles matched in it when the menu comes back, with the fly-in and
// its sounds; the menu's event button draws the current step and follows a claim.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <string>

#include "battle/battle.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/bubble_matrix.h"
#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/object_pool.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "features/collect_bubble/collect_bubble_event.h"
#include "features/collect_bubble/collect_bubble_task_manager.h"
#include "features/collect_bubble/collect_bubbles_panel.h"
#include "features/events/event_features.h"
#include "shell/level/battle_panels.h"
#include "shell/level/level_services.h"
#include "shell/level/play_panel.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "shell/shell.h"
#include "ui/panel_manager.h"
#include "ui/reward_services.h"
#include "tests/support/test_world.h"

namespace {

// The battle's task reports reach the collecting event as the game wires them.
class CollectingSink final : public Battle::ITaskSink {
public:
    void TriggerBubbles(std::span<const int> bubbleTypes) override {
        Manager::CollectBubbleTaskManager::Instance().TriggerBubbles(bubbleTypes);
    }
};

namespace fs = std::filesystem;
using Common::Global;
using Common::SettingsStoreManager;
using Manager::CollectBubbleEvent;
using UI::Panel::CollectBubblesMainUI;

constexpr int kLevel = 10;  // the first level at which the event's button shows

class CollectBubblesRoadTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("collect_road_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "res" / "Levels");
        const fs::path real = fs::path(BUBBLE_SOURCE_DIR) / "resources";
        for (const auto& entry : fs::directory_iterator(real)) {
            if (entry.path().filename() == "Levels") continue;
            fs::create_directory_symlink(entry.path(), root / "res" / entry.path().filename());
        }
        // A one-row level of blue bubbles that one shot wins; the first step collects blue.
        fs::copy_file(fs::path(BUBBLE_SOURCE_DIR) / "tests/battle/scene/fixtures/level0001.json",
                      root / "res/Levels/level0010.json");
        fs::copy_file(real / "Levels/level0011.json", root / "res/Levels/level0011.json");
        engine::Resources::SetRoot(root / "res");
        fs::create_directories(root / "data");
        engine::Application::SetDataPath(root / "data");
        engine::KeyValueStore::Open(root / "data" / "prefs.json");
        engine::Audio::Init(engine::AudioBackendKind::Null);
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Shell::ProvideLevelServices();
        Shell::InstallShell();
        Battle::RegisterBattleScene();
        Features::RegisterEventScenes();
        Features::ProvideEventFeatures();
        Common::Services::Provide<Battle::ITaskSink, CollectingSink>();
        Common::EventCenter::Clear();
        engine::KeyValueStore::SetInt("init", 1);
        Global::Config::save = Common::Save{};
    }
    // The world resets what the game touched before the folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        fs::remove_all(root);
    }

    void Player(int level) {
        Common::Save& save = Global::Config::save;
        for (int id = 1; id < level; ++id) save.AddAndSaveLevelData(id, 3);
        save.WriteData();
    }
    // The game's sound service, as the first scene makes it, with a short clip per sound.
    void MakeAudio() {
        Common::AudioFx::RegisterTemplate();
        engine::GameObject& go = engine::GameObject::CreateInactive("AudioManager");
        Common::ObjectPool& pool = go.AddComponent<Common::ObjectPool>();
        pool.prefab = std::string(Common::AudioFx::kTemplatePath);
        pool.initSize = 2;
        pool.maxSize = 8;
        Common::AudioManager& audio = go.AddComponent<Common::AudioManager>();
        audio.bgmClip = engine::AudioClip::Create("bgm", 60.f);
        for (int i = 0; i < Common::kMusicNameCount; ++i)
            audio.audioClipList.push_back(
                engine::AudioClip::Create(Common::MusicNameText(Common::MusicName(i)), 0.05f));
        go.SetActive(true);
        eng.Step(1);
    }
    // Steps one frame and notes the sounds that are playing.
    void StepListening() {
        eng.Step(1);
        for (Common::AudioFx* fx : engine::FindObjectsOfType<Common::AudioFx>()) {
            engine::AudioSource* source = fx->audioSource.Get();
            if (source && source->IsPlaying() && source->Clip()) heard.insert(source->Clip()->Name());
        }
    }
    Main* OpenMain() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Main"));
        eng.Step(2);
        return Global::Object::main.Get();
    }
    static CollectBubblesMainUI* ButtonView(Main& main) {
        engine::Button* button = main.ButtonOf(Main::Button::CollectBubbles);
        return button ? button->GetComponent<CollectBubblesMainUI>() : nullptr;
    }
    static const Config::CollectBubbleTaskData& Step(int k) { return Global::Config::collectBubbleTaskDataList.at(k); }

    engine::test::HeadlessEngine eng;
    fs::path root;
    std::set<std::string> heard;
};

TEST_F(CollectBubblesRoadTest, AWonLevelCreditsItsMatchedBubblesOnceBackOnTheMenu) {
    Player(kLevel);
    MakeAudio();
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(ButtonView(*main), nullptr);
    ASSERT_EQ(Step(0).collectType, Manager::CollectBubbleTaskManager::Blue);
    ASSERT_EQ(CollectBubbleEvent::GetNum(), 0);

    // The level button's play panel, its start, and one shot straight up.
    Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(kLevel);
    Shell::PlayPanel* play = nullptr;
    ASSERT_TRUE(eng.StepUntil([&] {
        play = engine::FindObjectOfType<Shell::PlayPanel>();
        return play && play->IsShown();
    }, 120));
    engine::Button* start = play->btnList[Shell::PlayPanel::kStart].Get();
    ASSERT_TRUE(eng.StepUntil([&] { return start->GetGameObject().IsActiveInHierarchy(); }, 120));
    start->Click();
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Battle"; }, 120));
    Battle::Battle* battle = Global::Object::battle.Get();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    const int64_t f = engine::Engine::FramesRun() + 2;
    const std::string text = "frame " + std::to_string(f) + " down 540 1300\n" + "frame " + std::to_string(f + 3) +
                             " move 541 1290\n" + "frame " + std::to_string(f + 6) + " move 540 1280\n" + "frame " +
                             std::to_string(f + 9) + " up 540 1280\n";
    engine::InputScript script = engine::InputScript::Parse(text, "win");
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
        script.Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
    });
    Shell::WinPanel* win = nullptr;
    const bool shown = eng.StepUntil([&] {
        win = engine::FindObjectOfType<Shell::WinPanel>();
        return win && win->IsShown();
    }, 60 * 40);
    engine::Engine::RemoveHook(hook);
    ASSERT_TRUE(shown);
    const int matched = Manager::CollectBubbleTaskManager::Instance().GetCount(Manager::CollectBubbleTaskManager::Blue);
    ASSERT_GT(matched, 0) << "the won level matched blue bubbles";
    const int credited = std::min(matched, CollectBubbleEvent::MaxFlyIn);
    ASSERT_TRUE(eng.StepUntil([&] { return win->ButtonsUsable(); }, 60 * 10));
    win->claimBtn->Click();

    // Back on the menu: the bubbles fly from the passed level into the event's button.
    ASSERT_TRUE(eng.StepUntil([] { return engine::SceneManager::ActiveSceneName() == "Main"; }, 120));
    eng.Step(1);
    main = Global::Object::main.Get();
    ASSERT_NE(main, nullptr);
    CollectBubblesMainUI* view = ButtonView(*main);
    ASSERT_NE(view, nullptr);
    heard.clear();
    bool flew = false;
    for (int i = 0; i < 60 && !flew; ++i) {
        StepListening();
        flew = view->FlyingCount() == credited;
    }
    ASSERT_TRUE(flew) << "the fly-in starts half a second in";
    EXPECT_EQ(CollectBubbleEvent::GetNum(), credited);
    EXPECT_EQ(SettingsStoreManager::GetInt("CollectBubblesNum"), credited);
    for (int i = 0; i < 120; ++i) StepListening();
    EXPECT_EQ(view->FlyingCount(), 0) << "every flying bubble ends";
    EXPECT_TRUE(heard.count("ChangeBubble"));
    EXPECT_TRUE(heard.count("GetProp"));
    EXPECT_EQ(view->progressText->GetText(), std::to_string(credited) + "/" + std::to_string(Step(0).collectNum));
    EXPECT_FLOAT_EQ(view->progressImage->FillAmount(), credited / static_cast<float>(Step(0).collectNum));

    // The next visit of the menu credits nothing more.
    main = OpenMain();
    ASSERT_NE(main, nullptr);
    eng.StepMs(2500);
    EXPECT_EQ(CollectBubbleEvent::GetNum(), credited);
    ASSERT_NE(ButtonView(*main), nullptr);
    EXPECT_EQ(ButtonView(*main)->FlyingCount(), 0);
}

TEST_F(CollectBubblesRoadTest, NoCreditWhileTheEventIsNotOpenYet) {
    // Level 5 won for the first time: the event's button shows from level 10 only.
    Player(5);
    Global::BattleResult::isPlayAmi = Global::Config::save.AddAndSaveLevelData(5, 3);
    ASSERT_TRUE(Global::BattleResult::isPlayAmi);
    Global::BattleData::levelId = Global::BattleResult::levelId = 5;
    Global::BattleResult::starCount = 3;
    const int blue[] = {1, 1, 1, 1};
    Manager::CollectBubbleTaskManager::Instance().TriggerBubbles(blue);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->ButtonOf(Main::Button::CollectBubbles)->GetGameObject().IsActiveSelf());
    eng.StepMs(2500);
    EXPECT_EQ(CollectBubbleEvent::GetNum(), 0);
    EXPECT_FALSE(SettingsStoreManager::HasKey("CollectBubblesNum"));
    // The passed level took the counts: they do not arrive once the event opens.
    EXPECT_EQ(Manager::CollectBubbleTaskManager::Instance().GetCount(1), 0);
}

// Names each reward's icon after its code.
class NamedArt final : public UI::IRewardArt {
public:
    std::string RewardSprite(int code) override { return "reward_" + std::to_string(code); }
};

TEST_F(CollectBubblesRoadTest, TheMenuButtonDrawsTheCurrentStepAndFollowsAClaim) {
    NamedArt art;
    Common::Services::Scope<UI::IRewardArt> artScope(art);
    Player(20);
    const engine::DateTime now = engine::WallClock::Now();
    SettingsStoreManager::SetDate("CollectBubblesEndTime", now.AddDays(1));
    SettingsStoreManager::SetInt("CollectBubblesLevel", 1);
    SettingsStoreManager::SetInt("CollectBubblesNum", 7);
    Main* main = OpenMain();
    ASSERT_NE(main, nullptr);
    CollectBubblesMainUI* view = ButtonView(*main);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->needCollectBubbleImage.Live() && view->rewardImage.Live() && view->RewardNumText.Live() &&
                view->progressText.Live() && view->progressImage.Live());
    struct Expect {
        int step, num;
    };
    auto check = [&](Expect e) {
        const auto& row = Step(e.step);
        EXPECT_EQ(view->needCollectBubbleImage->Sprite(), CollectBubblesMainUI::ColourSprite(row.collectType));
        EXPECT_EQ(view->rewardImage->Sprite(), "reward_" + std::to_string(row.reward1));
        EXPECT_EQ(view->RewardNumText->GetText(), std::to_string(row.num1));
        EXPECT_EQ(view->progressText->GetText(), std::to_string(e.num) + "/" + std::to_string(row.collectNum));
        EXPECT_FLOAT_EQ(view->progressImage->FillAmount(), std::min(1.f, e.num / static_cast<float>(row.collectNum)));
    };
    {
        SCOPED_TRACE("step 1 with 7 collected");
        check({1, 7});
    }

    // The step filled, its claim in the panel: the button shows the next step.
    SettingsStoreManager::SetInt("CollectBubblesNum", Step(1).collectNum + 2);
    main->ButtonOf(Main::Button::CollectBubbles)->Click();
    eng.Step(2);
    auto* panel = Common::PanelManager::Instance().Obtain<UI::Panel::CollectBubblesPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->GetRewards());
    {
        SCOPED_TRACE("step 2 after the claim");
        check({2, 0});
    }
}

}  // namespace

// The battle scene on a headless engine: the start, the HUD's energy bar and a whole
// battle on a one-row fixture level played by an input script to LevelWin.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/battle_scene.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/board_turn.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/effect_pool.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/effect_templates.h"
#include "engine/anim/particle_system.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/item_button.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/score_text.h"
#include "battle/presentation/score_text_pool.h"
#include "battle/shooter.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/base/application.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/battle/fake_battle_services.h"
#include "tests/core/fake_services.h"
#include "ui/util.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// The game's resources with the fixture levels in place of the level folder.
class BattleSceneTest : public test_world::WorldTest {
protected:
    // Builds a resource root of its own in the temp folder, named after the process id so that
    // test processes running side by side do not share it. The real resources are linked in, but
    // Levels is a real folder here, so a test can write level files without touching the source
    // tree.
    void SetUp() override {
        root = fs::temp_directory_path() / ("battle_scene_" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, which would make the
        // links and copies below fail.
        fs::remove_all(root);
        fs::create_directories(root / "res" / "Levels");
        const fs::path real = fs::path(BUBBLE_SOURCE_DIR) / "resources";
        for (const auto& entry : fs::directory_iterator(real)) {
            // A link with this name would clash with the folder just made. It would also bring in
            // the real levels, and the missing-file test needs level 3 to be absent.
            if (entry.path().filename() == "Levels") continue;
            fs::create_directory_symlink(entry.path(), root / "res" / entry.path().filename());
        }
        for (const char* level : {"level0001.json", "level0012.json"}) {
            fs::copy_file(fs::path(BUBBLE_SOURCE_DIR) / "tests/battle/scene/fixtures" / level, root / "res/Levels" / level);
        }
        // Level 2 is the real one, used by the energy bar test; levels 1 and 12 come from the
        // fixtures.
        fs::copy_file(real / "Levels/level0002.json", root / "res/Levels/level0002.json");
        engine::Resources::SetRoot(root / "res");
        fs::create_directories(root / "data");
        // Saves written during a battle land in the temp folder and go away with it.
        engine::Application::SetDataPath(root / "data");
        // The input scripts below give their points in pixels of this 1080 by 1920 screen.
        engine::Camera::SetScreenSize({1080.f, 1920.f});
        // Needs the resource root set above, as the tables are read from there.
        ASSERT_TRUE(Common::Loader::LoadConfig());
        Battle::RegisterBattleScene();
        startFailure->fn = [this](const std::string& why) { failure = why; };
        // Listeners added by the tests capture their local variables by reference and are not
        // removed there, so leftovers must go before another battle sends events.
        Common::EventCenter::Clear();
        Common::Global::BattleData::GameMode = Common::GameMode::Normal;
        // Defaults that a test may change, as long as it does so before StartBattle.
        Common::Global::BattleData::levelId = 1;
    }
    void TearDown() override {
        // The world is taken down while its resource files still exist; the folder goes
        // afterwards.
        test_world::TestWorld::Reset();
        fs::remove_all(root);
    }

    // Loads the scene at once, but the battle has not started when this returns: step the engine
    // until IsStarted or StartFailed. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value, so callers must test for null themselves.
    Battle::Battle* StartBattle() {
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow("Battle"));
        Battle::Battle* battle = Common::Global::Object::battle.Get();
        EXPECT_NE(battle, nullptr);
        return battle;
    }

    engine::test::HeadlessEngine eng;
    fs::path root;
    // Every item unlocks at level (0: the table has no item rows).
    static void SetItemUnlockLevel(int level) {
        // Gives item types 1 to 4 a row each. With level 0 the loop ends before its first round
        // and the table stays empty. The tests call this before StartBattle, so the new table is
        // in place when the buttons are set up.
        auto table = std::make_shared<Config::UnlockPropTable>();
        for (int item = 1; level > 0 && item <= 4; ++item) {
            Config::UnlockPropData row;
            row.levelId = level;
            row.itemType = item;
            row.propType = 1;
            table->propList.push_back(row);
        }
        Common::Global::Config::unlockPropTable = table;
    }

    // The reason handed over by the last failed start, empty as long as none was reported.
    std::string failure;
    battle_test::Provided<Battle::IBattleStartFailure, battle_test::StartFailureFn> startFailure;
};

TEST_F(BattleSceneTest, ViewIsAlways6525UnitsWide) {
    // The half height is 6.525 * height / width / 2. For 1080 by 1920 that is 6.525 * 1.7778 / 2 =
    // 5.8, and 720 by 1280 has the same ratio and so the same result.
    EXPECT_NEAR(Battle::Battle::ViewHalfHeight(1080.f, 1920.f), 5.8f, 1e-4f);
    EXPECT_NEAR(Battle::Battle::ViewHalfHeight(720.f, 1280.f), 5.8f, 1e-4f);
}

TEST_F(BattleSceneTest, StartBlocksInputUntilTheBoostersAreHandedOut) {
    // Set before the scene loads, because the booster is handed out during the start.
    Common::Global::BattleData::addBall = true;
    Battle::Battle* battle = StartBattle();
    ASSERT_NE(battle, nullptr);
    eng.Step();
    EXPECT_TRUE(battle->animation->IsMaskShown());
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    EXPECT_FALSE(battle->animation->IsMaskShown());
    // The mask being hidden is not enough: a request left open in this count would show up in a
    // later animation.
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);
    EXPECT_FALSE(Common::Global::BattleData::addBall);  // used once
    // The fixture's info row gives the shots; the booster added five.
    EXPECT_EQ(battle->playerBubbles->CurrentBubbles(), battle->levelInfo.bubbles + 5);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(BattleSceneTest, LevelPastTheInfoTableFailsTheStart) {
    Common::Global::BattleData::levelId = 999999;
    // The scene loads and returns a battle even though the start will fail. The failure is seen
    // through StartFailed and the reported reason, not through a null pointer.
    Battle::Battle* battle = StartBattle();
    ASSERT_NE(battle, nullptr);
    eng.Step(2);
    EXPECT_TRUE(battle->StartFailed());
    EXPECT_FALSE(failure.empty());
}

TEST_F(BattleSceneTest, MissingLevelFileFailsTheStart) {
    Common::Global::BattleData::levelId = 3;  // in the info table, no file in the fixture folder
    Battle::Battle* battle = StartBattle();
    eng.Step(2);
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->StartFailed());
    // Level 3 gets past the info table, so the reason has to concern the level itself; the word is
    // looked for so that a different failure does not pass.
    EXPECT_NE(failure.find("level"), std::string::npos);
}

TEST_F(BattleSceneTest, EnergyBarFillsFromRemovedBubblesAndQueuesTheBomb) {
    Common::Global::BattleData::levelId = 2;
    // Unlock level 1 lies below the level 2 played here, so the items are open in this battle.
    SetItemUnlockLevel(1);
    Battle::Battle* battle = StartBattle();
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    Battle::PlayMain* hud = battle->battleUI->playMain.Get();
    ASSERT_TRUE(hud->canTriggerPower);
    // A removed bubble is worth one hundredth of the bar: 35 give 0.35 and 60 more 0.95, where the
    // finger hint is already showing. The last 10 would make 1.05, and the bar returns to exactly
    // 0 instead of keeping the extra 0.05.
    hud->OnTurnEnd(35);
    EXPECT_NEAR(hud->Percent(), 0.35f, 1e-5f);
    hud->OnTurnEnd(60);
    EXPECT_NEAR(hud->Percent(), 0.95f, 1e-5f);
    EXPECT_TRUE(hud->finger->IsActiveSelf());
    hud->OnTurnEnd(10);  // full: announced, queued, reset
    EXPECT_EQ(hud->Percent(), 0.f);
    EXPECT_FALSE(hud->canTriggerPower);
    // The bomb is queued by way of the announcement, so time has to pass before it is waiting and
    // the mask count is back at zero.
    eng.StepMs(2000);
    EXPECT_TRUE(battle->playerBubbles->IsBombWaiting());
    EXPECT_EQ(Battle::Animation::playingAnimCount, 0);  // every mask request was closed
}

TEST_F(BattleSceneTest, AdButtonsDoNothingWhileNoAdIsReady) {
    // Replaces the ad service for the length of this test and records in shown what it was asked
    // to play.
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    Battle::Battle* battle = StartBattle();
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    Battle::PlayMain* hud = battle->battleUI->playMain.Get();
    hud->powerBubbleAdsBtn->Click();
    hud->addBubbleAdsBtn->Click();
    EXPECT_TRUE(ads.fake.shown.empty());
    // The flag must stay down too, or a click without an ad would use up the offer of extra
    // bubbles.
    EXPECT_FALSE(hud->isAddBubbles);
}

// Item buttons by unlock level: locked below it, free on it, counted above it.
TEST_F(BattleSceneTest, ItemButtonsFollowTheirUnlockLevel) {
    struct Case { int unlockLevel; bool locked; const char* shown; bool spends; };
    // The battle is level 1 in all three rounds: an unlock level of 5 is still ahead, 1 is the
    // current level and makes the item free, and 0 leaves the table without rows, so the saved
    // count of 2 is shown and spent.
    const Case cases[] = {{5, true, "Lv5", false}, {1, false, "∞", false}, {0, false, "2", true}};
    for (const Case& c : cases) {
        SetItemUnlockLevel(c.unlockLevel);
        // Set again in each round, because the counted round lowers it.
        Common::Global::Config::save.rocketItemCount = 2;
        Battle::Battle* battle = StartBattle();
        ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
        Battle::Item* rocket = battle->battleUI->playMain->itemRocket.Get();
        // A locked button writes its level into a different label from the one that shows the
        // count.
        const std::string text = c.locked ? rocket->unlockLvText->GetText() : rocket->itemCountText->GetText();
        EXPECT_EQ(text, c.shown) << c.unlockLevel;
        EXPECT_EQ(rocket->locked->IsActiveSelf(), c.locked);
        if (!c.locked) {
            rocket->itemBtn->Click();  // arms the rocket; firing it reports the use
            EXPECT_EQ(Battle::Shooter::Current()->CurrentItemType(), Battle::ItemType::Rocket);
            // Reports the use directly in place of firing a shot; 1 is the rocket's item type. The
            // save drops from 2 to 1 in the counted round alone, while the used-item record shows
            // one rocket in the free round as well.
            battle->battleUI->playMain->OnUseItem(1);
            EXPECT_EQ(Common::Global::Config::save.rocketItemCount, c.spends ? 1 : 2) << c.unlockLevel;
            EXPECT_EQ(battle->battleUI->playMain->GetUsedItemInfo().at("UsedRocket"), 1);
        }
        // Ends the round with a newly loaded scene, so the battle and button pointers taken above
        // must not be used past this point.
        engine::SceneManager::LoadScene("Battle");
        eng.Step();
    }
}

TEST_F(BattleSceneTest, InputScriptPlaysTheFixtureLevelToAWin) {
    // An old record for level 1 could otherwise be mistaken for the stars of this win.
    Common::Global::Config::save.levelData.clear();
    Battle::Battle* battle = StartBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    int wins = 0;
    WinPanel::LevelWinResult result;
    Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(Common::EventType::LevelWin,
                                                                     [&](const WinPanel::LevelWinResult& r) {
                                                                         ++wins;
                                                                         result = r;
                                                                     });
    // Aim straight up from the launcher and release.
    const int64_t f = engine::Engine::FramesRun() + 2;
    const std::string text = "frame " + std::to_string(f) + " down 540 1300\n" + "frame " + std::to_string(f + 3) +
                             " move 541 1290\n" + "frame " + std::to_string(f + 6) + " move 540 1280\n" + "frame " +
                             std::to_string(f + 9) + " up 540 1280\n";
    engine::InputScript script = engine::InputScript::Parse(text, "win");
    // A mistake in the script text stops the test here, instead of looking like a battle that was
    // never won.
    ASSERT_EQ(script.ErrorCount(), 0);
    // Feeds the script in the input phase. The lambda holds a reference to the local script, so
    // the hook has to be removed before this function returns.
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
        script.Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
    });
    // The outcome is kept and asserted after RemoveHook: an ASSERT returns at once on failure and
    // would leave the hook pointing at a script that is gone.
    const bool won = eng.StepUntil([&] { return wins > 0; }, 1800);
    engine::Engine::RemoveHook(hook);
    ASSERT_TRUE(won);
    EXPECT_GT(result.scores, 0);
    EXPECT_GE(result.starCount, 1);
    // The win event is sent before the panel is up, so the panel needs a wait of its own.
    ASSERT_TRUE(eng.StepUntil([&] { return battle->battleUI->outcomePanel->IsShown(); }, 1200));
    EXPECT_TRUE(battle->battleUI->outcomePanel->IsWon());
    // The stars are in the save and in its file.
    int saved = -1;
    for (const auto& level : Common::Global::Config::save.levelData) {
        if (level.levelId == 1) saved = level.starCount;
    }
    EXPECT_EQ(saved, result.starCount);
    EXPECT_TRUE(fs::exists(root / "data"));
}

// A pop in a real battle: its effects come out of the scene's pool and go back after
// they have played; its points float up as canvas text in the score modes only.
TEST_F(BattleSceneTest, APopPlaysItsEffectsAndShowsItsPointsOnlyInTheScoreModes) {
    struct Case {
        int mode;
        bool points;
    };
    for (const Case c : {Case{0, true}, Case{3, false}}) {
        SCOPED_TRACE(c.mode);
        {
            // The inner block closes the stream, so the whole file is written before the battle
            // reads it. The row holds two neighbouring cells of code 1 and the hand deals code 1,
            // so the shot straight up makes a group of three.
            std::ofstream level(root / "res/Levels/level0003.json");
            level << R"({"level": 3, "levelData": [[0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0]], "handOrder": [1, 1, 1, 1], "mode": )"
                  << c.mode << "}";
        }
        Common::Global::BattleData::levelId = 3;
        Battle::Battle* battle = StartBattle();
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
        Battle::EffectPool* pool = battle->effectPool.Get();
        ASSERT_NE(pool, nullptr);
        // Matters most in the second round, where the shared instance must be the new scene's pool
        // and not the one from the battle before.
        EXPECT_EQ(Battle::EffectPool::Instance(), pool);
        ASSERT_NE(Battle::ScoresTextPool::Instance(), nullptr);

        const int64_t f = engine::Engine::FramesRun() + 2;
        const std::string text = "frame " + std::to_string(f) + " down 540 1300\n" + "frame " + std::to_string(f + 3) +
                                 " move 541 1290\n" + "frame " + std::to_string(f + 9) + " up 540 1280\n";
        engine::InputScript script = engine::InputScript::Parse(text, "pop");
        ASSERT_EQ(script.ErrorCount(), 0);
        const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
            script.Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
        });
        // Pooled effects that are idle still exist as objects, so activity in the hierarchy is
        // what tells a playing one. Other effect types are left out of the count.
        auto playing = [] {
            int n = 0;
            for (auto* d : engine::FindObjectsOfType<Battle::EffectData>()) {
                if (d->GetGameObject().IsActiveInHierarchy() && d->effectType == Battle::EffectType::Normal) ++n;
            }
            return n;
        };
        // Score texts are pooled as well, so the same activity test picks out those on show.
        auto shownTexts = [] {
            std::vector<Battle::ScoresText*> shown;
            for (auto* t : engine::FindObjectsOfType<Battle::ScoresText>()) {
                if (t->GetGameObject().IsActiveInHierarchy()) shown.push_back(t);
            }
            return shown;
        };
        ASSERT_TRUE(eng.StepUntil([&] { return playing() > 0; }, 900)) << "no pop effect played";
        eng.Step(2);
        // The pops' particles are out on the effect layer.
        int particles = 0;
        for (auto* ps : engine::FindObjectsOfType<engine::ParticleSystem>()) particles += ps->ParticleCount();
        EXPECT_GT(particles, 0);

        // The pop's points: each label on the canvas shows its text's points.
        std::vector<Battle::ScoresText*> popTexts;
        // The condition returns false on purpose: StepUntil then runs its full 6 frames and serves
        // as a probe after each step, and its result is ignored. A text may be active before its
        // label is drawn, so incomplete ones are skipped and looked at again in the next frame.
        eng.StepUntil(
            [&] {
                for (Battle::ScoresText* t : shownTexts()) {
                    auto* label = t->GetComponent<Battle::ScoresLabel>();
                    engine::GameObject* go = label ? label->Label() : nullptr;
                    auto* drawn = go ? go->GetComponent<engine::Text>() : nullptr;
                    if (!drawn || !go->IsActiveInHierarchy() || drawn->GetText().empty()) continue;
                    EXPECT_EQ(drawn->GetText(), t->shownText);
                    EXPECT_GT(std::stoi(t->shownText), 0);
                    // A text seen in several frames is kept once, for the check after the wait
                    // that it went back.
                    if (std::find(popTexts.begin(), popTexts.end(), t) == popTexts.end()) popTexts.push_back(t);
                }
                return false;
            },
            6);
        // Works both ways: mode 0 must have shown at least one text, and mode 3 none at all.
        EXPECT_EQ(!popTexts.empty(), c.points);

        // After the longest effect and a whole text show, the pop's effects and texts are back.
        const float wait = std::max(1.f, popTexts.empty() ? 0.f : popTexts[0]->TotalSeconds());
        eng.StepMs(static_cast<int>(wait * 1000.f) + 100);
        engine::Engine::RemoveHook(hook);
        EXPECT_EQ(playing(), 0);
        EXPECT_GE(pool->IdleCount(Battle::EffectType::Normal), 2u);
        for (Battle::ScoresText* t : popTexts) {
            EXPECT_FALSE(t->GetGameObject().IsActiveSelf());
            // A returned text may have no label left; if it still has one, the label must be
            // hidden along with it.
            if (engine::GameObject* go = t->GetComponent<Battle::ScoresLabel>()->Label()) {
                EXPECT_FALSE(go->IsActiveInHierarchy());
            }
        }
        engine::SceneManager::LoadScene("Battle");
        eng.Step();
    }
}

// A mascot level: the scene brings the mascot and its backdrop, a scripted shot opens the
// way, the mascot flies up to the ceiling row and the level is won.
TEST_F(BattleSceneTest, InputScriptPlaysTheMascotLevelToAWinWithTheFlight) {
    // Selects the mascot fixture that SetUp copied, before the scene is loaded.
    Common::Global::BattleData::levelId = 12;
    Battle::Battle* battle = StartBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(eng.StepUntil([&] { return battle->IsStarted(); }, 1200));
    Battle::Board* board = battle->board.Get();
    ASSERT_NE(board, nullptr);
    engine::GameObject* mars = board->mars.Get();
    ASSERT_NE(mars, nullptr);
    ASSERT_NE(board->topBg.Get(), nullptr);
    EXPECT_TRUE(mars->IsActiveInHierarchy());
    EXPECT_TRUE(board->topBg->IsActiveInHierarchy());
    // The picture hangs on the mascot's first child, so there must be one before GetChild(0) is
    // called.
    ASSERT_GT(mars->GetTransform().ChildCount(), 0);
    auto* picture = mars->GetTransform().GetChild(0).GetGameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    // Looks up the sprite by name in the shared atlas; the name is printed when no such entry is
    // found, which points to the missing art.
    const engine::Sprite* ship = engine::SpriteAtlas::Shared().Find(picture->SpriteName());
    ASSERT_NE(ship, nullptr) << picture->SpriteName();
    EXPECT_GT(ship->designSize.x, 0.f) << picture->SpriteName() << " is drawn art";
    // Measured before the shot, as the base line for the climb checked at the end.
    const float startY = mars->GetTransform().Position().y;

    int wins = 0;
    Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(Common::EventType::LevelWin,
                                                                     [&](const WinPanel::LevelWinResult&) { ++wins; });
    const int64_t f = engine::Engine::FramesRun() + 2;
    const std::string text = "frame " + std::to_string(f) + " down 540 1300\n" + "frame " + std::to_string(f + 3) +
                             " move 541 1290\n" + "frame " + std::to_string(f + 6) + " move 540 1280\n" + "frame " +
                             std::to_string(f + 9) + " up 540 1280\n";
    engine::InputScript script = engine::InputScript::Parse(text, "mascot");
    ASSERT_EQ(script.ErrorCount(), 0);
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&script] {
        script.Step(engine::Engine::FramesRun() + 1, engine::Time::UnscaledTime() * 1000.0);
    });
    // Remembers that the flying state was seen. The animation may have moved on by the time the
    // win arrives, so looking at the state afterwards could miss it.
    bool flew = false;
    float highest = startY;
    const bool won = eng.StepUntil(
        [&] {
            // Sampling happens inside the condition because that runs throughout the wait. The
            // mascot is fetched again each time and tested for null, in case it is gone before the
            // win, and the highest point is kept for the same reason.
            if (Battle::BoardTurn* turn = battle->Turn(); turn && turn->marsAnimState == "VezeVaz_Fly") flew = true;
            if (engine::GameObject* m = board->mars.Get()) highest = std::max(highest, m->GetTransform().Position().y);
            return wins > 0;
        },
        2400);
    engine::Engine::RemoveHook(hook);
    ASSERT_TRUE(won);
    EXPECT_TRUE(flew);
    EXPECT_EQ(board->startPos.x, 0);
    // One and a half bubble heights is more than a single row, so a small bob or a shift by one
    // row would not pass for the flight.
    EXPECT_GT(highest, startY + Battle::Board::bubbleHeight * 1.5f) << "the mascot climbed the rows it gained";
}

}  // namespace

/*
 * Drives the debug panel's cheats and checks what they leave behind; it is built only when
 * BUBBLE_DEV is set. The fixture resets the global save and battle state, builds a panel whose two
 * number inputs share one field, and registers a recorder as the cheat target service. A test sets
 * the field's text or the globals, calls the panel, then reads the recorded calls, the save and
 * the key-value store. The panel's fields have to be wired before the first frame is run.
 */
#if BUBBLE_DEV

#include "shell/debug_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/global.h"
#include "core/services.h"
#include "engine/base/kv_store.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/ui/rect_transform.h"
#include "tests/core/core_test_support.h"
#include "tests/support/test_world.h"

namespace {

using Common::DebugPanel;
using Common::Global;

class DebugPanelTest : public test_world::WorldTest {
protected:
    DebugPanelTest() {
        // The save and the battle data are static and outlive a test, so each fixture starts by
        // setting them back.
        Global::Config::save = Common::Save{};
        Global::BattleData::GameMode = Common::GameMode::Normal;
        Global::BattleData::levelId = 7;
        Global::BattleResult::starCount = 0;
        Global::BattleResult::levelId = 0;
        Global::BattleResult::isChallenge = false;
        // Members are built before this body runs, so the target is already registered while its
        // pointer is still null. It has to be set before the panel can call it.
        target.test = this;

        engine::GameObject& go = engine::GameObject::Create("DebugPanel");
        panel = &go.AddComponent<DebugPanel>();
        engine::GameObject& field = engine::GameObject::Create("Input", &go);
        field.AddComponent<engine::RectTransform>();
        input = &field.AddComponent<engine::InputField>();
        // Both number fields are the same object, so one SetText serves whichever cheat a test
        // calls.
        panel->inputLevelNum = input;
        panel->inputBubblesNum = input;
        container = &engine::GameObject::Create("Container", &go);
        panel->container = container;
        eng.Step();
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    DebugPanel* panel = nullptr;
    engine::InputField* input = nullptr;
    engine::GameObject* container = nullptr;
    // The answers the recorder gives when the panel asks about the battle; tests change them
    // between calls.
    bool inBattle = true;
    int mode = 0;
    std::vector<int> winPanels, specials;
    // Empty means the call never came, which a plain number could not tell from a call with 0.
    std::optional<int> shots, topBar;
    int mainLoads = 0;
    // Records what the panel asks of the battle.
    struct Target final : Common::ICheatTarget {
        DebugPanelTest* test = nullptr;
        bool InBattle() override { return test->inBattle; }
        int BattleLevelMode() override { return test->mode; }
        // Packs both values into one number: 3 stars and 50000 points become 3050000. This stays
        // readable while the points are below a million.
        void OpenWinPanel(int stars, int scores) override { test->winPanels.push_back(stars * 1000000 + scores); }
        void OpenSpecialVictory(int m) override { test->specials.push_back(m); }
        void SetCurrentBubbles(int n) override { test->shots = n; }
        void CoinProcessUpdate(int c) override { test->topBar = c; }
        // A load from the battle adds 1 and any other adds 100, so a total of 1 proves exactly one
        // load with the right flag.
        void LoadMain(bool fromBattle) override { test->mainLoads += fromBattle ? 1 : 100; }
    };
    Target target;
    // Declared after the target and so destroyed before it; the service does not outlive the
    // object it points to.
    Common::Services::Scope<Common::ICheatTarget> scope{target};
};

TEST_F(DebugPanelTest, ContainerStartsHiddenAndToggles) {
    EXPECT_FALSE(container->IsActiveSelf());
    panel->ToggleContainer();
    EXPECT_TRUE(container->IsActiveSelf());
}

TEST_F(DebugPanelTest, JumpToLevelFakesTheProgressAndOpensTheMenu) {
    // An old entry for level 90 that the jump has to remove, not merely add to.
    Global::Config::save.levelData.push_back({90, 3});
    input->SetText("25");
    panel->EnterLevel();
    const auto& data = Global::Config::save.levelData;
    // Jumping to 25 writes levels 1 to 24 with 2 stars each; level 25 itself stays unplayed.
    ASSERT_EQ(data.size(), 24u);
    for (size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].levelId, static_cast<int>(i) + 1);
        EXPECT_EQ(data[i].starCount, 2);
    }
    EXPECT_EQ(Global::Config::save.curLevelId, 25);
    EXPECT_EQ(mainLoads, 1);
    // Reads the file back, so the jump has to store the save and not only change it in memory.
    EXPECT_NE(dir.ReadSaveText().find("\"curLevelId\""), std::string::npos);
}

TEST_F(DebugPanelTest, BadLevelTextChangesNothing) {
    Global::Config::save.curLevelId = 9;
    // Covers empty text, letters, trailing letters, a fraction, a number too large for an int, and
    // one that fits an int but is still refused.
    for (const char* text : {"", "abc", "12x", "3.5", "99999999999", "200000"}) {
        input->SetText(text);
        panel->EnterLevel();
        EXPECT_EQ(Global::Config::save.curLevelId, 9) << text;
    }
    EXPECT_EQ(mainLoads, 0);
    input->SetText(" -3 ");
    panel->EnterLevel();
    EXPECT_EQ(Global::Config::save.curLevelId, -3) << "stored unchanged; readers clamp";
}

TEST_F(DebugPanelTest, ShotsOnlyPositiveAndInBattle) {
    const struct {
        const char* text;
        bool battle;
        std::optional<int> expected;
    } cases[] = {{"12", true, 12}, {"0", true, std::nullopt}, {"-2", true, std::nullopt},
                 {"x", true, std::nullopt}, {"12", false, std::nullopt}};
    for (const auto& c : cases) {
        // Cleared for each case, or the 12 of the first one would still be there when a later case
        // expects no call.
        shots.reset();
        inBattle = c.battle;
        input->SetText(c.text);
        panel->ChangeBubbles();
        EXPECT_EQ(shots, c.expected) << c.text;
    }
}

TEST_F(DebugPanelTest, WinByMode) {
    // Modes 0 to 2 open the win panel with 3 stars and store the level. Modes 3 and 4 open the
    // special victory and leave the result alone. Mode 5 opens the win panel but gives no stars
    // and stores nothing.
    const struct {
        int mode;
        bool winPanel;
        bool special;
        int stars;
    } cases[] = {{0, true, false, 3}, {1, true, false, 3}, {2, true, false, 3},
                 {3, false, true, 0}, {4, false, true, 0}, {5, true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        winPanels.clear();
        specials.clear();
        Global::BattleResult::starCount = 0;
        Global::BattleResult::levelId = 0;
        Global::Config::save = Common::Save{};
        Global::Config::save.curLevelId = 7;
        mode = c.mode;
        DebugPanel::Win();
        EXPECT_EQ(winPanels, c.winPanel ? std::vector<int>{3050000} : std::vector<int>{});
        EXPECT_EQ(specials, c.special ? std::vector<int>{c.mode} : std::vector<int>{});
        EXPECT_EQ(Global::BattleResult::starCount, c.stars);
        EXPECT_EQ(Global::BattleResult::levelId, c.special ? 0 : 7);
        const bool stored = !Global::Config::save.levelData.empty();
        EXPECT_EQ(stored, c.stars == 3);
    }
    inBattle = false;
    winPanels.clear();
    DebugPanel::Win();
    EXPECT_TRUE(winPanels.empty());
}

TEST_F(DebugPanelTest, KeyWWinsOncePerPress) {
    std::function<void()> inject;
    // The key is injected inside the frame's input phase, so that same frame sees it go down. The
    // callback is cleared after one run, so the three steps below hold one press instead of making
    // three.
    const int hook = engine::Engine::AddHook(engine::FramePhase::Input, [&] {
        if (inject) inject();
        inject = nullptr;
    });
    inject = [] { engine::Input::InjectKey(engine::Key::W, true); };
    eng.Step(3);  // held: one press
    EXPECT_EQ(winPanels, std::vector<int>{3050000});
    // The key has to come up before a second press can count; otherwise the check outside the
    // battle would pass merely because the key was still held.
    inject = [] { engine::Input::InjectKey(engine::Key::W, false); };
    eng.Step();
    inBattle = false;
    inject = [] { engine::Input::InjectKey(engine::Key::W, true); };
    eng.Step();
    EXPECT_EQ(winPanels.size(), 1u) << "outside a battle the key does nothing";
    // The hook refers to a local variable and has to go before that variable does.
    engine::Engine::RemoveHook(hook);
}

TEST_F(DebugPanelTest, FinishChallengeAppendsTheDayAndAddsCoins) {
    Global::BattleData::dateInfo = engine::DateTime(2025, 5, 7, 15, 0);
    // The list is stored under the year and month, and finishing on the 7th appends 7 to the
    // stored 3.
    engine::KeyValueStore::SetString("2025-05", "[3]");
    const int coins = Global::Config::save.coin;
    DebugPanel::FinishChallengeLevel();
    EXPECT_EQ(engine::KeyValueStore::GetString("2025-05"), "[3,7]");
    EXPECT_EQ(Global::Config::save.coin, coins + 150);
    EXPECT_TRUE(Global::BattleResult::isChallenge);
    EXPECT_EQ(topBar, 200);

    // A month with nothing stored starts a new list that holds just this day.
    Global::BattleData::dateInfo = engine::DateTime(2025, 11, 2);
    DebugPanel::FinishChallengeLevel();
    EXPECT_EQ(engine::KeyValueStore::GetString("2025-11"), "[2]");
}

TEST_F(DebugPanelTest, BrokenStoredDayListIsKept) {
    Global::BattleData::dateInfo = engine::DateTime(2025, 5, 7);
    // Text that cannot be read as a list is left as it is, not replaced by a new list.
    engine::KeyValueStore::SetString("2025-05", "{oops");
    DebugPanel::FinishChallengeLevel();
    EXPECT_EQ(engine::KeyValueStore::GetString("2025-05"), "{oops");
}

TEST_F(DebugPanelTest, ClearRemovesOnlyTheEventKeys) {
    const char* events[] = {"PenguinComeHomeEndTime", "PenguinComeHomeProcess", "PenguinComeHomePenguins",
                            "PenguinComeHomeFailEndTime", "WowChallengeFailEndTime", "WowChallengeEndTime",
                            "WowChallengProcess", "CollectBubblesNum", "CollectBubblesLevel",
                            "CollectBubblesEndTime", "CollectBubblesRewards"};
    for (const char* k : events) engine::KeyValueStore::SetInt(k, 1);
    engine::KeyValueStore::SetInt("isHaveBgm", 1);
    // Differs by a single letter from an event key in the list above and has to survive, which
    // shows that keys are removed by exact name.
    engine::KeyValueStore::SetInt("WowChallengeProcess", 1);
    DebugPanel::Clear();
    for (const char* k : events) EXPECT_FALSE(engine::KeyValueStore::HasKey(k)) << k;
    EXPECT_TRUE(engine::KeyValueStore::HasKey("isHaveBgm"));
    EXPECT_TRUE(engine::KeyValueStore::HasKey("WowChallengeProcess"));
}

}  // namespace

#endif

// The consent gate of the start scene in front of the forced-entry loading screen, on a
// headless engine: nothing loads before consent, the slider runs from where it stands to
// its maximum, and the next scene comes no earlier than the forced-entry time.

#include <gtest/gtest.h>

#include "battle/battle_scene.h"
#include "core/global.h"
#include "engine/base/kv_store.h"
#include "engine/base/time.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "platform/analytics.h"
#include "shell/login/loading_progress.h"
#include "shell/shell.h"
#include "tests/core/core_test_support.h"
#include "tests/support/test_world.h"

namespace {

// Drives the start scene from the consent question to the main scene by stepping the headless
// engine. Each gate test stores a consent value first and then calls OpenGate, because the gate
// reads the stored value as it starts. After that the tests compare the gate's privacy page, the
// loading screen's slider and the logged events as time passes. The last test needs no gate and
// only asks which start component a look selects.
class LoginGateTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        Shell::InstallShell();
        Battle::RegisterBattleScene();
        platform::Analytics::Clear();
        // A returning player.
        engine::KeyValueStore::SetInt("init", 1);
    }
    // The gate built in an empty scene.
    void OpenGate() {
        // Emptied first, so the lookups below can find only the objects of this gate.
        engine::World::Clear();
        Shell::BuildConsentGate();
        eng.Step();
        gate = engine::FindObjectOfType<Shell::Login>();
        // The argument includes inactive objects; before consent the loading screen is inactive
        // and a plain lookup would miss it.
        screen = engine::FindObjectOfType<Shell::GameInit>(true);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(screen, nullptr);
    }
    bool InMain() const { return engine::SceneManager::ActiveSceneName() == "Main"; }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    Shell::Login* gate = nullptr;
    Shell::GameInit* screen = nullptr;
};

TEST_F(LoginGateTest, NothingLoadsBeforeConsentThenTheSliderRunsFromWhereItStands) {
    engine::KeyValueStore::SetInt("Consent", 0);
    OpenGate();
    EXPECT_TRUE(gate->privacy->IsActiveSelf());
    EXPECT_FALSE(screen->GetGameObject().IsActiveSelf());
    eng.StepMs(3000);
    EXPECT_TRUE(platform::Analytics::EventsNamed("Login").empty()) << "the loading screen waits for consent";
    ASSERT_TRUE(screen->slider.Live());
    // A mark halfway along, set without running the slider's callbacks; a run that restarted from
    // 0 would fall below it.
    screen->slider->SetValueWithoutNotify(0.5f);

    gate->accept->Click();
    EXPECT_EQ(engine::KeyValueStore::GetInt("Consent", 0), 1);
    EXPECT_FALSE(gate->privacy->IsActiveSelf());
    EXPECT_TRUE(screen->GetGameObject().IsActiveSelf());
    EXPECT_EQ(platform::Analytics::EventsNamed("Login").size(), 1u);
    eng.StepMs(20);
    EXPECT_GT(screen->slider->Value(), 0.5f) << "from where it stood, not from 0";
    // The upper bound shows that the slider moves on gradually: 20 ms may add less than 0.01.
    EXPECT_LT(screen->slider->Value(), 0.51f);
    eng.StepMs(5000);
    // Five seconds on, more than half of the remaining 0.5 is covered, but the bar is not yet
    // full.
    EXPECT_GT(screen->slider->Value(), 0.75f);
    EXPECT_LT(screen->slider->Value(), 1.f);
    EXPECT_EQ(screen->sliderText->GetText(), Shell::PercentText(screen->slider->Value()));
    EXPECT_FALSE(InMain()) << "never before the forced-entry time";
    // Waits at most 360 frames, so a scene that never comes fails the test instead of hanging it.
    ASSERT_TRUE(eng.StepUntil([&] { return InMain(); }, 60 * 6));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "the gate never freezes time";
    // Still one event: entering the main scene does not log a second login.
    EXPECT_EQ(platform::Analytics::EventsNamed("Login").size(), 1u);
}

TEST_F(LoginGateTest, AStoredConsentBringsTheScreenUpAtOnce) {
    engine::KeyValueStore::SetInt("Consent", 1);
    OpenGate();
    EXPECT_FALSE(gate->privacy->IsActiveSelf());
    EXPECT_TRUE(screen->GetGameObject().IsActiveSelf());
    // Nine seconds are not enough and 120 more frames must be, which brackets the forced-entry
    // time from both sides.
    eng.StepMs(9000);
    EXPECT_FALSE(InMain());
    EXPECT_LT(screen->slider->Value(), 1.f);
    EXPECT_EQ(screen->sliderText->GetText(), Shell::PercentText(screen->slider->Value()));
    ASSERT_TRUE(eng.StepUntil([&] { return InMain(); }, 60 * 2));
}

TEST_F(LoginGateTest, TheLoadingScreensLookChoosesTheStartComponent) {
    struct Case {
        bool hasValue;
        double value;
        Shell::StartScreen screen;
    };
    // A stored 0 selects the same component as no value at all; only the 1 brings the consent
    // gate.
    const Case cases[] = {
        {false, 0, Shell::StartScreen::LoadingProgress},
        {true, 0, Shell::StartScreen::LoadingProgress},
        {true, 1, Shell::StartScreen::ConsentGate},
    };
    for (const Case& c : cases) {
        engine::GameObject& look = engine::GameObject::Create("LoadingScreen");
        if (c.hasValue) look.AddComponent<engine::ui::LookValues>().numbers["consentGate"] = c.value;
        EXPECT_EQ(Shell::StartScreenOf(look), c.screen);
    }
}

}  // namespace

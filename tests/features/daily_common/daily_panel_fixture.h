#pragma once
// A headless scene with a canvas as the panel root, the daily panels' looks registered, a fresh
// key-value store and save, a set wall clock and scripted ads and toasts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/global.h"
#include "core/save.h"
#include "engine/base/application.h"
#include "engine/base/date_time.h"
#include "engine/base/kv_store.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "tests/core/fake_services.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace daily_test {

class DailyPanelFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The process id keeps two runs of the same test (other build folders) apart.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("daily_panel_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetDataPath(dir_);
        engine::WallClock::SetOverride(engine::DateTime(2024, 3, 12, 18, 0, 0));
        engine::ui::RegisterLooks();
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::Register("Battle", 2, [] {});
        engine::SceneManager::LoadSceneNow("Main");
        canvas = &engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        Common::PanelManager::Instance().Init(*canvas);
    }
    // The world resets what the game touched before the data folder goes.
    void TearDown() override {
        test_world::TestWorld::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Steps frames while moving the wall clock on with them.
    void StepSeconds(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine::WallClock::Advance(engine::TimeSpan::FromMilliseconds(1000.0 / 60.0));
            eng.Step();
        }
    }

    engine::test::HeadlessEngine eng;
    engine::GameObject* canvas = nullptr;
    testing_support::Scoped<Common::IAdService, testing_support::FakeAdService> ads;
    testing_support::Scoped<Common::IToastService, testing_support::FakeToasts> toasts;

private:
    std::filesystem::path dir_;
};

}  // namespace daily_test

#pragma once
// A clean headless world for the ad providers: a stepped frame clock, the simulated SDK and
// the desktop Java classes fresh, the settings asset as the test sets it, and a log capture.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "ads/firebase_track.h"
#include "ads/threaded_callback.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "platform/ad_screen.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "platform/mediation_sdk.h"
#include "services/oppo_game_analytics_manager.h"
#include "tests/support/test_world.h"

namespace ads_test {

class LogCapture final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view message) override {
        std::lock_guard guard(lock_);
        lines_.emplace_back(message);
    }
    bool Has(std::string_view fragment) const {
        std::lock_guard guard(lock_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    bool HasLine(std::string_view line) const {
        std::lock_guard guard(lock_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    void Clear() {
        std::lock_guard guard(lock_);
        lines_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

class AdsFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::SceneManager::Register("Main", 1, [] {});
        engine::SceneManager::Register("Battle", 2, [] {});
        engine::SceneManager::LoadSceneNow("Main");
        Rizor::RizorAdsBase::SetSetting(setting);
        platform::RegisterDesktopJavaClasses();
        log = std::make_shared<LogCapture>();
        engine::Log::AddSink(log);
    }
    void TearDown() override { engine::Log::RemoveSink(log); }
    // Starts a case of a table over: a clean world, the frame loop at its fixed step again.
    void Clean() {
        engine::Log::RemoveSink(log);
        test_world::TestWorld::Reset();
        engine::Engine::Init();
        engine::Engine::UseFixedStep(eng.FrameSeconds());
    }

    template <class T>
    T& AddProvider(const char* name = "AdsManager") {
        return engine::GameObject::Create(name).AddComponent<T>();
    }
    void Seconds(double s) { eng.StepMs(s * 1000.0); }
    template <class Fn>
    bool Until(Fn fn, double maxSeconds = 20.0) {
        return eng.StepUntil(fn, static_cast<int>(maxSeconds * 60));
    }
    // Lets the SDK's and the Java thread's work land, then runs a few frames.
    void Settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            platform::MediationSdk::WaitWorkerIdle();
            platform::JavaBridge::WaitJavaThreadIdle();
            eng.Step();
        }
    }
    static size_t Count(std::string_view event, std::string_view format) {
        size_t n = 0;
        for (const auto& e : platform::Analytics::EventsNamed(event))
            if (e.Text("ad_format") == format) ++n;
        return n;
    }

    Rizor::AdsInfoSetting setting;
    engine::test::HeadlessEngine eng;
    std::shared_ptr<LogCapture> log;
};

}  // namespace ads_test

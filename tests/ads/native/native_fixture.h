/*
 * Gives each test its own server, folder and engine, and stands in for the game loop. Run,
 * RunUntil and Frames all go through Frame, which takes in finished HTTP requests and then ticks
 * the engine, so tasks advance only while a test calls one of them. SetUp starts the server before
 * its address is put into the core's settings, and TearDown stops the engine before the server.
 */
#pragma once
// A loopback exchange, a temporary data folder and a frame loop for the native-ads tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "ads/native/native_log.h"
#include "ads/native/oppo_native_ads_core.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/loop/engine.h"
#include "engine/task/task.h"
#include "engine/task/task_scheduler.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "platform/http_client.h"
#include "platform/java_bridge.h"
#include "tools/bid_exchange/bid_exchange.h"
#include "tests/support/test_world.h"

namespace OppoAds::testing {

class NativeFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        // The test name and process id keep tests that run side by side out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("native_ads_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Application::SetDataPath(dir_);
        engine::Engine::Init();
        // With a fixed step, game time depends only on the number of frames: 10 frames are one
        // second, however fast the machine is.
        engine::Engine::UseFixedStep(0.1);
        ASSERT_TRUE(server_.Start());
        platform::RegisterDesktopJavaClasses();
        auto& core = OppoNativeAdsCore::Instance();
        core.settings.UseExchange(server_.BaseUrl());
        // This limit is in real time, unlike the frame step.
        core.settings.requestTimeoutMs = 2000;
    }
    // The frame loop's tasks go before the exchange; the world resets the rest.
    void TearDown() override {
        engine::Engine::Shutdown();
        server_.Stop();
        // Completions of requests still under way go nowhere.
        platform::HttpClient::Instance().WaitAndDrain(std::chrono::milliseconds(1));
        engine::Application::ResetDataPath();
        std::filesystem::remove_all(dir_);
    }

    // Runs frames (0.1 s of game time each) until the task ends.
    template <class T>
    T Run(engine::Task<T> task, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !task.IsDone(); ++i) Frame();
        EXPECT_TRUE(task.IsDone()) << "the task did not end";
        // A Task<> has no result to return, so this branch is left out for void.
        if constexpr (!std::is_void_v<T>) return task.Result();
    }
    void Frame() {
        // Completions are taken in before the tick, so a task waiting for an answer can go on in
        // the same frame. The short real-time wait also gives the network time to work between
        // frames.
        platform::HttpClient::Instance().WaitAndDrain(std::chrono::milliseconds(2));
        engine::Engine::Tick();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the condition holds (or a real-time limit).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        // Checks once more, because the last frame may have made the condition true.
        return done();
    }
    void InitCore() {
        auto ready = Run(OppoNativeAdsCore::Instance().Init());
        ASSERT_TRUE(ready);
    }

    // Also places the ad's picture on the server, so the bid can be loaded as it is. For n = 0
    // that is ad0.png of 40 x 20, the page /landing/0, the impressions /imp/0a and /imp/0b, and
    // the click /click/0. The size grows with n, which tells the pictures of different ads apart.
    bid_exchange::Bid MakeBid(int n, double price) {
        bid_exchange::Bid bid;
        bid.price = price;
        bid.title = "Ad " + std::to_string(n);
        server_.SetImage("ad" + std::to_string(n) + ".png", bid_exchange::MakePng(40 + n, 20 + n));
        bid.imageUrl = server_.ImageUrl("ad" + std::to_string(n) + ".png");
        bid.linkUrl = server_.BaseUrl() + "/landing/" + std::to_string(n);
        bid.impTrackers = {server_.TrackerUrl("imp", std::to_string(n) + "a"), server_.TrackerUrl("imp", std::to_string(n) + "b")};
        bid.clickTrackers = {server_.TrackerUrl("click", std::to_string(n))};
        return bid;
    }

    std::filesystem::path dir_;
    bid_exchange::Server server_;
};

}  // namespace OppoAds::testing

#pragma once
// A loopback cloud service on a free port, a headless engine that hands the HTTP answers
// over, a private data folder per "device" and a copy of every log line.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/global.h"
#include "core/save.h"
#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/task/task_scheduler.h"
#include "engine/ui/ui_look.h"
#include "services/auth_manager.h"
#include "services/cloud_client.h"
#include "services/realtime_database.h"
#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/sqlite_record_store.h"
#include "tests/support/test_world.h"

namespace cloud_test {

class CaptureSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view message) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(message);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class CloudFixture : public test_world::WorldTest {
public:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("bubble-cloud-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        sink_ = std::make_shared<CaptureSink>();
        engine::Log::AddSink(sink_);
        store_ = std::make_unique<cloud_service::SqliteRecordStore>((root_ / "service.sqlite").string());
        cloud_service::ServerOptions options;
        options.slowMilliseconds = 1500;
        options.threads = 8;
        options.passwordIterations = 1000;  // the cost of a real hash buys nothing here
        server_ = std::make_unique<cloud_service::CloudServer>(*store_, options);
        server_->Start();
        CloudClient::SetBaseUrl(server_->BaseUrl());
        CloudClient::SetTimeout(std::chrono::milliseconds(700));
        engine_ = std::make_unique<engine::test::HeadlessEngine>();
        // The two dialogs are built from their looks, as the game registers them at start.
        engine::ui::RegisterLook("UI/CloudSavePanel");
        engine::ui::RegisterLook("UI/ChooseAccountPanel");
        UseDevice("A");
    }

    // The world goes first (the sign-in and its tasks with it), then the service and the folders.
    void TearDown() override {
        test_world::TestWorld::Reset();
        engine_.reset();
        server_.reset();
        store_.reset();
        engine::Log::RemoveSink(sink_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A device is a data folder of its own; switching is a fresh start of the game there.
    void UseDevice(const std::string& name) {
        AuthManager::ResetForTests();
        std::filesystem::path dir = root_ / ("device-" + name);
        std::filesystem::create_directories(dir);
        engine::Application::SetDataPath(dir);
        engine::KeyValueStore::Open(dir / "settings.json");
        Common::Global::Config::save = Common::Save::LoadSaveData();
    }
    std::filesystem::path DeviceDir(const std::string& name) const { return root_ / ("device-" + name); }

    // Steps frames (with real time passing for the network) until the condition holds.
    template <class Fn>
    bool Pump(Fn condition, int milliseconds = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            engine_->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    void PumpFor(int milliseconds) {
        Pump([] { return false; }, milliseconds);
    }
    static bool Settled() {
        auto s = AuthManager::CurrentState();
        return s == AuthManager::State::SignedIn || s == AuthManager::State::SignedOut;
    }

    static constexpr const char* kPassword = "correct-horse-7";

    // Signs in as the account, adding it with this password when it is new.
    bool SignIn(const std::string& account, const std::string& password = kPassword) {
        AuthGoogle::SetAccountChooser(FixedAccountChooser::Account(account, password));
        AuthManager::OnInit();
        AuthManager::GoogleLogin();
        Pump(Settled);
        return AuthManager::CurrentState() == AuthManager::State::SignedIn;
    }

    bool LogContains(std::string_view text) const {
        for (const auto& line : sink_->Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path root_;
    std::shared_ptr<CaptureSink> sink_;
    std::unique_ptr<cloud_service::SqliteRecordStore> store_;
    std::unique_ptr<cloud_service::CloudServer> server_;
    std::unique_ptr<engine::test::HeadlessEngine> engine_;
};

}  // namespace cloud_test

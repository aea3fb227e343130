// Upload and download of a long-time player's save (1,000 won levels) against the cloud
// service on the loopback address, through the game's requests and record check.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/save.h"
#include "platform/http_client.h"
#include "services/cloud_client.h"
#include "services/cloud_save_panel.h"
#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/sqlite_record_store.h"

namespace {

// Runs a local cloud service with one signed-in account and times a large save going up to it and
// coming back. The service is created on first use and shared by both benchmarks, so starting it
// and signing in stay out of the figures. Each benchmark times its iterations by hand, giving the
// library seconds and keeping milliseconds for the median and 95th percentile.
Common::Save VeteranSave() {
    Common::Save save;
    save.coin = 123456;
    save.curLevelId = 1001;
    // Stars cycle through 2, 3, 1: level 1 gives 1 + 1 = 2, level 2 gives 3 and level 3 gives 1.
    for (int level = 1; level <= 1000; ++level) save.levelData.push_back({level, 1 + level % 3});
    for (int flower = 1; flower <= 12; ++flower) save.gardenGuideList.push_back({flower, flower * 4});
    return save;
}

struct Service {
    std::filesystem::path dir;
    std::unique_ptr<cloud_service::SqliteRecordStore> store;
    std::unique_ptr<cloud_service::CloudServer> server;
    std::string session;

    Service() {
        dir = std::filesystem::temp_directory_path() / ("bubble-cloud-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<cloud_service::SqliteRecordStore>((dir / "cloud.sqlite").string());
        server = std::make_unique<cloud_service::CloudServer>(*store);
        server->Start();
        CloudClient::SetBaseUrl(server->BaseUrl());
        // Signing in is a chain: the account is added, its name and password yield an id token,
        // and that token yields the session used by later requests. If a step gives nothing, the
        // session ends up empty.
        platform::HttpClient::Perform(CloudClient::AddAccountRequest("bench", "bench-password"));
        auto id = CloudClient::ReadIdToken(platform::HttpClient::Perform(CloudClient::IdentityRequest("bench", "bench-password")));
        auto s = CloudClient::ReadSession(platform::HttpClient::Perform(CloudClient::SessionRequest(id.value_or(""))));
        session = s ? s->token : "";
    }
    ~Service() {
        // The server works on a reference to the store, so it goes first; the store goes next,
        // before the directory with its database file is deleted.
        server.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

Service& TheService() {
    static Service service;
    return service;
}

void Median(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // The index stays below the size for any non-empty list: 20 samples give 19, the largest, and
    // a single sample gives 0. With an even count the median above is the upper of the two middle
    // values.
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}

void BM_UploadVeteranSave(benchmark::State& state) {
    Service& service = TheService();
    Common::Save save = VeteranSave();
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Turning the save into text happens inside the timed span, so the figure covers it as
        // well as the request.
        auto response = platform::HttpClient::Perform(CloudClient::WriteRequest(service.session, "userData", save.ToText()));
        if (!CloudClient::ReadWriteOk(response)) state.SkipWithError("upload failed");
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000.0);
    }
    state.counters["bytes"] = static_cast<double>(save.ToText().size());
    Median(state, ms);
}
BENCHMARK(BM_UploadVeteranSave)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DownloadVeteranSave(benchmark::State& state) {
    Service& service = TheService();
    // Stores the save itself, so the download does not rely on the upload benchmark having run
    // first.
    platform::HttpClient::Perform(CloudClient::WriteRequest(service.session, "userData", VeteranSave().ToText()));
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto response = platform::HttpClient::Perform(CloudClient::ReadRequest(service.session, "userData"));
        std::string json;
        if (CloudClient::ReadRecord(response, json) != CloudClient::ReadOutcome::Found) state.SkipWithError("no record");
        // Parsing and checking the record count towards the time, and the level count shows that
        // the whole save came back.
        auto save = CloudSavePanel::ReadWholeSave(json);
        if (!save || save->levelData.size() != 1000) state.SkipWithError("not the save");
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000.0);
    }
    Median(state, ms);
}
BENCHMARK(BM_DownloadVeteranSave)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

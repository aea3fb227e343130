// cloud_load: the cloud service under many clients at once, on the loopback address.
//
//   cloud_load [--clients N (50)] [--seconds S (30)] [--db postgresql://...] [--help]
//
// The service runs in this process over a fresh SQLite file, or over the PostgreSQL database
// given (its tables are made when missing; the accounts are named after this run). Each
// client adds an account of its own with a password and, until the time is up, writes its record
// (its own mark and a sequence number), reads it back and checks that it got its own latest
// write. At the end every record is read once more. Any failed request, lost write or record
// of another user makes the exit status 1.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "platform/http_client.h"
#include "services/cloud_client.h"
#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/postgres_record_store.h"
#include "tools/cloud_service/sqlite_record_store.h"
#include "tools/tool_args.h"

namespace {

struct Client {
    std::string account, session;
    int64_t lastWritten = -1;
    int64_t requests = 0, failures = 0, crossed = 0, lost = 0;
    std::vector<double> ms;
};

std::string Record(const std::string& account, int64_t seq) {
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 1; i <= 50; ++i) levels.push_back({{"levelId", i}, {"starCount", 3}});
    return nlohmann::json{{"owner", account}, {"seq", seq}, {"levelData", levels}}.dump();
}

// 0 ok, 1 failed request, 2 another user's record, 3 an older write.
int Check(const platform::HttpResponse& response, const Client& c) {
    std::string json;
    if (CloudClient::ReadRecord(response, json) != CloudClient::ReadOutcome::Found) return 1;
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (!value.is_object()) return 1;
    if (value.value("owner", "") != c.account) return 2;
    if (value.value("seq", int64_t{-2}) != c.lastWritten) return 3;
    return 0;
}

const char* kUsage =
    "usage: cloud_load [--clients N] [--seconds S] [--db postgresql://...]\n"
    "  --clients N  clients at once, each with an account of its own (default 50, at most 1000)\n"
    "  --seconds S  how long the load runs (default 30, at most 600)\n"
    "  --db URL     run the service over this PostgreSQL database (default: a fresh SQLite file)\n"
    "  --help       show this text\n";

int Refuse(const char* what, const std::string& arg) { return tools::RefuseArg("cloud_load", kUsage, what, arg); }

}  // namespace

int main(int argc, char** argv) {
    int clients = 50;
    int seconds = 30;
    std::string db;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--clients" && arg != "--seconds" && arg != "--db") return Refuse("unknown option", arg);
        if (i + 1 >= argc) return Refuse("a value is needed after", arg);
        const std::string value = argv[++i];
        if (arg == "--db") {
            if (!cloud_service::PostgresRecordStore::IsAddress(value)) return Refuse("not a postgresql:// address:", value);
            db = value;
            continue;
        }
        std::optional<int> number = arg == "--clients" ? tools::ParseIntArg(value, 1, 1000) : tools::ParseIntArg(value, 1, 600);
        if (!number) return Refuse("bad value for", arg);
        (arg == "--clients" ? clients : seconds) = *number;
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    auto dir = std::filesystem::temp_directory_path() / ("bubble-cloud-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        std::unique_ptr<cloud_service::RecordStore> store;
        try {
            if (db.empty()) store = std::make_unique<cloud_service::SqliteRecordStore>((dir / "cloud.sqlite").string());
            else store = std::make_unique<cloud_service::PostgresRecordStore>(db, 16);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cloud_load: %s\n", e.what());
            return 1;
        }
        cloud_service::ServerOptions options;
        options.threads = clients + 14;
        options.connectionsPerAddress = clients + 16;  // every client comes from 127.0.0.1
        cloud_service::CloudServer server(*store, options);
        server.Start();
        CloudClient::SetBaseUrl(server.BaseUrl());

        // Sign-ins at once, each with a password hash of the real cost; a run of its own names,
        // so a database used before is fine.
        const std::string run = std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr));
        std::vector<Client> all(static_cast<size_t>(clients));
        std::atomic<int> signInFailures{0};
        {
            std::vector<std::thread> signIns;
            for (int i = 0; i < clients; ++i) {
                signIns.emplace_back([&all, &signInFailures, &run, i] {
                    Client& c = all[static_cast<size_t>(i)];
                    c.account = "load-" + run + "-" + std::to_string(i);
                    const std::string password = "load-password-" + std::to_string(i);
                    platform::HttpClient::Perform(CloudClient::AddAccountRequest(c.account, password));
                    auto id = CloudClient::ReadIdToken(
                        platform::HttpClient::Perform(CloudClient::IdentityRequest(c.account, password)));
                    auto s = CloudClient::ReadSession(
                        platform::HttpClient::Perform(CloudClient::SessionRequest(id.value_or(""))));
                    if (s) c.session = s->token;
                    else ++signInFailures;
                });
            }
            for (auto& t : signIns) t.join();
        }
        if (signInFailures > 0) {
            std::fprintf(stderr, "cloud_load: %d sign-ins failed\n", signInFailures.load());
            return 1;
        }

        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (Client& c : all) {
            threads.emplace_back([&c, end] {
                for (int64_t seq = 0; std::chrono::steady_clock::now() < end; ++seq) {
                    auto t0 = std::chrono::steady_clock::now();
                    auto write = platform::HttpClient::Perform(CloudClient::WriteRequest(c.session, "userData", Record(c.account, seq)));
                    auto t1 = std::chrono::steady_clock::now();
                    ++c.requests;
                    c.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                    if (!CloudClient::ReadWriteOk(write)) {
                        ++c.failures;
                        continue;
                    }
                    c.lastWritten = seq;
                    auto read = platform::HttpClient::Perform(CloudClient::ReadRequest(c.session, "userData"));
                    c.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
                    ++c.requests;
                    switch (Check(read, c)) {
                        case 1: ++c.failures; break;
                        case 2: ++c.crossed; break;
                        case 3: ++c.lost; break;
                        default: break;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();

        int64_t requests = 0, failures = 0, crossed = 0, lost = 0;
        std::vector<double> ms;
        for (Client& c : all) {
            // The last word: each user's record is that user's last write.
            switch (Check(platform::HttpClient::Perform(CloudClient::ReadRequest(c.session, "userData")), c)) {
                case 1: ++c.failures; break;
                case 2: ++c.crossed; break;
                case 3: ++c.lost; break;
                default: break;
            }
            requests += c.requests;
            failures += c.failures;
            crossed += c.crossed;
            lost += c.lost;
            ms.insert(ms.end(), c.ms.begin(), c.ms.end());
        }
        std::sort(ms.begin(), ms.end());
        auto at = [&ms](double q) { return ms.empty() ? 0.0 : ms[static_cast<size_t>(q * (ms.size() - 1))]; };
        std::printf("%s, clients %d, %d s: %lld requests (%.0f/s), failed %lld, crossed %lld, lost %lld; "
                    "latency median %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    db.empty() ? "sqlite" : "postgresql", clients, seconds, static_cast<long long>(requests), requests / static_cast<double>(seconds),
                    static_cast<long long>(failures), static_cast<long long>(crossed), static_cast<long long>(lost),
                    at(0.5), at(0.95), at(0.99), at(1.0));
        status = (failures || crossed || lost) ? 1 : 0;
    }
    std::filesystem::remove_all(dir);
    return status;
}

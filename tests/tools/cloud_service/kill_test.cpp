// The service killed under load, on each store: every write it acknowledged is there after
// the restart, and each user's record is still that user's.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pg_server.h"
#include "platform/http_client.h"

namespace cloud_service {
namespace {

using nlohmann::json;

// The service program in a process of its own.
class ServiceProcess {
public:
    // Ends the child even when a failed ASSERT leaves the test early.
    ~ServiceProcess() { Kill(); }
    // Starts it and waits for the address it listens on; false when it does not come.
    bool Start(const std::string& db) {
        int out[2];
        if (::pipe(out) != 0) return false;
        const std::vector<std::string> args = {CLOUD_SERVICE_BINARY, "--db", db, "--threads", "24", "--password-cost",
                                               "1000", "--per-address", "64"};
        // The pointers lead into the strings of args, which must therefore live until the exec.
        // The list is built before the fork, so the child has only system calls left to make.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid_ < 0) {
            ::close(out[0]);
            return false;
        }
        // Reads up to the first newline. The parent has closed its own writing end, so a child
        // that dies before printing ends the loop with end-of-file instead of blocking it; the
        // prefix check then returns false. pid_ stays set in that case, and Kill still collects
        // the child.
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) != 0) return false;
        // Taken anew at each start, so callers must ask Url() again after a restart.
        url_ = line.substr(prefix.size());
        return true;
    }
    // SIGKILL cannot be caught, so the service gets no chance to flush or close anything. Waiting
    // for it makes sure the process is gone before the next one opens the same database.
    void Kill() {
        // Also keeps -1 away from kill(), where it would mean every process the caller may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& Url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

struct Writer {
    std::string account, session;
    // -1 while no write has been answered.
    int64_t acknowledged = -1;  // the last write answered as kept
    int64_t next = 0;
};

platform::HttpResponse Post(const std::string& url, const json& body, const std::string& session = {}) {
    auto request = platform::HttpRequest::Post(url, body.dump(), "application/json");
    request.totalTimeout = std::chrono::milliseconds(5000);
    if (!session.empty()) request.headers.emplace_back("Authorization", "Bearer " + session);
    return platform::HttpClient::Perform(request);
}

// The parameter picks the store: true for PostgreSQL, false for SQLite.
class KillTest : public ::testing::TestWithParam<bool> {};

// Eight writers each post a rising number to their own record until the service is killed. After
// the restart, the number kept is compared with the last one that was answered. This is done four
// times on the same database, with the sessions from the start.
TEST_P(KillTest, NoAcknowledgedWriteIsLostOverKillsUnderLoad) {
    const bool postgres = GetParam();
    const auto dir = std::filesystem::temp_directory_path() / ("bubble-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string db = (dir / "cloud.sqlite").string();
    if (postgres) {
        auto& pg = cloud_test::PgServer::Shared();
        if (!pg.Available()) GTEST_SKIP() << "PostgreSQL store not tested: " << pg.Why();
        std::string name = pg.NewDatabase();
        ASSERT_FALSE(name.empty()) << pg.Why();
        db = pg.Url(name);
    }
    ServiceProcess service;
    ASSERT_TRUE(service.Start(db));
    // The vector never grows after this, so the references the threads hold stay valid.
    std::vector<Writer> writers(8);
    for (size_t i = 0; i < writers.size(); ++i) {
        Writer& w = writers[i];
        w.account = "writer-" + std::to_string(i);
        const json credentials{{"account", w.account}, {"password", "writer-secret"}};
        ASSERT_TRUE(Post(service.Url() + "/v1/account", credentials).Ok());
        auto id = Post(service.Url() + "/v1/identity", credentials);
        auto session = Post(service.Url() + "/v1/session", {{"idToken", json::parse(id.body).value("idToken", "")}});
        w.session = json::parse(session.body, nullptr, false).value("session", "");
        ASSERT_FALSE(w.session.empty());
    }
    int64_t acknowledged = 0;
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        const std::string url = service.Url();
        // Each thread has one Writer to itself, and the main thread looks at them only after the
        // join, so they need no lock. The address is copied into the thread.
        for (Writer& w : writers)
            threads.emplace_back([&w, &stop, url] {
                while (!stop) {
                    auto r = Post(url + "/v1/records/userData", {{"owner", w.account}, {"seq", w.next}}, w.session);
                    if (!r.Ok()) return;  // the service is gone
                    // Advances only after an answer: a failed write leaves next at the number
                    // whose fate is unknown.
                    w.acknowledged = w.next++;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The kill comes before the stop flag so that it lands on writes under way; the other way
        // round, the writers could finish their requests first.
        service.Kill();
        stop = true;
        for (auto& t : threads) t.join();
        ASSERT_TRUE(service.Start(db));
        for (Writer& w : writers) {
            auto request = platform::HttpRequest::Get(service.Url() + "/v1/records/userData");
            request.headers.emplace_back("Authorization", "Bearer " + w.session);
            auto read = platform::HttpClient::Perform(request);
            ASSERT_EQ(read.status, 200) << w.account << ": the session or the record is gone";
            json record = json::parse(read.body, nullptr, false);
            EXPECT_EQ(record.value("owner", ""), w.account) << "another user's record";
            const int64_t seq = record.value("seq", int64_t{-1});
            // The write under way at the kill may have been kept without its answer.
            EXPECT_TRUE(seq == w.acknowledged || seq == w.acknowledged + 1)
                << w.account << ": kept " << seq << ", acknowledged " << w.acknowledged;
            // If 41 was acknowledged and 42 was kept without an answer, next is still 42 and moves
            // to 43, so a number already stored is not sent again. If 41 was kept, next stays 42.
            w.next = std::max(w.next, seq + 1);
            // Adds one for each writer with an answered write, at most 8 per kill.
            acknowledged += w.acknowledged >= 0;
        }
    }
    EXPECT_GT(acknowledged, 0) << "no write went through at all";
    service.Kill();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("PostgreSQL") : std::string("SQLite");
});

}  // namespace
}  // namespace cloud_service

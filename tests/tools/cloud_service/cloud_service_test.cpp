/*
 * Drives a running server over HTTP, on a SQLite file made fresh for each test, so the checks see
 * the status and body a client gets. The way in has three steps: IdToken adds the account and
 * trades its password for an identity token, SignIn trades that token for a session and a user id,
 * and Post and Get carry the session as a bearer header. Start may be called again inside a test;
 * it reopens the same file, with other options if given. Some tests also ask the store directly,
 * for things the HTTP answers do not show.
 */
#include "tools/cloud_service/cloud_server.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/http_client.h"
#include "tools/cloud_service/sqlite_record_store.h"
#include "tools/cloud_service/tokens.h"

namespace cloud_service {
namespace {

using nlohmann::json;

class CloudServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // folders. The folder is cleared first because an aborted run may have left one under the
        // same name.
        dir_ = std::filesystem::temp_directory_path() /
               ("bubble-cloudsvc-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Start();
    }
    void TearDown() override {
        // The server was built on *store_, so it goes before the store, and both are closed before
        // their files are removed.
        server_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Besides the first start this serves as a restart: records and sessions come back from the
    // file. The thread count and the password iterations are overwritten below, so a test cannot
    // choose those two through its options.
    void Start(ServerOptions options = {}) {
        // The old pair is gone before the file is opened again, so two stores never hold it at
        // once.
        server_.reset();
        store_.reset();
        store_ = std::make_unique<SqliteRecordStore>((dir_ / "cloud.sqlite").string());
        options.threads = 8;
        // A low count keeps the many sign-ins of these tests quick.
        options.passwordIterations = 1000;
        server_ = std::make_unique<CloudServer>(*store_, options);
        server_->Start();
    }

    // An empty session sends no Authorization header at all, which is how the "no session" case is
    // made. The total timeout ends a request the server never answers after three seconds.
    platform::HttpResponse Post(const std::string& path, const std::string& body, const std::string& session = {}) {
        auto request = platform::HttpRequest::Post(server_->BaseUrl() + path, body, "application/json");
        request.totalTimeout = std::chrono::milliseconds(3000);
        if (!session.empty()) request.headers.emplace_back("Authorization", "Bearer " + session);
        return platform::HttpClient::Perform(request);
    }
    platform::HttpResponse Get(const std::string& path, const std::string& session = {}) {
        auto request = platform::HttpRequest::Get(server_->BaseUrl() + path);
        request.totalTimeout = std::chrono::milliseconds(3000);
        if (!session.empty()) request.headers.emplace_back("Authorization", "Bearer " + session);
        return platform::HttpClient::Perform(request);
    }
    // An identity token for the account, added first with the password when it is new.
    std::string IdToken(const std::string& account, const std::string& password = "correct-horse-7") {
        // 409 is accepted because the account may exist already: a second IdToken("alice") gets it
        // and goes on to the identity request. The password must then be the one the account was
        // first added with.
        auto added = Post("/v1/account", json{{"account", account}, {"password", password}}.dump());
        EXPECT_TRUE(added.status == 200 || added.status == 409) << added.body;
        auto r = Post("/v1/identity", json{{"account", account}, {"password", password}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false).value("idToken", "");
    }
    // {session, userId}
    std::pair<std::string, std::string> SignIn(const std::string& account) {
        // Identity tokens are single-use, so each call fetches a new one, and two calls for one
        // account give two sessions.
        auto r = Post("/v1/session", json{{"idToken", IdToken(account)}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        json answer = json::parse(r.body, nullptr, false);
        return {answer.value("session", ""), answer.value("userId", "")};
    }

    std::filesystem::path dir_;
    // Declared before server_, so that even plain member destruction, which runs in reverse, ends
    // the server before the store.
    std::unique_ptr<SqliteRecordStore> store_;
    std::unique_ptr<CloudServer> server_;
};

TEST_F(CloudServiceTest, IdentityTokensAreSingleUseAndSessionsEndAtSignOut) {
    std::string token = IdToken("alice");
    auto first = Post("/v1/session", json{{"idToken", token}}.dump());
    ASSERT_EQ(first.status, 200);
    // The same token again: the first exchange used it up, although it has not expired.
    EXPECT_EQ(Post("/v1/session", json{{"idToken", token}}.dump()).status, 401);
    std::string session = json::parse(first.body).value("session", "");
    // Shows the session works before the sign-out, so the 401s after it can only come from the
    // sign-out.
    EXPECT_EQ(Get("/v1/session", session).status, 200);
    EXPECT_EQ(Post("/v1/signout", "{}", session).status, 204);
    EXPECT_EQ(Get("/v1/session", session).status, 401);
    EXPECT_EQ(Get("/v1/records/userData", session).status, 401);
}

TEST_F(CloudServiceTest, TheSameAccountIsTheSameUserOnEveryDevice) {
    auto a = SignIn("alice");
    auto b = SignIn("alice");
    auto c = SignIn("bob");
    EXPECT_NE(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.second, c.second);
    // Written through one session and read through the other: records belong to the user, not to
    // the session.
    ASSERT_TRUE(Post("/v1/records/userData", R"({"coin":7})", a.first).Ok());
    EXPECT_EQ(Get("/v1/records/userData", b.first).body, R"({"coin":7})");
}

TEST_F(CloudServiceTest, BadRequestsAreRefused) {
    auto alice = SignIn("alice");
    // The requests are sent while the array is being built, so the loop below only compares. Each
    // row uses EXPECT, and one wrong status does not hide the rows after it.
    struct Case {
        const char* what;
        platform::HttpResponse response;
        int status;
    } cases[] = {
        {"no session", Get("/v1/records/userData"), 401},
        {"made-up session", Get("/v1/records/userData", std::string(64, 'a')), 401},
        {"record not JSON", Post("/v1/records/userData", "{oops", alice.first), 400},
        {"unknown root", Post("/v1/records/secrets", "{}", alice.first), 400},
        {"dot segments", Get("/v1/records/userData/%2e%2e", alice.first), 400},
        {"another user's id as a query", Get("/v1/records/userData?userId=x", alice.first), 404},
        {"empty account", Post("/v1/identity", R"({"account":""})"), 400},
        {"control character account", Post("/v1/identity", json{{"account", "a\nb"}}.dump()), 400},
        {"identity not an object", Post("/v1/identity", "[]"), 400},
    };
    for (const auto& c : cases) EXPECT_EQ(c.response.status, c.status) << c.what;
}

TEST_F(CloudServiceTest, TextThatLooksLikeSqlIsStoredAsData) {
    // The quote and bracket would end a string literal if the text were pasted into a statement.
    // It is used both as the account name and inside a record, so both ways into the database are
    // tried.
    const std::string evil = "x'); DROP TABLE records; --";
    auto user = SignIn(evil);
    ASSERT_FALSE(user.first.empty());
    std::string record = json{{"note", evil}}.dump();
    ASSERT_TRUE(Post("/v1/records/userData", record, user.first).Ok());
    EXPECT_EQ(Get("/v1/records/userData", user.first).body, record);
    // Signing in again finds the same user, so the account name was stored and matched whole.
    EXPECT_EQ(SignIn(evil).second, user.second);
}

TEST_F(CloudServiceTest, RemovingAPathTakesWhatIsBelowItAndNothingBeside) {
    auto u = SignIn("alice");
    // "userDataX" begins with the same letters as "userData" but is not below it, while
    // "userData/garden/pots" is below it by two levels. A removal that matched the bare prefix
    // would take both.
    for (const char* path : {"userData", "userData/coins", "userData/garden/pots", "userDataX", "userInfo"}) {
        if (std::string(path) == "userDataX") {
            store_->PutRecord(u.second, path, "1");  // not a path the service accepts; the store must still spare it
            continue;
        }
        ASSERT_TRUE(Post(std::string("/v1/records/") + path, "1", u.first).Ok()) << path;
    }
    EXPECT_EQ(Post("/v1/remove/userData", "{}", u.first).status, 204);
    EXPECT_EQ(Get("/v1/records/userData", u.first).status, 404);
    EXPECT_EQ(Get("/v1/records/userData/garden/pots", u.first).status, 404);
    // Asked of the store, since the service would refuse the path.
    EXPECT_TRUE(store_->GetRecord(u.second, "userDataX").has_value());
    EXPECT_EQ(Get("/v1/records/userInfo", u.first).status, 200);
}

TEST_F(CloudServiceTest, RemovingOneUsersPathLeavesAnotherUsersRecordsThere) {
    auto alice = SignIn("alice");
    auto bob = SignIn("bob");
    // Each record holds its owner's user id, so an answer taken from the wrong user shows in the
    // body and not just in the status.
    for (const auto& user : {alice, bob})
        for (const char* path : {"userData", "userData/coins", "userInfo"})
            ASSERT_TRUE(Post(std::string("/v1/records/") + path, json({{"owner", user.second}}).dump(), user.first).Ok());
    EXPECT_EQ(Post("/v1/remove/userData", "{}", alice.first).status, 204);
    EXPECT_EQ(Get("/v1/records/userData", alice.first).status, 404);
    EXPECT_EQ(Get("/v1/records/userData/coins", alice.first).status, 404);
    const std::string bobs = json{{"owner", bob.second}}.dump();
    for (const char* path : {"userData", "userData/coins", "userInfo"}) {
        auto kept = Get(std::string("/v1/records/") + path, bob.first);
        EXPECT_EQ(kept.status, 200) << path;
        EXPECT_EQ(kept.body, bobs) << path;
    }
    // The same at the store, without the service's path check in between.
    store_->RemoveRecords(bob.second, "userInfo");
    // The opposite direction: now bob's path goes and alice's stays. Her "userInfo" is still there
    // because her own removal took only "userData".
    EXPECT_FALSE(store_->GetRecord(bob.second, "userInfo"));
    EXPECT_TRUE(store_->GetRecord(alice.second, "userInfo"));
}

// In WAL mode SQLite syncs the log at every commit only from synchronous FULL (2) upwards. At
// NORMAL (1) the sync waits for a checkpoint, and a power cut could undo a commit already answered
// as kept.
TEST_F(CloudServiceTest, TheStoreSyncsEveryCommitToDisk) {
    const SqliteRecordStore::Durability durability = store_->CurrentDurability();
    EXPECT_EQ(durability.journalMode, "wal");
    EXPECT_GE(durability.synchronous, 2) << "a commit must be synced before it is acknowledged";
}

TEST_F(CloudServiceTest, RecordsAndSessionsOutliveARestartAndNoTokenIsStored) {
    auto u = SignIn("alice");
    ASSERT_TRUE(Post("/v1/records/userData", R"({"coin":9})", u.first).Ok());
    Start();  // the same database file
    EXPECT_EQ(Get("/v1/records/userData", u.first).body, R"({"coin":9})");
    // Both are closed before the files are read, so nothing is still held back in the process. The
    // scan takes every file in the folder, as SQLite may keep data in files beside the main one.
    server_.reset();
    store_.reset();
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find(u.first), std::string::npos) << "a session token is stored in the clear";
    // The control for the check above: finding the hash proves the scan reached the stored
    // session. Without it, an empty read would pass as "no token found".
    EXPECT_NE(bytes.find(Sha256Hex(u.first)), std::string::npos);
    Start();
}

TEST_F(CloudServiceTest, ExpiredSessionsAndIdentityTokensAreRefused) {
    ServerOptions options;
    // With a lifetime of zero the session has expired as soon as it is issued, so no waiting is
    // needed. SignIn itself still gets its 200; only the use of the session is refused.
    options.sessionSeconds = 0;
    Start(options);
    auto u = SignIn("alice");
    EXPECT_EQ(Get("/v1/records/userData", u.first).status, 401);
    // Sessions last again, so the 401 below can only come from the identity token.
    options.sessionSeconds = 3600;
    options.identityTokenSeconds = 0;
    Start(options);
    EXPECT_EQ(Post("/v1/session", json{{"idToken", IdToken("alice")}}.dump()).status, 401);
}

TEST_F(CloudServiceTest, IdentityTokensOfOneAccountAreBounded) {
    ServerOptions options;
    // With room for 4 grants, the 6 issued to alice push out the oldest two: tokens 0 and 1 get
    // 401, tokens 2 to 5 still sign in.
    options.identityGrantsPerAccount = 4;
    Start(options);
    std::vector<std::string> tokens;
    for (int i = 0; i < 6; ++i) tokens.push_back(IdToken("alice"));
    // Issued after alice has gone over her limit, to show that the limit counts per account.
    std::string bob = IdToken("bob");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Post("/v1/session", json{{"idToken", tokens[static_cast<size_t>(i)]}}.dump()).status, i < 2 ? 401 : 200)
            << "token " << i;
    EXPECT_EQ(Post("/v1/session", json{{"idToken", bob}}.dump()).status, 200) << "another account's token stays";
}

TEST_F(CloudServiceTest, FaultSwitch) {
    // The sign-in and the write come before any fault is switched on, since they need proper
    // answers.
    auto u = SignIn("alice");
    ASSERT_TRUE(Post("/v1/records/userData", "{}", u.first).Ok());
    server_->SetFault(Fault::Fail);
    EXPECT_EQ(Get("/v1/records/userData", u.first).status, 500);
    server_->SetFault(Fault::Garbage);
    auto garbage = Get("/v1/records/userData", u.first);
    EXPECT_EQ(garbage.status, 200);
    // Garbage comes with status 200, so a client can notice it only by parsing the body.
    EXPECT_TRUE(json::parse(garbage.body, nullptr, false).is_discarded());

    // A hung request answers once the switch is off again, and Stop never waits on one.
    server_->SetFault(Fault::Hang);
    // Sent from another thread, as the call blocks while the server hangs. The 300 ms wait is well
    // inside the request's own limit of 3 seconds, so the request is still open when the fault is
    // cleared and can finish with 200.
    auto hung = std::async(std::launch::async, [&] { return Get("/v1/records/userData", u.first); });
    EXPECT_EQ(hung.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    server_->SetFault(Fault::None);
    EXPECT_EQ(hung.get().status, 200);
    server_->SetFault(Fault::Hang);
    auto stopped = std::async(std::launch::async, [&] { return Get("/v1/records/userData", u.first); });
    // Gives the request time to reach the server and hang there before Stop is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server_->Stop();
    // Whether the connection broke or an error came back does not matter, only that a stopped
    // request is not reported as a success.
    EXPECT_NE(stopped.get().status, 200);
}

TEST(CloudFaultNames, RoundTrip) {
    for (Fault f : {Fault::None, Fault::Fail, Fault::Timeout, Fault::Hang, Fault::Garbage})
        EXPECT_EQ(ParseFault(FaultName(f)), f);
    // An unknown name gives an empty result instead of falling back to some fault.
    EXPECT_FALSE(ParseFault("explode"));
}

}  // namespace
}  // namespace cloud_service

// What every RecordStore keeps to, run on the embedded SQLite store and on PostgreSQL (a
// private server of the test's own; skipped with a message when PostgreSQL is absent).

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pg_server.h"
#include "platform/http_client.h"
#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/postgres_record_store.h"
#include "tools/cloud_service/sqlite_record_store.h"

namespace cloud_service {
namespace {

using nlohmann::json;

enum class Kind { Sqlite, Postgres };

// Each test body runs once for each Kind and gets its store from Open(). SetUp prepares only the
// place for it, because a test may first have to lay down older tables with Raw().
class StoreContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("bubble-store-" + std::to_string(::getpid()) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + Name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (GetParam() == Kind::Postgres) {
            auto& pg = cloud_test::PgServer::Shared();
            // Skipping here leaves out the test body, but TearDown still runs and so has to cope
            // with a store and server that were never made.
            if (!pg.Available()) GTEST_SKIP() << "PostgreSQL store not tested: " << pg.Why();
            // A database for each test, so the names and records of one are not met by the next.
            database_ = pg.NewDatabase();
            ASSERT_FALSE(database_.empty()) << pg.Why();
        }
    }
    void TearDown() override {
        // The server uses the store and the store has its file open, so they go in this order,
        // before the folder.
        server_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    static std::string Name() {
        // For these tests the name ends in the parameter, as in "SessionsExpireAndEnd/SQLite". As
        // part of a path the slash would mean a folder within a folder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        return name;
    }

    // The store (again, when called twice: the same file or database, as after a restart).
    RecordStore& Open() {
        // The old store is closed before the new one opens, so what is read afterwards comes from
        // the storage and not from memory. A reference from an earlier Open() is dead after this.
        server_.reset();
        store_.reset();
        if (GetParam() == Kind::Sqlite) store_ = std::make_unique<SqliteRecordStore>((dir_ / "cloud.sqlite").string());
        else store_ = std::make_unique<PostgresRecordStore>(cloud_test::PgServer::Shared().Url(database_), 4);
        return *store_;
    }
    // Runs set-up SQL straight on the storage, as an older service would have left it.
    void Raw(const std::string& sql) {
        // Uses a connection of its own and not the store, so it works before the first Open().
        // SQLite creates the file when it is not there yet.
        if (GetParam() == Kind::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir_ / "cloud.sqlite").c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
            EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
            // SQLite allocates the message, so it is freed here, after the check above has read
            // it. On success it is null, which sqlite3_free accepts.
            sqlite3_free(error);
            sqlite3_close(db);
        } else {
            auto& pg = cloud_test::PgServer::Shared();
            EXPECT_TRUE(pg.Exec(pg.Connection(database_), sql)) << pg.Why();
        }
    }
    // Gives the other tests a user id to hang sessions and records on. The hash is made-up text,
    // since the store keeps what it is given. On failure the test is marked as failed and gets an
    // empty id, without reading an empty optional.
    std::string NewUser(RecordStore& store, const std::string& name) {
        auto account = store.CreateAccount(name, "hash-of-" + name);
        EXPECT_TRUE(account.has_value()) << name;
        return account ? account->userId : std::string();
    }

    std::filesystem::path dir_;
    std::string database_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<CloudServer> server_;
};

TEST_P(StoreContract, AccountsByNameAndByIdWithOnePasswordEach) {
    RecordStore& store = Open();
    auto alice = store.CreateAccount("alice", "hash-a");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->userId.size(), 28u);
    EXPECT_FALSE(store.CreateAccount("alice", "hash-b")) << "a name is one account";
    // Pasted into a statement, this would end the quoted text and drop the table. It has to come
    // back as an ordinary name, with the table still there for the lookups that follow.
    const std::string evil = "x'); DROP TABLE accounts; --";
    ASSERT_TRUE(store.CreateAccount(evil, ""));
    // An empty name means that nothing should be found. The odd name has no id to compare because
    // its id was not kept. All lookups run while the array is built, so they show the hashes as
    // they were before the claims below.
    struct Case {
        const char* what;
        std::optional<Account> found;
        std::optional<std::string> userId, name, hash;
    } cases[] = {
        {"by name", store.FindAccountByName("alice"), alice->userId, "alice", "hash-a"},
        {"by id", store.FindAccount(alice->userId), alice->userId, "alice", "hash-a"},
        {"unknown name", store.FindAccountByName("Alice"), {}, {}, {}},
        {"unknown id", store.FindAccount("alice"), {}, {}, {}},
        {"a name that looks like SQL", store.FindAccountByName(evil), std::nullopt, evil, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.found.has_value(), c.name.has_value());
        if (!c.found) continue;
        if (c.userId) {
            EXPECT_EQ(c.found->userId, *c.userId);
        }
        EXPECT_EQ(c.found->displayName, *c.name);
        EXPECT_EQ(c.found->passwordHash, *c.hash);
    }
    // A claim succeeds only for an account whose hash is still empty. Alice has one and "nobody"
    // has no account, while the odd name was created with an empty hash and so can be claimed
    // once.
    EXPECT_FALSE(store.ClaimPassword("alice", "hash-c")) << "a password already set is not replaced";
    EXPECT_FALSE(store.ClaimPassword("nobody", "hash-c"));
    EXPECT_TRUE(store.ClaimPassword(evil, "hash-e"));
    EXPECT_FALSE(store.ClaimPassword(evil, "hash-f"));
    // The refused claims must also have changed nothing, which their return value alone would not
    // tell.
    EXPECT_EQ(store.FindAccountByName(evil)->passwordHash, "hash-e");
    EXPECT_EQ(store.FindAccountByName("alice")->passwordHash, "hash-a");
}

TEST_P(StoreContract, OneNameAddedFromManyPlacesAtOnceIsOneAccount) {
    RecordStore& store = Open();
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    // A store that looks for the name first and inserts it in a second step could let two of these
    // through. The seven that lose must get an empty result and not an exception, since one
    // leaving a thread ends the process.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&store, &made, i] {
            if (store.CreateAccount("carol", "hash-" + std::to_string(i))) ++made;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
}

TEST_P(StoreContract, SessionsExpireAndEnd) {
    RecordStore& store = Open();
    const std::string alice = NewUser(store, "alice"), bob = NewUser(store, "bob");
    store.PutSession("h1", alice, 1000);
    store.PutSession("h2", bob, 2000);
    // The third value of PutSession is the time of expiry and the second of FindSession the
    // present time: a session until 1000 is found at 999 and gone at 1000.
    EXPECT_EQ(store.FindSession("h1", 999).value_or(""), alice);
    EXPECT_FALSE(store.FindSession("h1", 1000)) << "expired at its time";
    EXPECT_FALSE(store.FindSession("h3", 0));
    store.PutSession("h1", alice, 3000);  // the same hash again replaces it
    // At 2500 the first expiry of 1000 would have refused it, so finding it shows that the new
    // time replaced the old.
    EXPECT_EQ(store.FindSession("h1", 2500).value_or(""), alice);
    store.DeleteSession("h1");
    // Asked at time 0, when no expiry could be the reason, so only the removal explains the
    // missing session.
    EXPECT_FALSE(store.FindSession("h1", 0));
    EXPECT_EQ(store.FindSession("h2", 0).value_or(""), bob) << "another's session stays";
}

TEST_P(StoreContract, RemovingAPathTakesWhatIsBelowItForThatUserOnly) {
    RecordStore& store = Open();
    const std::string alice = NewUser(store, "alice"), bob = NewUser(store, "bob");
    // The neighbours are chosen to catch loose matching. "userDataX" starts with the same text but
    // is not below the path, and "0" is the character right after "/", so "userData0" sits just
    // past the end of a range over "userData/". Read as patterns, "user%" would take all six and
    // "userInf_" would take "userInfo".
    const char* paths[] = {"userData", "userData/coins", "userData/garden/pots", "userDataX", "userData0", "userInfo"};
    // Both users get the same paths, so a removal that forgot the user would show up with bob.
    // Owner and path are in the value, which lets the check below tell that the right record was
    // kept.
    for (const std::string& user : {alice, bob})
        for (const char* path : paths) store.PutRecord(user, path, json{{"owner", user}, {"path", path}}.dump());
    store.RemoveRecords(alice, "userData");
    store.RemoveRecords(alice, "user%");  // no wildcard: names no record
    store.RemoveRecords(alice, "userInf_");
    struct Case {
        const std::string* user;
        const char* path;
        bool kept;
    } cases[] = {
        {&alice, "userData", false},   {&alice, "userData/coins", false}, {&alice, "userData/garden/pots", false},
        {&alice, "userDataX", true},   {&alice, "userData0", true},       {&alice, "userInfo", true},
        {&bob, "userData", true},      {&bob, "userData/coins", true},    {&bob, "userData/garden/pots", true},
        {&bob, "userDataX", true},     {&bob, "userData0", true},         {&bob, "userInfo", true},
    };
    for (const Case& c : cases) {
        auto value = store.GetRecord(*c.user, c.path);
        EXPECT_EQ(value.has_value(), c.kept) << (c.user == &alice ? "alice " : "bob ") << c.path;
        if (value) {
            EXPECT_EQ(*value, json({{"owner", *c.user}, {"path", c.path}}).dump());
        }
    }
    // No record has this path itself; what lies below it must go all the same.
    store.RemoveRecords(bob, "userData/garden");
    EXPECT_FALSE(store.GetRecord(bob, "userData/garden/pots"));
    EXPECT_TRUE(store.GetRecord(bob, "userData/coins"));
}

TEST_P(StoreContract, ARecordComesBackAsItWasWrittenAndOutlivesAReopen) {
    RecordStore& store = Open();
    const std::string alice = NewUser(store, "alice");
    // Compared as text, not as JSON. Parsing and writing again would drop the spaces, put "a"
    // before "b" and could turn 2.50 into 2.5, and the escape in the second value must not become
    // a plain letter. The last is valid JSON without being an object.
    const std::string values[] = {
        R"({"b": 1,  "a":[1, 2.50, "x'y"]})",  // spacing, key order and number text as sent
        R"({"name":"Ünïcødé ✓ \u0041"})",
        json{{"levelData", std::vector<int>(100000, 3)}}.dump(),  // about 200 KB
        "7",
    };
    // Each write replaces the one before, so the "7" is what must be there after the reopening.
    for (const std::string& value : values) {
        store.PutRecord(alice, "userData", value);
        EXPECT_EQ(store.GetRecord(alice, "userData").value_or(""), value);
    }
    store.PutSession("h1", alice, 5000);
    // From here on only the new reference may be used; the one above belongs to a store that is
    // gone.
    RecordStore& again = Open();
    EXPECT_EQ(again.GetRecord(alice, "userData").value_or(""), "7");
    EXPECT_EQ(again.FindSession("h1", 10).value_or(""), alice);
    EXPECT_EQ(again.FindAccountByName("alice")->userId, alice);
}

TEST_P(StoreContract, AStoreFromBeforePasswordsOpensWithItsAccountsAndRecords) {
    // These tables have no column for a password and there is none for sessions. They must be in
    // place before the first Open(), which has to bring them up to date without losing the rows.
    if (GetParam() == Kind::Sqlite)
        Raw("CREATE TABLE accounts (user_id TEXT PRIMARY KEY, account_name TEXT NOT NULL UNIQUE,"
            " created_at INTEGER NOT NULL);"
            "CREATE TABLE records (user_id TEXT NOT NULL, path TEXT NOT NULL, value TEXT NOT NULL,"
            " updated_at INTEGER NOT NULL, PRIMARY KEY (user_id, path));"
            "INSERT INTO accounts VALUES ('u-old', 'old-timer', 1);"
            "INSERT INTO records VALUES ('u-old', 'userData', '{\"coin\":5}', 1);");
    else
        Raw("CREATE TABLE accounts (user_id text PRIMARY KEY, account_name text NOT NULL UNIQUE,"
            " created_at timestamptz NOT NULL DEFAULT now());"
            "CREATE TABLE records (user_id text NOT NULL REFERENCES accounts, path text COLLATE \"C\" NOT NULL, value json NOT NULL,"
            " updated_at timestamptz, PRIMARY KEY (user_id, path));"
            "INSERT INTO accounts VALUES ('u-old', 'old-timer', now());"
            "INSERT INTO records VALUES ('u-old', 'userData', '{\"coin\":5}', now());");
    RecordStore& store = Open();
    auto old = store.FindAccountByName("old-timer");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->userId, "u-old");
    EXPECT_EQ(old->passwordHash, "") << "no password until one is claimed";
    EXPECT_EQ(store.GetRecord("u-old", "userData").value_or(""), R"({"coin":5})");
    EXPECT_TRUE(store.ClaimPassword("old-timer", "hash-new"));
    // A new account must fit into the old table too, not only the rows that were there.
    EXPECT_TRUE(store.CreateAccount("newcomer", "hash-n"));
    // Opens the same storage a second time, now already brought up to date, so doing it again must
    // do no harm and must keep the claimed password.
    EXPECT_EQ(Open().FindAccountByName("old-timer")->passwordHash, "hash-new");
}

TEST_P(StoreContract, ManyUsersWritingAtOnceEachReadTheirOwnLastWrite) {
    RecordStore& store = Open();
    constexpr int kUsers = 12, kWrites = 40;
    std::vector<std::string> users;
    // Filled before the threads start and only read by them, so the list needs no lock.
    for (int i = 0; i < kUsers; ++i) users.push_back(NewUser(store, "user-" + std::to_string(i)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kUsers; ++i)
        threads.emplace_back([&, i] {
            const std::string& user = users[static_cast<size_t>(i)];
            for (int seq = 0; seq < kWrites; ++seq) {
                store.PutRecord(user, "userData", json{{"owner", user}, {"seq", seq}}.dump());
                // No one else writes to this user, so the value just written is the only right
                // answer. An older number, another owner or no record at all each count as wrong.
                if (store.GetRecord(user, "userData") != json({{"owner", user}, {"seq", seq}}).dump()) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The whole service over the store: sign-in with a password, a record, another user's
// removal that leaves it.
TEST_P(StoreContract, TheServiceRunsOverIt) {
    RecordStore& store = Open();
    ServerOptions options;
    options.threads = 8;
    options.passwordIterations = 1000;
    // Kept in the fixture and not in a local variable, so TearDown stops it before the store goes,
    // even when an ASSERT ends the test early.
    server_ = std::make_unique<CloudServer>(store, options);
    server_->Start();
    auto post = [this](const std::string& path, const json& body, const std::string& session = {}) {
        auto request = platform::HttpRequest::Post(server_->BaseUrl() + path, body.dump(), "application/json");
        request.totalTimeout = std::chrono::milliseconds(5000);
        // Adding an account and signing in happen before there is a session, so for those the
        // header is left out.
        if (!session.empty()) request.headers.emplace_back("Authorization", "Bearer " + session);
        return platform::HttpClient::Perform(request);
    };
    auto get = [this](const std::string& path, const std::string& session) {
        auto request = platform::HttpRequest::Get(server_->BaseUrl() + path);
        request.totalTimeout = std::chrono::milliseconds(5000);
        request.headers.emplace_back("Authorization", "Bearer " + session);
        return platform::HttpClient::Perform(request);
    };
    // Takes a new name through the whole way: add the account, fail once, get a token with the
    // right password and trade it for a session. The single failure is too few to earn a wait.
    // Where an answer lacks its field the result is empty, which the ASSERTs below catch.
    auto signIn = [&](const std::string& name) {
        EXPECT_EQ(post("/v1/account", {{"account", name}, {"password", name + "-secret"}}).status, 200);
        EXPECT_EQ(post("/v1/identity", {{"account", name}, {"password", "wrong-secret"}}).status, 401);
        auto id = post("/v1/identity", {{"account", name}, {"password", name + "-secret"}});
        auto token = json::parse(id.body, nullptr, false).value("idToken", "");
        return json::parse(post("/v1/session", {{"idToken", token}}).body, nullptr, false).value("session", "");
    };
    const std::string alice = signIn("alice"), bob = signIn("bob");
    ASSERT_FALSE(alice.empty());
    ASSERT_FALSE(bob.empty());
    // Each record holds the start of its own session text, which lets the last check tell bob's
    // record from alice's.
    for (const std::string& session : {alice, bob})
        ASSERT_TRUE(post("/v1/records/userData", {{"mine", session.substr(0, 6)}}, session).Ok());
    // The path is the same for both users, so the session alone decides whose record goes.
    EXPECT_EQ(post("/v1/remove/userData", json::object(), alice).status, 204);
    EXPECT_EQ(get("/v1/records/userData", alice).status, 404);
    EXPECT_EQ(get("/v1/records/userData", bob).body, json({{"mine", bob.substr(0, 6)}}).dump());
}

// The names replace the plain 0 and 1 in the test output and, through Name(), in the folder.
// GoogleTest allows only letters, digits and underscores in them and wants each one to be
// different.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Sqlite ? std::string("SQLite") : std::string("PostgreSQL");
                         });

}  // namespace
}  // namespace cloud_service

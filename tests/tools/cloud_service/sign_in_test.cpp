// Accounts with a password: the sign-in table at the service on a stepped clock, the wait
// earned by repeated failures, and the hash and throttle underneath.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/http_client.h"
#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/passwords.h"
#include "tools/cloud_service/sign_in_throttle.h"
#include "tools/cloud_service/sqlite_record_store.h"

namespace cloud_service {
namespace {

using nlohmann::json;

// A real CloudServer over a SQLite file in a folder of its own, reached over HTTP as a client
// would reach it. The service reads its time from now_, which moves only when a test adds to it,
// so waits are checked to the exact second and no test has to sleep.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side from opening
        // the same store file.
        dir_ = std::filesystem::temp_directory_path() /
               ("bubble-signin-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, and accounts left in an old folder would turn the
        // first AddAccount of a test into a 409.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<SqliteRecordStore>((dir_ / "cloud.sqlite").string());
        ServerOptions options;
        options.threads = 4;
        // A low count keeps each hash quick. It is also written into the stored text, where
        // TheSignInTable looks for it, so the two change together.
        options.passwordIterations = 1000;
        // The service asks for the time through this on each reading, so a change to now_ takes
        // effect without a restart. It captures the fixture, which therefore has to outlive the
        // server.
        options.clock = [this] { return now_.load(); };
        server_ = std::make_unique<CloudServer>(*store_, options);
        server_->Start();
    }
    void TearDown() override {
        // The server works on *store_, so it has to go first; the folder goes last, when nothing
        // has the database file open any more.
        server_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    platform::HttpResponse Post(const std::string& path, const json& body) {
        auto request = platform::HttpRequest::Post(server_->BaseUrl() + path, body.dump(), "application/json");
        // A service that hangs fails the test after three seconds of real time, whatever now_
        // says.
        request.totalTimeout = std::chrono::milliseconds(3000);
        return platform::HttpClient::Perform(request);
    }
    platform::HttpResponse AddAccount(const std::string& name, const std::string& password) {
        return Post("/v1/account", {{"account", name}, {"password", password}});
    }
    platform::HttpResponse Identity(const std::string& name, const std::string& password) {
        return Post("/v1/identity", {{"account", name}, {"password", password}});
    }
    // The user id a right answer of the identity step leads to.
    std::string UserOf(const platform::HttpResponse& identity) {
        // The identity step gives a token and the session step trades it for the user id. An
        // answer object without the field gives an empty string, so a refused sign-in leads to an
        // empty id and not to some user.
        auto token = json::parse(identity.body, nullptr, false).value("idToken", "");
        auto session = Post("/v1/session", {{"idToken", token}});
        return json::parse(session.body, nullptr, false).value("userId", "");
    }

    // Seconds, as the Retry-After check shows. Atomic because the test moves it while the server's
    // threads may be reading it.
    std::atomic<int64_t> now_{1'800'000'000};
    std::filesystem::path dir_;
    std::unique_ptr<SqliteRecordStore> store_;
    std::unique_ptr<CloudServer> server_;
};

TEST_F(SignInTest, TheSignInTable) {
    ASSERT_EQ(AddAccount("alice", "alices-secret").status, 200);
    ASSERT_EQ(AddAccount("bob", "bobs-secret1").status, 200);
    // This answer to a plain wrong password is the yardstick: each 401 in the table must match it
    // byte for byte, an unknown name included.
    const std::string refused = Identity("alice", "wrong-secret").body;
    // Rows share the throttle and run in order. Alice fails once above, is cleared by the first
    // row, then fails twice here and once after the table, which stays under the five failures
    // that earn a wait. More wrong rows for her could turn a 401 into a 429.
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        int status;
    } cases[] = {
        {"right password", "alice", "alices-secret", 200},
        {"another account's password", "alice", "bobs-secret1", 401},
        {"wrong password", "alice", "alices-secreT", 401},
        {"unknown name", "nobody", "alices-secret", 401},
        {"no password", "alice", "", 400},
        {"password too short", "alice", "short", 400},
        {"the other account, right", "bob", "bobs-secret1", 200},
    };
    for (const Case& c : cases) {
        auto r = Identity(c.name, c.password);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (c.status == 401) {
            EXPECT_EQ(r.body, refused) << c.what << ": the answer tells which part was wrong";
        }
    }
    EXPECT_EQ(Post("/v1/identity", {{"account", "alice"}}).status, 400) << "a name alone no longer signs in";
    // The 409 alone would not show that the password stayed. The next two lines do: the new one is
    // refused and the first one still signs in.
    EXPECT_EQ(AddAccount("alice", "another-secret").status, 409) << "an account is not taken over by adding it again";
    EXPECT_EQ(Identity("alice", "another-secret").status, 401);
    // Two failed sign-ins would both give an empty id and so count as equal, which means this also
    // fails when neither works.
    EXPECT_NE(UserOf(Identity("alice", "alices-secret")), UserOf(Identity("bob", "bobs-secret1")));

    // Only the salted hash is kept.
    server_.reset();
    // With the store closed, its data is in the files and not still held in memory. Each file in
    // the folder is read, so one that SQLite keeps beside the database is searched too.
    store_.reset();
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find("alices-secret"), std::string::npos);
    // This also proves that the search above looked at the right bytes: with nothing read, the
    // missing password would pass unnoticed.
    EXPECT_NE(bytes.find("pbkdf2-sha256$1000$"), std::string::npos);
}

TEST_F(SignInTest, RepeatedFailuresEarnAGrowingWaitForTheAccountWhetherItExistsOrNot) {
    ASSERT_EQ(AddAccount("alice", "alices-secret").status, 200);
    for (const char* name : {"alice", "nobody"}) {
        SCOPED_TRACE(name);
        // Five failures are each heard and refused; the sixth attempt is turned away before its
        // password can matter.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Identity(name, "wrong-secret").status, 401) << "failure " << i;
        auto held = Identity(name, "alices-secret");
        EXPECT_EQ(held.status, 429) << "held even with the right password";
        EXPECT_EQ(held.Header("Retry-After").value_or(""), "1");
    }
    // Both names are now held, one with an account and one without, and status and text must not
    // differ between them.
    auto nobody = Identity("nobody", "x-wrong-secret");
    auto alice = Identity("alice", "x-wrong-secret");
    EXPECT_EQ(nobody.status, alice.status);
    EXPECT_EQ(nobody.body, alice.body) << "the wait tells which names are taken";

    // With T as the starting time, the first wait ends at T+1. The failure heard then earns two
    // seconds, so T+1 and T+2 are refused and T+3 gets through. The refused attempts in between do
    // not push the end further out.
    now_ += 1;
    EXPECT_EQ(Identity("alice", "wrong-secret").status, 401) << "heard again once the wait is over";
    EXPECT_EQ(Identity("alice", "alices-secret").status, 429);
    now_ += 1;
    EXPECT_EQ(Identity("alice", "alices-secret").status, 429) << "the second wait is longer";
    now_ += 1;
    EXPECT_EQ(Identity("alice", "alices-secret").status, 200);
    // Had the count gone on from before, this failure would have earned another wait and the right
    // password after it would be refused.
    EXPECT_EQ(Identity("alice", "wrong-secret").status, 401) << "a success starts the count over";
    EXPECT_EQ(Identity("alice", "alices-secret").status, 200);
}

TEST_F(SignInTest, OneAddressGuessingManyNamesIsHeldToo) {
    ASSERT_EQ(AddAccount("alice", "alices-secret").status, 200);
    // One failure for each name keeps every account far below its own limit, and alice has none at
    // all. What holds her afterwards is the address, since all requests come from this one
    // machine.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Identity("name-" + std::to_string(i), "wrong-secret").status, 401) << i;
    EXPECT_EQ(Identity("alice", "alices-secret").status, 429);
    now_ += 900;  // quiet long enough: forgotten
    EXPECT_EQ(Identity("alice", "alices-secret").status, 200);
}

TEST_F(SignInTest, AnAccountFromBeforePasswordsStaysAndGetsItsPasswordWhenAddedAgain) {
    // As an old store holds it: the account and its record, no password.
    ASSERT_TRUE(store_->CreateAccount("old-timer", ""));
    // Written straight into the store under the running service. The id is kept to compare with
    // the one the later sign-in leads to.
    const std::string userId = store_->FindAccountByName("old-timer")->userId;
    store_->PutRecord(userId, "userData", R"({"coin":5})");
    EXPECT_EQ(Identity("old-timer", "any-password").status, 401) << "no password yet: nothing signs in";
    // Adding the name again fills in the missing password once; the next attempt finds one set and
    // gets 409.
    ASSERT_EQ(AddAccount("old-timer", "the-new-secret").status, 200);
    EXPECT_EQ(AddAccount("old-timer", "a-later-secret").status, 409);
    auto identity = Identity("old-timer", "the-new-secret");
    ASSERT_EQ(identity.status, 200);
    EXPECT_EQ(UserOf(identity), userId) << "the same user, records and all";
    EXPECT_EQ(store_->GetRecord(userId, "userData").value_or(""), R"({"coin":5})");
}

TEST(PasswordHash, ChecksTheRightPasswordOnlyAndRefusesWhatIsNotAHashOfOurs) {
    const std::string stored = HashPassword("alices-secret", 1000);
    EXPECT_NE(HashPassword("alices-secret", 1000), stored) << "a salt of its own for every hash";
    EXPECT_TRUE(VerifyPassword("alices-secret", stored));
    EXPECT_FALSE(VerifyPassword("alices-secreT", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
    EXPECT_TRUE(VerifyPassword("alices-secret", HashPassword("alices-secret", 2000))) << "the cost is in the text";
    // The text is "pbkdf2-sha256$", the iteration count, "$", the salt, "$" and the hash. The
    // prefix is 14 characters, so a search from there finds the "$" behind "1000" at 18, and the
    // 32 characters of salt start at 19.
    const std::string salt = stored.substr(stored.find('$', 14) + 1, 32);
    const std::string hash = stored.substr(stored.rfind('$') + 1);
    // Most rows keep the real salt and hash and spoil one part, so that part alone can be the
    // reason for the refusal. The last has a hash of full length made of a letter that is not a
    // hex digit.
    const std::string broken[] = {
        "",
        "alices-secret",
        "pbkdf2-sha256$1000$" + salt,
        "pbkdf2-sha1$1000$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$999999999$" + salt + "$" + hash,  // would hold a worker for minutes
        "pbkdf2-sha256$1000x$" + salt + "$" + hash,
        "pbkdf2-sha256$1000$$" + hash,
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(2),
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "$",
        "pbkdf2-sha256$1000$" + salt + "$" + std::string(64, 'g'),
    };
    for (const std::string& text : broken) EXPECT_FALSE(VerifyPassword("alices-secret", text)) << text;
    // Seven characters are too few and 129 too many, while the last text has a fitting length and
    // is refused for its tab. The check below puts the lower limit at eight.
    for (const std::string& p : {std::string(), std::string("seven77"), std::string(129, 'x'), std::string("tab\tinside")})
        EXPECT_FALSE(ValidPassword(p)) << p;
    EXPECT_TRUE(ValidPassword("eight888"));
}

TEST(SignInThrottle, ManyPlayersBehindOneAddressSignInAtOnce) {
    SignInThrottle throttle;  // the service's own limits
    int heard = 0;
    // Begin returns the seconds to wait, with 0 for an attempt that is heard. All 60 begin before
    // one ends, far more than the 20 failures that hold an address, so attempts merely under way
    // must not hold it.
    for (int i = 0; i < 60; ++i) heard += throttle.Begin("player-" + std::to_string(i), "10.0.0.1", 0) == 0;
    EXPECT_EQ(heard, 60);
    // Each Begin that was heard is closed by one End, and successes leave no entry for the
    // address.
    for (int i = 0; i < 60; ++i) throttle.End("player-" + std::to_string(i), "10.0.0.1", true, 0);
    EXPECT_EQ(throttle.AddressKeys(), 0u);
}

TEST(SignInThrottle, AttemptsUnderWayCountAndMemoryStaysBounded) {
    // As the checks below show: three free attempts, waits from 1 up to 8, and at most 50 names
    // remembered.
    SignInThrottle::Limits limits{3, 1, 8, 100, 50};
    // The address gets a limit of 1000, so in the first part only the account's limit can refuse
    // alice.
    SignInThrottle throttle(limits, SignInThrottle::Limits{1000, 1, 8, 100, 50, false});
    // Guesses sent all at once: only the free ones are heard.
    int heard = 0;
    // No End comes in between, so three attempts still under way use up the free ones and the
    // other seven are refused.
    for (int i = 0; i < 10; ++i) heard += throttle.Begin("alice", "a1", 0) == 0;
    EXPECT_EQ(heard, 3);
    // Only the three that were heard are ended; a refused Begin has no End.
    for (int i = 0; i < 3; ++i) throttle.End("alice", "a1", false, 0);
    // Past the free failures the wait doubles up to its cap.
    std::vector<int64_t> waits;
    // The first Begin of each round is refused and tells the wait, the second comes exactly when
    // it is over and is heard, and its failure sets the next wait. After 1, 2, 4, 8, 8 and 8, now
    // stands at 31.
    int64_t now = 0;
    for (int i = 0; i < 6; ++i) {
        int64_t wait = throttle.Begin("alice", "a1", now);
        waits.push_back(wait);
        now += wait;
        ASSERT_EQ(throttle.Begin("alice", "a1", now), 0);
        throttle.End("alice", "a1", false, now);
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{1, 2, 4, 8, 8, 8}));
    EXPECT_EQ(throttle.Begin("alice", "a1", now + 100), 0) << "forgotten after a quiet while";
    throttle.End("alice", "a1", true, now + 100);
    EXPECT_EQ(throttle.AccountKeys(), 0u) << "a success leaves nothing behind";

    // Each name and address is new, so each attempt is heard even with the tables full, and each
    // failure leaves an entry. Without the cap there would be 5000.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(throttle.Begin("name-" + std::to_string(i), "addr-" + std::to_string(i), now), 0);
        throttle.End("name-" + std::to_string(i), "addr-" + std::to_string(i), false, now);
    }
    EXPECT_LE(throttle.AccountKeys(), 50u);
    EXPECT_LE(throttle.AddressKeys(), 50u);
}

}  // namespace
}  // namespace cloud_service

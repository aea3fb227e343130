#include "services/auth_manager.h"

#include <sys/stat.h>

#include <functional>

#include "cloud_fixture.h"
#include "engine/base/kv_store.h"
#include "services/cloud_auth.h"
#include "services/local_accounts.h"

namespace cloud_test {
namespace {

// Counts the three sign-in events.
struct EventCounts {
    int success = 0, failure = 0, logout = 0;
    engine::ListenerId a = 0, b = 0, c = 0;
    void Listen() {
        a = AuthGoogle::LoginGoogleSuccessEvent.AddListener([this] { ++success; });
        b = AuthGoogle::LoginGoogleFailureEvent.AddListener([this] { ++failure; });
        c = AuthManager::LogoutEvent.AddListener([this] { ++logout; });
    }
    ~EventCounts() {
        AuthGoogle::LoginGoogleSuccessEvent.RemoveListener(a);
        AuthGoogle::LoginGoogleFailureEvent.RemoveListener(b);
        AuthManager::LogoutEvent.RemoveListener(c);
    }
};

// A chooser that must not be asked.
class UnexpectedChooser final : public AccountChooser {
public:
    void Choose(std::function<void(Result)>) override { ++asked; }
    int asked = 0;
};

class AuthTest : public CloudFixture {};

struct SignInCase {
    const char* name;
    std::function<void(AuthTest&)> act;
    AuthManager::State state;
    int success, failure, logout;
    bool sessionFile;
};

TEST_F(AuthTest, SignInStateMachine) {
    const SignInCase cases[] = {
        {"cancel",
         [](AuthTest& t) {
             AuthGoogle::SetAccountChooser(std::make_shared<FixedAccountChooser>(
                 AccountChooser::Result{AccountChooser::Outcome::Cancelled, {}, 0, {}, {}, false}));
             AuthManager::GoogleLogin();
             t.Pump(Settled);
         },
         AuthManager::State::SignedOut, 0, 1, 0, false},
        {"dialog failure",
         [](AuthTest& t) {
             AuthGoogle::SetAccountChooser(std::make_shared<FixedAccountChooser>(
                 AccountChooser::Result{AccountChooser::Outcome::Failed, {}, 10, "developer error", {}, false}));
             AuthManager::GoogleLogin();
             t.Pump(Settled);
         },
         AuthManager::State::SignedOut, 0, 1, 0, false},
        {"service down at the account step",
         [](AuthTest& t) {
             t.server_->SetFault(cloud_service::Fault::Fail);
             t.SignIn("carol-5e1");
             t.server_->SetFault(cloud_service::Fault::None);
         },
         AuthManager::State::SignedOut, 0, 1, 0, false},
        {"credential failure",
         [](AuthTest& t) {
             AuthGoogle::FirebaseLogin("not-a-token-issued-by-the-service");
             t.Pump(Settled);
         },
         AuthManager::State::SignedOut, 0, 0, 0, false},
        {"success", [](AuthTest& t) { t.SignIn("alice-7c1"); }, AuthManager::State::SignedIn, 1, 0, 0, true},
        {"wrong password for an account there",
         [](AuthTest& t) {
             ASSERT_TRUE(t.SignIn("dave-3f0"));
             AuthManager::Logout();
             EXPECT_FALSE(t.SignIn("dave-3f0", "not-daves-password"));
         },
         AuthManager::State::SignedOut, 1, 1, 1, false},
        {"a listed account without its password is not asked at the service",
         [](AuthTest& t) {
             AuthGoogle::SetAccountChooser(std::make_shared<FixedAccountChooser>(AccountChooser::Result{
                 AccountChooser::Outcome::Chosen, "erin-1a2", 0, {}, {}, false}));
             AuthManager::GoogleLogin();
             t.Pump(Settled);
         },
         AuthManager::State::SignedOut, 0, 1, 0, false},
        {"cancel, then at once success",
         [](AuthTest& t) {
             AuthGoogle::SetAccountChooser(std::make_shared<FixedAccountChooser>(
                 AccountChooser::Result{AccountChooser::Outcome::Cancelled, {}, 0, {}, {}, false}));
             AuthManager::GoogleLogin();
             t.Pump(Settled);
             t.SignIn("alice-7c1");
         },
         AuthManager::State::SignedIn, 1, 1, 0, true},
        {"sign-out, then another account",
         [](AuthTest& t) {
             ASSERT_TRUE(t.SignIn("alice-7c1"));
             std::string first = AuthManager::GetAuthId().value_or("");
             AuthManager::Logout();
             EXPECT_FALSE(AuthManager::GetAuthId().has_value());
             EXPECT_FALSE(engine::KeyValueStore::HasKey(AuthManager::kFirebaseIdKey));
             ASSERT_TRUE(t.SignIn("bob-2d9"));
             EXPECT_NE(AuthManager::GetAuthId().value_or(first), first);
             EXPECT_EQ(RealtimeDatabase::Instance().GetUserId(), AuthManager::GetAuthId().value_or(""));
         },
         AuthManager::State::SignedIn, 2, 0, 1, true},
        {"restart keeps the sign-in without a dialog",
         [](AuthTest& t) {
             ASSERT_TRUE(t.SignIn("alice-7c1"));
             std::string id = *AuthManager::GetAuthId();
             AuthManager::ResetForTests();  // the process ends; the data folder stays
             auto chooser = std::make_shared<UnexpectedChooser>();
             AuthGoogle::SetAccountChooser(chooser);
             AuthManager::OnInit();
             EXPECT_TRUE(AuthManager::AuthState());
             EXPECT_EQ(AuthManager::GetAuthId().value_or(""), id);
             AuthManager::GoogleLogin();  // signed in: nothing happens
             EXPECT_EQ(chooser->asked, 0);
         },
         AuthManager::State::SignedIn, 1, 0, 0, true},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseDevice(c.name);
        AuthManager::OnInit();
        EventCounts events;
        events.Listen();
        c.act(*this);
        EXPECT_EQ(AuthManager::CurrentState(), c.state);
        EXPECT_EQ(AuthManager::AuthState(), c.state == AuthManager::State::SignedIn);
        EXPECT_EQ(events.success, c.success);
        EXPECT_EQ(events.failure, c.failure);
        EXPECT_EQ(events.logout, c.logout);
        EXPECT_EQ(std::filesystem::exists(CloudAuth::SessionFile()), c.sessionFile);
        if (c.sessionFile) {
            struct stat info {};
            ASSERT_EQ(::stat(CloudAuth::SessionFile().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_EQ(engine::KeyValueStore::GetString(AuthManager::kFirebaseIdKey), *AuthManager::GetAuthId());
        }
    }
}

// Each set-up of the sign-in listens to the sign-in results once, and a shut-down one
// leaves no listener behind.
TEST_F(AuthTest, EachSetUpListensOnceAndAShutDownOneNotAtAll) {
    AuthManager::ResetForTests();
    const size_t success = AuthGoogle::LoginGoogleSuccessEvent.ListenerCount();
    const size_t failure = AuthGoogle::LoginGoogleFailureEvent.ListenerCount();
    for (int round = 0; round < 2; ++round) {
        AuthManager::OnInit();
        AuthManager::OnInit();
        EXPECT_EQ(AuthGoogle::LoginGoogleSuccessEvent.ListenerCount(), success + 1) << round;
        EXPECT_EQ(AuthGoogle::LoginGoogleFailureEvent.ListenerCount(), failure + 1) << round;
        AuthManager::ResetForTests();
        EXPECT_EQ(AuthGoogle::LoginGoogleSuccessEvent.ListenerCount(), success) << round;
        EXPECT_EQ(AuthGoogle::LoginGoogleFailureEvent.ListenerCount(), failure) << round;
    }
}

TEST_F(AuthTest, NoTokenAccountOrUserIdReachesTheLog) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    auto session = *AuthManager::CurrentSession();
    RealtimeDatabase::Instance().SaveUserInfo();
    PumpFor(100);
    AuthManager::Logout();
    AuthGoogle::OnGoogleSignInSilently();  // no password is kept, so no sign-in unasked
    Pump(Settled);
    EXPECT_FALSE(AuthManager::AuthState());
    EXPECT_TRUE(LogContains("SignInSilently Error"));
    EXPECT_FALSE(SignIn("alice-7c1", "wrong-password"));
    ASSERT_TRUE(SignIn("alice-7c1"));
    ASSERT_FALSE(sink_->Lines().empty());
    EXPECT_TRUE(LogContains("User signed in successfully"));
    for (const std::string& secret :
         {session.token, session.userId, std::string("alice-7c1"), std::string(kPassword), std::string("wrong-password")})
        EXPECT_FALSE(LogContains(secret)) << "the log shows a secret";
}

TEST_F(AuthTest, SignInRecordsTheSignInTimeForThatUserOnly) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    std::string id = *AuthManager::GetAuthId();
    ASSERT_TRUE(Pump([&] { return store_->GetRecord(id, "userInfo").has_value(); }));
    std::string info = *store_->GetRecord(id, "userInfo");
    EXPECT_EQ(info.size(), std::string("\"2026-01-01 00:00:00\"").size()) << info;
}

TEST_F(AuthTest, AStoredSessionThatIsNotReadableSignsOut) {
    ASSERT_TRUE(CloudAuth::WritePrivateFile(CloudAuth::SessionFile(), "{not json"));
    AuthManager::OnInit();
    EXPECT_FALSE(AuthManager::AuthState());
    EXPECT_FALSE(std::filesystem::exists(CloudAuth::SessionFile()));
}

TEST_F(AuthTest, LocalAccountsKeepCleanNamesMostRecentFirst) {
    EXPECT_TRUE(LocalAccounts::Add(" alice "));
    EXPECT_TRUE(LocalAccounts::Add("bob"));
    EXPECT_FALSE(LocalAccounts::Add(""));
    EXPECT_FALSE(LocalAccounts::Add("tab\there"));
    EXPECT_FALSE(LocalAccounts::Add(std::string(65, 'x')));
    LocalAccounts::MarkUsed("alice");
    EXPECT_EQ(LocalAccounts::List(), (std::vector<std::string>{"alice", "bob"}));
}

}  // namespace
}  // namespace cloud_test

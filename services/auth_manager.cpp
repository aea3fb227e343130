/*
 * Runs a sign-in as a chain of callbacks: account choice, creation of a new account if asked for,
 * identity token, then session. Each step sets the shared state before it starts its work, and its
 * callback goes on only while that state and the attempt number still match. The success event
 * makes AuthManager raise its signed-in flag and save the user info; the failure event lowers the
 * flag. AuthManager::OnInit has to come first, because it subscribes those two callbacks and picks
 * up a kept session. A scene component that survives scene changes calls it.
 */
#include "services/auth_manager.h"

#include <cstdlib>

#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "platform/http_client.h"
#include "services/local_accounts.h"
#include "services/realtime_database.h"

namespace {

// Without a dialog there is no account to choose.
class NoAccountChooser final : public AccountChooser {
public:
    // Calls done before returning, so GoogleLogin fails within the same call. Status 0 and this
    // text give the log line "Got Error:0 no account dialog".
    void Choose(std::function<void(Result)> done) override {
        done(Result{Outcome::Failed, {}, 0, "no account dialog", {}, false});
    }
};

std::shared_ptr<AccountChooser>& Chooser() {
    static std::shared_ptr<AccountChooser> chooser = std::make_shared<NoAccountChooser>();
    return chooser;
}

// Answers that arrive after a sign-out or a reset belong to an attempt nobody waits for.
uint64_t& Attempt() {
    // GoogleLogin, Logout and ResetForTests raise the number; the later steps only read it, so one
    // sign-in keeps one number throughout. If a sign-in runs as 3 and Logout makes it 4, an answer
    // that still carries 3 is dropped.
    static uint64_t attempt = 0;
    return attempt;
}

}  // namespace

// ---- AuthGoogle ----

void AuthGoogle::SetAccountChooser(std::shared_ptr<AccountChooser> chooser) {
    // The pointer is never left null, since GoogleLogin calls through it without a check.
    Chooser() = chooser ? std::move(chooser) : std::make_shared<NoAccountChooser>();
}

void AuthGoogle::OnInit() { config = Config{true, AuthManager::GoogleClientId()}; }

void AuthGoogle::GoogleLogin() {
    // Both are tested because SetAuthState changes the flag without touching the state.
    if (AuthManager::_login || AuthManager::state_ != AuthManager::State::SignedOut) return;
    // The state and the number must be set before Choose runs. A chooser may answer at once, as
    // FixedAccountChooser does, and its answer would be ignored if the state were still SignedOut.
    AuthManager::state_ = AuthManager::State::Choosing;
    uint64_t attempt = ++Attempt();
    // Keeps the chooser alive while it works, even if another one is set meanwhile.
    std::shared_ptr<AccountChooser> chooser = Chooser();
    chooser->Choose([attempt, chooser](AccountChooser::Result result) {
        if (attempt != Attempt() || AuthManager::state_ != AuthManager::State::Choosing) return;
        switch (result.outcome) {
            case AccountChooser::Outcome::Cancelled:
                AuthManager::state_ = AuthManager::State::SignedOut;
                LoginGoogleFailureEvent.Invoke();
                engine::Log::Info("SignIn Cancelled");
                return;
            case AccountChooser::Outcome::Failed:
                AuthManager::state_ = AuthManager::State::SignedOut;
                LoginGoogleFailureEvent.Invoke();
                engine::Log::Info("Got Error:" + std::to_string(result.statusCode) + " " + result.message);
                return;
            case AccountChooser::Outcome::Chosen:
                if (result.newAccount) AddAccount(std::move(result.accountName), std::move(result.password));
                else RequestIdentity(std::move(result.accountName), std::move(result.password), false);
                return;
        }
    });
}

// The state goes back to SignedOut before the event, so a handler that calls GoogleLogin again
// gets past its state check. The reason is logged only when silent is false.
void AuthGoogle::FailIdentity(bool silent, const std::string& why) {
    AuthManager::state_ = AuthManager::State::SignedOut;
    LoginGoogleFailureEvent.Invoke();
    engine::Log::Info(silent ? std::string("SignInSilently Error") : "Got Error:" + why);
}

void AuthGoogle::AddAccount(std::string accountName, std::string password) {
    std::string name = LocalAccounts::Clean(accountName);
    if (name.empty()) return FailIdentity(false, "0 account name not valid");
    if (!LocalAccounts::IsPassword(password)) return FailIdentity(false, "0 password not valid");
    // Adding the account and asking for the token share this state, so RequestIdentity can follow
    // directly under the same attempt number.
    AuthManager::state_ = AuthManager::State::GettingIdentity;
    uint64_t attempt = Attempt();
    platform::HttpClient::Instance().Send(
        CloudClient::AddAccountRequest(name, password),
        [attempt, name, password](platform::HttpResponse response) {
            if (attempt != Attempt() || AuthManager::state_ != AuthManager::State::GettingIdentity) return;
            // A name already taken goes on to the identity step all the same: the password
            // decides there whether it is this player's.
            if (!response.Ok() && response.status != 409)
                return FailIdentity(false, std::to_string(response.status) + " " + CloudClient::Describe(response));
            RequestIdentity(name, password, false);
        });
}

// Checks the name and password again because a chosen existing account comes here without passing
// through AddAccount. Input that fails the checks ends the attempt before a request is sent.
void AuthGoogle::RequestIdentity(std::string accountName, std::string password, bool silent) {
    std::string name = LocalAccounts::Clean(accountName);
    if (name.empty()) return FailIdentity(silent, "0 account name not valid");
    if (!LocalAccounts::IsPassword(password)) return FailIdentity(silent, "0 password not valid");
    AuthManager::state_ = AuthManager::State::GettingIdentity;
    uint64_t attempt = Attempt();
    platform::HttpClient::Instance().Send(
        CloudClient::IdentityRequest(name, password), [attempt, name, silent](platform::HttpResponse response) {
            if (attempt != Attempt() || AuthManager::state_ != AuthManager::State::GettingIdentity) return;
            auto idToken = CloudClient::ReadIdToken(response);
            if (!idToken) {
                // 401 and 429 get fixed texts and other statuses the client's description. A wrong
                // password, for example, gives "401 account name or password not valid".
                std::string why = std::to_string(response.status) + " " +
                                  (response.status == 401   ? std::string("account name or password not valid")
                                   : response.status == 429 ? std::string("too many failed sign-ins; try again later")
                                                            : CloudClient::Describe(response));
                return FailIdentity(silent, why);
            }
            // Reached only once a token has arrived, so a mistyped name or password never marks an
            // account as used.
            LocalAccounts::MarkUsed(name);
            engine::Log::Info(silent ? "SignInSilently Succeed" : "Google Sign In Successful");
            FirebaseLogin(std::move(*idToken));
        });
}

void AuthGoogle::OnGoogleSignInSilently() {
    if (AuthManager::_login || AuthManager::state_ != AuthManager::State::SignedOut) return;
    // No password is kept on the device, so there is nothing to sign in with unasked.
    engine::Log::Info("SignInSilently Error");
}

void AuthGoogle::FirebaseLogin(std::string idToken) {
    AuthManager::state_ = AuthManager::State::SigningIn;
    uint64_t attempt = Attempt();
    platform::HttpClient::Instance().Send(
        CloudClient::SessionRequest(idToken), [attempt](platform::HttpResponse response) {
            if (attempt != Attempt() || AuthManager::state_ != AuthManager::State::SigningIn) return;
            auto session = CloudClient::ReadSession(response);
            if (!session) {
                AuthManager::state_ = AuthManager::State::SignedOut;
                if (response.errorKind == platform::HttpErrorKind::Canceled)
                    engine::Log::Error("SignInWithCredentialAsync was canceled.");
                else
                    engine::Log::Error("SignInWithCredentialAsync encountered an error: " +
                                       CloudClient::Describe(response));
                return;
            }
            // The id is copied first because the session is moved away on the next line and the id
            // is still needed for the key-value store.
            std::string userId = session->userId;
            // The session is handed over and the state set before the success event, so handlers
            // already see SignedIn.
            if (AuthManager::_auth) AuthManager::_auth->SignIn(std::move(*session));
            AuthManager::state_ = AuthManager::State::SignedIn;
            LoginGoogleSuccessEvent.Invoke();
            engine::Log::Info("User signed in successfully");
            engine::KeyValueStore::SetString(AuthManager::kFirebaseIdKey, userId);
            engine::KeyValueStore::Save();
        });
}

// ---- AuthManager ----

std::string AuthManager::GoogleClientId() {
    const char* id = std::getenv("BUBBLE_SIGNIN_CLIENT_ID");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return id ? id : "";
}

void AuthManager::OnInit() {
    // A second run would subscribe the callbacks again, so later calls return here.
    if (_init) return;
    _auth = &CloudAuth::DefaultInstance();
    // A session that is already there sets the flag and the state directly. No success event is
    // raised, so SaveUserInfo is not called on this path.
    _login = _auth->CurrentUser().has_value();
    state_ = _login ? State::SignedIn : State::SignedOut;
    success_ = AuthGoogle::LoginGoogleSuccessEvent.Subscribe([] { LoginGoogleSuccessCallback(); });
    failure_ = AuthGoogle::LoginGoogleFailureEvent.Subscribe([] { LoginGoogleFailureCallback(); });
    AuthGoogle::OnInit();
    _init = true;
}

void AuthManager::GoogleLogin() {
    if (!_init) return;
    AuthGoogle::GoogleLogin();
    engine::Log::Info("Google Login");
}

void AuthManager::LoginGoogleSuccessCallback() {
    _login = true;
    RealtimeDatabase::Instance().SaveUserInfo();
    engine::Log::Info("LoginGoogleSuccessCallback");
}

void AuthManager::LoginGoogleFailureCallback() { _login = false; }

// Works from any state, also in the middle of a sign-in. LogoutEvent comes last, so its handlers
// find the flag and state cleared and may start a new sign-in.
void AuthManager::Logout() {
    engine::KeyValueStore::DeleteKey(kFirebaseIdKey);
    engine::KeyValueStore::Save();
    if (_auth) _auth->SignOut();
    ++Attempt();  // an attempt under way ends here
    _login = false;
    state_ = State::SignedOut;
    RealtimeDatabase::Instance().DropUserId();
    LogoutEvent.Invoke();
    engine::Log::Info("Auth Logouts");
}

std::optional<std::string> AuthManager::GetAuthId() {
    if (!_auth) return std::nullopt;
    const auto& user = _auth->CurrentUser();
    if (!user) return std::nullopt;
    return user->userId;
}

// The session is returned by value, so a caller's copy does not change when the player signs out
// later.
std::optional<CloudSession> AuthManager::CurrentSession() {
    if (!_auth) return std::nullopt;
    return _auth->CurrentUser();
}

void AuthManager::Shutdown() {
    success_.Reset();
    failure_.Reset();
}

void AuthManager::ResetForTests() {
    // The subscriptions are dropped here and _init is cleared below, so the next OnInit starts
    // over with one subscription per event.
    Shutdown();
    ++Attempt();
    CloudAuth::DefaultInstance().Reload();
    _auth = nullptr;
    _login = false;
    _init = false;
    state_ = State::SignedOut;
    AuthGoogle::SetAccountChooser(nullptr);
    RealtimeDatabase::ResetForTests();
}

// ---- AuthManagerMono ----

AuthManagerMono& AuthManagerMono::Instance() {
    if (_instance.Live()) return *_instance.Get();
    engine::GameObject& object = engine::GameObject::Create("AuthManagerMono");
    engine::DontDestroyOnLoad(object);
    return object.AddComponent<AuthManagerMono>();
}

void AuthManagerMono::Awake() {
    // A second manager destroys its own object and returns before OnInit, leaving the first one in
    // charge.
    if (_instance.Live() && _instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    _instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
    AuthManager::OnInit();
}

void AuthManagerMono::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here. The check keeps it from dropping the
    // subscriptions the first manager still relies on.
    if (_instance.Get() == this) AuthManager::Shutdown();
}

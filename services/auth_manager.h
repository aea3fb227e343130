#pragma once
// Sign-in with a local account at the game's cloud service.
//
// Two steps, as on a phone: the account step (`AuthGoogle`) lets the player pick an account
// in the "choose account" dialog and type its password (or add a new account with the
// password it is to have) and gets an identity token for it from the service; the
// credential step (`AuthGoogle::FirebaseLogin`) exchanges that token for a session whose
// user id names the player's cloud records. `AuthManager` holds the signed-in flag, the
// authentication instance (CloudAuth) and sign-out.
//
//   SignedOut --GoogleLogin--> Choosing --account--> GettingIdentity --token--> SigningIn
//   SigningIn --session--> SignedIn (success event)    SignedIn --Logout--> SignedOut
//   Choosing: cancel or failure -> SignedOut with the failure event
//   GettingIdentity: failure -> SignedOut with the failure event
//   SigningIn: failure -> SignedOut without an event
//
// The session is stored (CloudAuth), so a restart starts signed in without a dialog. The
// user id always comes from the live session; the key-value copy "FirebaseId" is written for
// the record but never read. No token, password, account name or user id is ever logged,
// and no password is kept on the device: a silent sign-in, having none, fails.
//
// Main thread only: network answers arrive through the HTTP client's per-frame hand-over.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/object/component.h"
#include "engine/ui/ui_event.h"
#include "services/cloud_auth.h"
#include "services/cloud_client.h"

// The account dialog. Choose shows it and calls done exactly once, on the main thread,
// possibly in a later frame. The default chooser (no dialog available) answers Failed.
class AccountChooser {
public:
    enum class Outcome { Chosen, Cancelled, Failed };
    struct Result {
        Outcome outcome = Outcome::Cancelled;
        std::string accountName;  // Chosen
        int statusCode = 0;       // Failed
        std::string message;      // Failed; no personal data
        std::string password;     // Chosen
        bool newAccount = false;  // Chosen: add the account with this password first
    };
    virtual ~AccountChooser() = default;
    virtual void Choose(std::function<void(Result)> done) = 0;
};

// Answers at once with a fixed result (the console command, tests).
class FixedAccountChooser final : public AccountChooser {
public:
    explicit FixedAccountChooser(AccountChooser::Result result) : result_(std::move(result)) {}
    // An account and its password; newAccount adds it first (an account already there with
    // this password signs in all the same).
    static std::shared_ptr<FixedAccountChooser> Account(std::string name, std::string password,
                                                        bool newAccount = true) {
        return std::make_shared<FixedAccountChooser>(
            Result{Outcome::Chosen, std::move(name), 0, {}, std::move(password), newAccount});
    }
    void Choose(std::function<void(Result)> done) override { done(result_); }

private:
    Result result_;
};

class AuthGoogle {
public:
    // Every option of the account step; only the identity-token request matters here.
    struct Config {
        bool requestIdToken;
        std::string webClientId;
    };

    static inline engine::UiEvent<> LoginGoogleSuccessEvent;
    static inline engine::UiEvent<> LoginGoogleFailureEvent;

    static void OnInit();
    // Starts the interactive sign-in; nothing while signed in or while one is under way.
    static void GoogleLogin();
    // The credential step with the identity token of the account step.
    static void FirebaseLogin(std::string idToken);
    // Signs in with the most recently used local account, without a dialog.
    static void OnGoogleSignInSilently();

    // The dialog the account step shows; null restores the default.
    static void SetAccountChooser(std::shared_ptr<AccountChooser> chooser);
    static const Config& GetConfig() { return config; }

private:
    friend class AuthManager;
    static void AddAccount(std::string accountName, std::string password);
    static void RequestIdentity(std::string accountName, std::string password, bool silent);
    static void FailIdentity(bool silent, const std::string& why);
    static inline Config config{};
};

class AuthManager {
public:
    enum class State { SignedOut, Choosing, GettingIdentity, SigningIn, SignedIn };
    static constexpr std::string_view kFirebaseIdKey = "FirebaseId";

    static inline engine::UiEvent<> LogoutEvent;

    // Starts the sign-in state once: reads a kept session, subscribes the callbacks.
    static void OnInit();
    static bool AuthState() { return _login; }
    static void SetAuthState(bool value) { _login = value; }
    static CloudAuth* Auth() { return _auth; }
    static void GoogleLogin();
    static void Logout();
    // The user id of the live session, or nullopt when nobody is signed in.
    static std::optional<std::string> GetAuthId();
    // The live session (its token authorises cloud requests).
    static std::optional<CloudSession> CurrentSession();
    static void Shutdown();

    static State CurrentState() { return state_; }
    static bool IsInitialized() { return _init; }
    // The web client id setting ($BUBBLE_SIGNIN_CLIENT_ID; empty on desktop).
    static std::string GoogleClientId();

    // Forgets every flag, subscription and the in-memory session (tests, a new data folder).
    static void ResetForTests();

private:
    friend class AuthGoogle;
    static void LoginGoogleSuccessCallback();
    static void LoginGoogleFailureCallback();

    static inline CloudAuth* _auth = nullptr;
    static inline bool _login = false;
    static inline bool _init = false;
    static inline State state_ = State::SignedOut;
    static inline engine::Subscription success_, failure_;
};

// The scene component that starts the sign-in state and survives scene changes.
class AuthManagerMono final : public engine::Component {
public:
    // The manager, made on a surviving object on first use.
    static AuthManagerMono& Instance();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<AuthManagerMono> _instance;
};

#include "app/shell_services.h"

#include "core/services.h"
#include "services/auth_manager.h"
#include "services/cloud_save_panel.h"
#include "shell/menu/menu_services.h"

namespace app {

namespace {

// The menu's account is the cloud sign-in; its events reach the bars and the settings.
class CloudAccount final : public Shell::IAccount {
public:
    CloudAccount()
        : signIn_(AuthGoogle::LoginGoogleSuccessEvent.AddListener([this] { Notify(true); })),
          logout_(AuthManager::LogoutEvent.AddListener([this] { Notify(false); })) {}
    // The events are static and outlive the registry that owns this account.
    ~CloudAccount() override {
        AuthGoogle::LoginGoogleSuccessEvent.RemoveListener(signIn_);
        AuthManager::LogoutEvent.RemoveListener(logout_);
    }
    CloudAccount(const CloudAccount&) = delete;
    CloudAccount& operator=(const CloudAccount&) = delete;
    bool AuthState() override { return AuthManager::AuthState(); }
    void GoogleLogin() override { AuthManager::GoogleLogin(); }
    void Logout() override { AuthManager::Logout(); }

private:
    engine::ListenerId signIn_;
    engine::ListenerId logout_;
};

// The features the online services hold; the others are answered by the screens that
// provide their own on top of this one.
class OnlineFeatures final : public Shell::IMenuFeatures {
public:
    bool Open(Shell::MenuFeature feature, int) override {
        if (feature != Shell::MenuFeature::CloudSave) return false;
        CloudSavePanel::Open().Show();
        return true;
    }
};

}  // namespace

void ProvideShellServices() {
    Common::Services::Provide<Shell::IAccount, CloudAccount>();
    Common::Services::Provide<Shell::IMenuFeatures, OnlineFeatures>();
}

}  // namespace app

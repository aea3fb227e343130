#include "services/menu_account.h"

#include "core/services.h"
#include "services/auth_manager.h"
#include "services/cloud_save_panel.h"
#include "ui/menu_services.h"

namespace Services {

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

}  // namespace

void ProvideMenuAccount() {
    Common::Services::Provide<Shell::IAccount, CloudAccount>();
    Shell::MenuTable().Register(Shell::MenuFeature::CloudSave, {[](int) {
                                                                    CloudSavePanel::Open().Show();
                                                                    return true;
                                                                },
                                                                {}, {}});
}

}  // namespace Services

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
        : signIn_(AuthGoogle::LoginGoogleSuccessEvent.Subscribe([this] { Notify(true); })),
          logout_(AuthManager::LogoutEvent.Subscribe([this] { Notify(false); })) {}
    CloudAccount(const CloudAccount&) = delete;
    CloudAccount& operator=(const CloudAccount&) = delete;
    bool AuthState() override { return AuthManager::AuthState(); }
    void GoogleLogin() override { AuthManager::GoogleLogin(); }
    void Logout() override { AuthManager::Logout(); }

private:
    // The events are static and outlive the registry that owns this account.
    engine::Subscription signIn_;
    engine::Subscription logout_;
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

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
    CloudAccount() {
        AuthGoogle::LoginGoogleSuccessEvent.AddListener([this] { Notify(true); });
        AuthManager::LogoutEvent.AddListener([this] { Notify(false); });
    }
    bool AuthState() override { return AuthManager::AuthState(); }
    void GoogleLogin() override { AuthManager::GoogleLogin(); }
    void Logout() override { AuthManager::Logout(); }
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

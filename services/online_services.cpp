/*
 * Starts the sign-in, cloud and analytics services and adds a console command that drives them by
 * hand. StartOnlineServices sets the address and the account chooser before it asks for the
 * sign-in component, and registers the command last. The command handler takes its first word as
 * the action and goes through the same sign-in manager and save panel as the menu, so their state
 * decides what happens.
 */
#include "services/online_services.h"

#include <memory>

#include "engine/console/debug_console.h"
#include "engine/base/log.h"
#include "services/auth_manager.h"
#include "services/cloud_client.h"
#include "services/cloud_save_panel.h"
#include "core/global.h"
#include "services/choose_account_panel.h"
#include "services/vivi_bus_class.h"
#include "services/vivi_ga_manager.h"

namespace Services {
namespace {

void Print(std::string line) { engine::DebugConsole::Print(std::move(line)); }

// There is no default case, so a compiler can warn when a new State lacks a text; the return after
// the switch serves values outside the enum.
const char* StateText(AuthManager::State state) {
    switch (state) {
        case AuthManager::State::SignedOut: return "signed out";
        case AuthManager::State::Choosing: return "choosing an account";
        case AuthManager::State::GettingIdentity: return "checking the account";
        case AuthManager::State::SigningIn: return "signing in";
        case AuthManager::State::SignedIn: return "signed in";
    }
    return "?";
}

void Cloud(const std::vector<std::string>& args) {
    std::string what = args.empty() ? "status" : args[0];
    if (what == "signin") {
        // args[0] is the action itself, so size 2 means a name without a password, which only gets
        // the usage text.
        if (args.size() == 2) {
            Print("cloud: signin NAME PASSWORD (the password of 8 characters or more it has, or is to have)");
        } else if (args.size() > 2) {
            // One sign-in with this account (added first when new), then the dialog again.
            AuthGoogle::SetAccountChooser(FixedAccountChooser::Account(args[1], args[2]));
            AuthManager::GoogleLogin();
            AuthGoogle::SetAccountChooser(ChooseAccountPanel::Chooser());
        } else {
            AuthManager::GoogleLogin();
        }
    } else if (what == "signout") {
        AuthManager::Logout();
    } else if (what == "upload" || what == "download") {
        CloudSavePanel& panel = CloudSavePanel::Open();
        panel.Show();
        // Answered here, because a click that starts nothing leaves IsBusy false and would be
        // reported below as a missing sign-in.
        if (what == "upload" && Common::Global::Config::save.uploaded) {
            Print("cloud: the cloud copy is the current save");
            return;
        }
        if (what == "upload") panel.OnUploadClick();
        else panel.OnDownloadClick();
        if (!panel.IsBusy()) Print("cloud: sign in first");
    } else if (what == "status") {
        Print(std::string("cloud: ") + StateText(AuthManager::CurrentState()) + " at " + CloudClient::BaseUrl());
    } else {
        Print("cloud: signin [account password] | signout | upload | download | status");
    }
}

}  // namespace

void RegisterCloudConsoleCommands() {
    engine::DebugConsole::Register("cloud", "cloud signin [account] | signout | upload | download | status", Cloud);
}

void StartOnlineServices(const std::string& cloudUrl) {
    RegisterVIviBusClass();
    // An empty address leaves the client's current base URL alone.
    if (!cloudUrl.empty()) CloudClient::SetBaseUrl(cloudUrl);
    AuthGoogle::SetAccountChooser(ChooseAccountPanel::Chooser());
    AuthManagerMono::Instance();
    VIviGAManager::Create();
    RegisterCloudConsoleCommands();
}

}  // namespace Services

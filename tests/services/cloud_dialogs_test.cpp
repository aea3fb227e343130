#include "services/choose_account_panel.h"

#include <optional>

#include "cloud_fixture.h"
#include "engine/base/resources.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_look.h"
#include "services/cloud_save_panel.h"
#include "engine/console/debug_console.h"
#include "services/local_accounts.h"
#include "services/online_services.h"

namespace cloud_test {
namespace {

class CloudDialogsTest : public CloudFixture {
public:
    std::optional<AccountChooser::Result> answer;
    int answers = 0;
    ChooseAccountPanel* OpenDialog() {
        return ChooseAccountPanel::Open([this](AccountChooser::Result r) {
            answer = r;
            ++answers;
        });
    }
    static engine::Button* ButtonAt(engine::Component& panel, const char* path) {
        engine::GameObject* node = engine::ui::FindNode(panel.GetGameObject(), path);
        return node ? node->GetComponent<engine::Button>() : nullptr;
    }
};

TEST_F(CloudDialogsTest, TheDialogOffersTheLocalAccountsMostRecentFirst) {
    LocalAccounts::Add("bob");
    LocalAccounts::Add("alice");
    ChooseAccountPanel* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Accounts(), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_TRUE(engine::ui::FindNode(dialog->GetGameObject(), "Popup/List/Account1")->IsActiveSelf());
    EXPECT_FALSE(engine::ui::FindNode(dialog->GetGameObject(), "Popup/List/Account2")->IsActiveSelf());
    ButtonAt(*dialog, "Popup/List/Account1")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Chosen);
    EXPECT_EQ(answer->accountName, "bob");
    engine_->Step();
    EXPECT_EQ(answers, 1);
}

TEST_F(CloudDialogsTest, AddAccountTakesTheTypedNameAndCancelAnswersCancelled) {
    ChooseAccountPanel* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->NameField(), nullptr);
    ButtonAt(*dialog, "Popup/Add")->Click();  // nothing typed: the dialog stays
    EXPECT_FALSE(answer);
    dialog->NameField()->SetText("  carol ");
    ButtonAt(*dialog, "Popup/Add")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->accountName, "carol");
    EXPECT_EQ(LocalAccounts::List(), std::vector<std::string>{"carol"});

    answer.reset();
    dialog = OpenDialog();
    ButtonAt(*dialog, "Popup/Cancel")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Cancelled);

    answer.reset();
    dialog = OpenDialog();
    engine::DestroyImmediate(dialog->GetGameObject());  // a scene change takes it away
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Cancelled);
    EXPECT_EQ(answers, 3);
}

TEST_F(CloudDialogsTest, SignInThroughTheDialog) {
    LocalAccounts::Add("alice-7c1");
    AuthGoogle::SetAccountChooser(ChooseAccountPanel::Chooser());
    AuthManager::OnInit();
    AuthManager::GoogleLogin();
    EXPECT_EQ(AuthManager::CurrentState(), AuthManager::State::Choosing);
    ChooseAccountPanel* dialog = nullptr;
    engine::SceneManager::ForEachRootObject([&](engine::GameObject& root) {
        if (!dialog) dialog = root.GetComponent<ChooseAccountPanel>();
    });
    ASSERT_NE(dialog, nullptr);
    dialog->ChooseRow(0);
    Pump(Settled);
    EXPECT_TRUE(AuthManager::AuthState());
}

TEST_F(CloudDialogsTest, ThePanelsLookFollowsItsButtons) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    CloudSavePanel& panel = CloudSavePanel::Open();
    panel.Show();
    engine::Button* upload = ButtonAt(panel, "Popup/Upload");
    engine::Button* download = ButtonAt(panel, "Popup/Download");
    engine::Button* close = ButtonAt(panel, "Popup/Close");
    ASSERT_TRUE(upload && download && close);
    EXPECT_TRUE(upload->Interactable() && download->Interactable() && close->Interactable());
    upload->Click();
    EXPECT_FALSE(upload->Interactable());
    EXPECT_TRUE(download->Interactable() && close->Interactable()) << "only the upload is off while it runs";
    ASSERT_TRUE(Pump([&] { return !panel.IsBusy(); }));
    EXPECT_FALSE(upload->Interactable());
    EXPECT_TRUE(download->Interactable());
    close->Click();
    EXPECT_FALSE(panel.GetGameObject().IsActiveSelf());
    EXPECT_EQ(&CloudSavePanel::Open(), &panel);
}

#if BUBBLE_DEV
TEST_F(CloudDialogsTest, TheConsoleReachesSignInUploadDownloadAndSignOut) {
    engine::DebugConsole::Reset();
    Services::RegisterCloudConsoleCommands();
    AuthManager::OnInit();
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud signin alice-7c1"));
    ASSERT_TRUE(Pump([] { return AuthManager::AuthState(); }));
    Common::Global::Config::save.curLevelId = 8;
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud upload"));
    ASSERT_TRUE(Pump([&] { return store_->GetRecord(*AuthManager::GetAuthId(), "userData").has_value(); }));
    // The answer reaches the game a little after the service has stored the record.
    EXPECT_TRUE(Pump([] { return Common::Global::Config::save.uploaded; }));

    int restarts = 0;
    engine::SceneManager::Register("Login", 0, [&restarts] { ++restarts; });
    Common::Global::Config::save.curLevelId = 2;
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud download"));
    ASSERT_TRUE(Pump([&] { return restarts > 0; }));
    EXPECT_EQ(Common::Global::Config::save.curLevelId, 8);
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud signout"));
    EXPECT_FALSE(AuthManager::AuthState());
    engine::DebugConsole::Reset();
}
#endif

TEST_F(CloudDialogsTest, WithoutALoginSceneTheRestartReloadsTheActiveScene) {
    int loads = 0;
    engine::SceneManager::Register("Battle", 1, [&loads] { ++loads; });
    engine::SceneManager::LoadSceneNow("Battle");
    CloudSavePanel::RestartGame();
    engine_->Step(2);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(LogContains("no start scene"));
}

}  // namespace
}  // namespace cloud_test

/*
 * Drives the account dialog and the cloud-save panel through their real buttons, against a
 * loopback service where a sign-in or transfer is involved. The dialog reports through a callback
 * that keeps the last result and counts the calls, so a missing answer and a doubled one both
 * show. The panel is judged by which buttons respond, by its popup's scale and by whether it is
 * active. Service answers arrive over later frames, so those tests pump the engine before they
 * check, while the checks right after a click cover what must happen at once.
 */
#include "services/choose_account_panel.h"

#include <optional>

#include "cloud_fixture.h"
#include "engine/base/kv_store.h"
#include "engine/base/resources.h"
#include "engine/object/game_object.h"
#include "engine/tween/tween.h"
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
    // Empty until a dialog answers. A test that opens several dialogs resets it in between, or a
    // stale result would pass for the new one.
    std::optional<AccountChooser::Result> answer;
    // Not reset between dialogs, so it shows when one of them answers twice.
    int answers = 0;
    // The callback writes into the fixture, which is still alive when TearDown destroys a dialog
    // that has not answered.
    ChooseAccountPanel* OpenDialog() {
        return ChooseAccountPanel::Open([this](AccountChooser::Result r) {
            answer = r;
            ++answers;
        });
    }
    // Null means either that the path leads nowhere or that the node there has no button.
    static engine::Button* ButtonAt(engine::Component& panel, const char* path) {
        engine::GameObject* node = engine::ui::FindNode(panel.GetGameObject(), path);
        return node ? node->GetComponent<engine::Button>() : nullptr;
    }
};

TEST_F(CloudDialogsTest, TheDialogOffersTheLocalAccountsMostRecentFirstAndAsksForThePassword) {
    LocalAccounts::Add("bob");
    LocalAccounts::Add("alice");
    ChooseAccountPanel* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // Alice was added last and so comes first. Rows count from zero: Account0 is alice, Account1
    // is bob, and Account2 exists but is switched off.
    EXPECT_EQ(dialog->Accounts(), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_TRUE(engine::ui::FindNode(dialog->GetGameObject(), "Popup/List/Account1")->IsActiveSelf());
    EXPECT_FALSE(engine::ui::FindNode(dialog->GetGameObject(), "Popup/List/Account2")->IsActiveSelf());
    ButtonAt(*dialog, "Popup/List/Account1")->Click();
    EXPECT_FALSE(answer) << "a listed account still needs its password";
    ASSERT_NE(dialog->NameField(), nullptr);
    ASSERT_NE(dialog->PasswordField(), nullptr);
    EXPECT_EQ(dialog->NameField()->GetText(), "bob");
    EXPECT_TRUE(dialog->PasswordField()->IsFocused());
    dialog->PasswordField()->SetText("bobs-secret");
    // One star for each of the eleven characters of "bobs-secret". The field itself keeps the
    // plain text, which the answer hands over below.
    EXPECT_EQ(engine::ui::FindNode(dialog->GetGameObject(), "Popup/Password/Text")->GetComponent<engine::Text>()->GetText(),
              "***********")
        << "the password is shown masked";
    ButtonAt(*dialog, "Popup/SignIn")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Chosen);
    EXPECT_EQ(answer->accountName, "bob");
    EXPECT_EQ(answer->password, "bobs-secret");
    EXPECT_FALSE(answer->newAccount);
    // One more frame gives a second answer, such as one sent while the dialog is taken down, the
    // chance to show in the count.
    engine_->Step();
    EXPECT_EQ(answers, 1);
}

TEST_F(CloudDialogsTest, AddAccountTakesTheTypedNameAndPasswordAndCancelAnswersCancelled) {
    ChooseAccountPanel* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->NameField(), nullptr);
    EXPECT_FALSE(dialog->ShowsRule());
    // No name, no password, a password that is too short, and a name of blanks only. Each pair is
    // tried on both buttons, because adding and signing in must refuse the same input.
    struct Typed {
        const char* name;
        const char* password;
    } refused[] = {{"", "long-enough"}, {"carol", ""}, {"carol", "short"}, {"  ", "long-enough"}};
    for (const Typed& t : refused) {
        dialog->NameField()->SetText(t.name);
        dialog->PasswordField()->SetText(t.password);
        ButtonAt(*dialog, "Popup/Add")->Click();
        ButtonAt(*dialog, "Popup/SignIn")->Click();
        EXPECT_FALSE(answer) << "'" << t.name << "' / '" << t.password << "': the dialog stays";
    }
    // The rule is hidden when the dialog opens and appears once an entry has been refused.
    EXPECT_TRUE(dialog->ShowsRule());
    // The name may be stored only after the entry is accepted; "carol" was refused twice with a
    // bad password and must not be listed.
    EXPECT_TRUE(LocalAccounts::List().empty());
    // The blanks around the name are trimmed before it is answered and stored.
    dialog->NameField()->SetText("  carol ");
    dialog->PasswordField()->SetText("carols-secret");
    ButtonAt(*dialog, "Popup/Add")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->accountName, "carol");
    EXPECT_EQ(answer->password, "carols-secret");
    EXPECT_TRUE(answer->newAccount);
    EXPECT_EQ(LocalAccounts::List(), std::vector<std::string>{"carol"});
    // Searches the raw stored text, so a password kept under any field of the entry would be
    // found.
    EXPECT_EQ(engine::KeyValueStore::GetString(LocalAccounts::kKey).find("carols-secret"), std::string::npos)
        << "no password is kept on the device";

    answer.reset();
    dialog = OpenDialog();
    ButtonAt(*dialog, "Popup/Cancel")->Click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Cancelled);

    answer.reset();
    dialog = OpenDialog();
    // No button is pressed here. Destruction has to answer as well, or whoever waits for the
    // choice would wait forever.
    engine::DestroyImmediate(dialog->GetGameObject());  // a scene change takes it away
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Cancelled);
    // One answer each for the add, the cancel and the destroyed dialog.
    EXPECT_EQ(answers, 3);
}

TEST_F(CloudDialogsTest, SignInThroughTheDialog) {
    // The account exists at the service with its password; this device lists it.
    ASSERT_TRUE(platform::HttpClient::Perform(CloudClient::AddAccountRequest("alice-7c1", kPassword)).Ok());
    LocalAccounts::Add("alice-7c1");
    // With this chooser GoogleLogin opens the real dialog and waits in Choosing until it answers.
    AuthGoogle::SetAccountChooser(ChooseAccountPanel::Chooser());
    AuthManager::OnInit();
    // GoogleLogin does not return the dialog, so it is looked up among the root objects. The first
    // match wins, so no dialog of an earlier attempt may still be there.
    auto openDialog = [] {
        AuthManager::GoogleLogin();
        EXPECT_EQ(AuthManager::CurrentState(), AuthManager::State::Choosing);
        ChooseAccountPanel* dialog = nullptr;
        engine::SceneManager::ForEachRootObject([&](engine::GameObject& root) {
            if (!dialog) dialog = root.GetComponent<ChooseAccountPanel>();
        });
        return dialog;
    };
    ChooseAccountPanel* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->ChooseRow(0);
    dialog->PasswordField()->SetText("not-the-password");
    dialog->SignIn();
    // Settled holds for signed in and signed out alike, so the wait also ends when the password is
    // refused.
    Pump(Settled);
    EXPECT_FALSE(AuthManager::AuthState()) << "a wrong password signs nobody in";

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->ChooseRow(0);
    dialog->PasswordField()->SetText(kPassword);
    dialog->SignIn();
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
    // The upload button stays off after the upload has finished, and only the download is on offer
    // again.
    EXPECT_FALSE(upload->Interactable());
    EXPECT_TRUE(download->Interactable());
    close->Click();
    EXPECT_FALSE(panel.GetGameObject().IsActiveSelf());
    // Close hides the panel without destroying it, so opening again gives the same object.
    EXPECT_EQ(&CloudSavePanel::Open(), &panel);
}

// Both dialogs are panels of kind None: they pop in at once, like every panel, and close
// through the panel manager.
TEST_F(CloudDialogsTest, BothDialogsPopInAtOnceAndCloseThroughThePanelManager) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    CloudSavePanel& panel = CloudSavePanel::Open();
    EXPECT_EQ(panel.panelType, Common::PanelType::None);
    EXPECT_FALSE(panel.GetGameObject().IsActiveSelf()) << "made, not yet shown";
    ASSERT_TRUE(panel.popup.Live());
    int shown = 0;
    // Set before Show, because the callback runs inside that call, before any frame is stepped.
    panel.onShow = [&shown] { ++shown; };
    panel.Show();
    EXPECT_EQ(shown, 1) << "the panel manager popped it in at once";
    EXPECT_TRUE(panel.IsShown());
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_EQ(panel.popup->GetTransform().LocalScale().x, 0.f) << "the pop-in starts from nothing";
    // The scale moves only as frames pass; 700 ms is enough for the pop-in to reach full size.
    PumpFor(700);
    EXPECT_FLOAT_EQ(panel.popup->GetTransform().LocalScale().x, 1.f);
    ButtonAt(panel, "Popup/Close")->Click();
    EXPECT_FALSE(panel.IsShown());
    EXPECT_FALSE(panel.IsOpen());
    // Back to zero at once, so the next pop-in starts from nothing again.
    EXPECT_EQ(panel.popup->GetTransform().LocalScale().x, 0.f);

    ChooseAccountPanel* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->panelType, Common::PanelType::None);
    // Open already shows this dialog, whereas the cloud-save panel waits for Show.
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_TRUE(dialog->popup.Live());
    EXPECT_LT(dialog->popup->GetTransform().LocalScale().x, 1.f);
    // The pop-in is still running here, so it is ended before the popup it scales is destroyed.
    engine::TweenManager::KillAll(false);
}

TEST_F(CloudDialogsTest, ADialogStillWaitingWhenAnotherOpensAnswersCancelled) {
    ChooseAccountPanel* first = OpenDialog();
    ASSERT_NE(first, nullptr);
    // Lets the test ask later whether the first dialog still exists, when the plain pointer may no
    // longer be used.
    engine::Ref<ChooseAccountPanel> firstRef(*first);
    ChooseAccountPanel* second = OpenDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The first dialog answers during the second Open, with no frame in between.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, AccountChooser::Outcome::Cancelled);
    EXPECT_EQ(answers, 1);
    engine_->Step();
    EXPECT_FALSE(firstRef.Live());
    second->Cancel();
    engine_->Step();
    EXPECT_EQ(answers, 2) << "each dialog answers once";
}

#if BUBBLE_DEV
TEST_F(CloudDialogsTest, TheConsoleReachesSignInUploadDownloadAndSignOut) {
    engine::DebugConsole::Reset();
    Services::RegisterCloudConsoleCommands();
    AuthManager::OnInit();
    // Execute returns before the service has answered, so the sign-in itself is awaited on the
    // next line.
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud signin alice-7c1 correct-horse-7"));
    ASSERT_TRUE(Pump([] { return AuthManager::AuthState(); }));
    Common::Global::Config::save.curLevelId = 8;
    ASSERT_TRUE(engine::DebugConsole::Execute("cloud upload"));
    ASSERT_TRUE(Pump([&] { return store_->GetRecord(*AuthManager::GetAuthId(), "userData").has_value(); }));
    // The answer reaches the game a little after the service has stored the record.
    EXPECT_TRUE(Pump([] { return Common::Global::Config::save.uploaded; }));

    int restarts = 0;
    engine::SceneManager::Register("Login", 0, [&restarts] { ++restarts; });
    // Differs from the uploaded level 8, so finding 8 after the download proves that it came from
    // the cloud.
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
    // One load from LoadSceneNow and one from the restart, which falls back to the active scene as
    // no "Login" is registered.
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(LogContains("no start scene"));
}

}  // namespace
}  // namespace cloud_test

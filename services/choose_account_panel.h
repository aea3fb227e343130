#pragma once
// The "choose account" dialog of the sign-in: the local accounts of this device (most
// recent first, up to five), a name field, a password field (shown masked), "sign in",
// "add account" and cancel. Its look is "UI/ChooseAccountPanel". Picking a listed account
// puts its name in the name field and asks for its password. "Sign in" answers Chosen with
// the name and password, "add account" the same as a new account; with no usable name or a
// password shorter than 8 characters the dialog stays and shows the rule. Cancel, or the
// dialog going away unanswered, answers Cancelled; a dialog that cannot be built answers
// Failed. The answer is given exactly once, on the main thread. A panel of kind None: it
// pops in at once over what is open and closes through the panel manager; a dialog still
// waiting when another opens answers Cancelled.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "services/auth_manager.h"
#include "ui/panel.h"

using ChooseAccountDone = std::function<void(AccountChooser::Result)>;

class ChooseAccountPanel final : public Common::PanelOf<ChooseAccountDone> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/ChooseAccountPanel";
    static constexpr int kRows = 5;
    using Done = ChooseAccountDone;

    // The dialog as the sign-in's account chooser.
    static std::shared_ptr<AccountChooser> Chooser();
    // Shows a new dialog through the panel manager; null (after answering Failed) when it
    // cannot be built.
    static ChooseAccountPanel* Open(Done done);
    // Takes the answer to give and lists this device's accounts.
    void Init(const Done& done) override;

    // Picks a listed account: its name goes to the name field, the focus to the password.
    void ChooseRow(int row);
    void SignIn();
    void AddAccount();
    void Cancel();
    const std::vector<std::string>& Accounts() const { return accounts_; }
    engine::InputField* NameField() const { return nameField_.Get(); }
    engine::InputField* PasswordField() const { return passwordField_.Get(); }
    // The password rule is on show (a sign-in was refused before it reached the service).
    bool ShowsRule() const;

protected:
    void BindLook() override;
    void OnDestroy() override;

private:
    void Answer(AccountChooser::Result result);
    // Answers Chosen when the fields hold a usable name and password; else shows the rule.
    void Submit(bool newAccount);
    engine::InputField* MakeField(const std::string& path, int limit);

    Done done_;
    std::vector<std::string> accounts_;
    engine::Ref<engine::InputField> nameField_, passwordField_;
    engine::Ref<engine::GameObject> rule_;
    engine::Ref<engine::GameObject> rows_[kRows];
    engine::Ref<engine::Text> labels_[kRows];
};

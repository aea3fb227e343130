/*
 * Runs the dialog that asks for a local account and a password and passes the outcome to one
 * callback. Open builds the panel, Init stores the callback and fills the rows bound by BindLook,
 * and the buttons lead through Submit or Cancel to Answer. The shared state is done_: it is set
 * while an answer is owed and emptied before the callback runs, so Answer and OnDestroy cannot
 * both give one.
 */
#include "services/choose_account_panel.h"

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/ui_look.h"
#include "services/local_accounts.h"

namespace {

// Holds no state, so one instance can serve all callers. The panel pointer from Open is dropped
// because the outcome arrives through the callback.
class DialogChooser final : public AccountChooser {
public:
    void Choose(std::function<void(Result)> done) override { ChooseAccountPanel::Open(std::move(done)); }
};

}  // namespace

std::shared_ptr<AccountChooser> ChooseAccountPanel::Chooser() {
    static std::shared_ptr<AccountChooser> chooser = std::make_shared<DialogChooser>();
    return chooser;
}

ChooseAccountPanel* ChooseAccountPanel::Open(Done done) {
    // A dialog still waiting is answered before another takes its place.
    std::vector<engine::Ref<ChooseAccountPanel>> waiting;
    // Panels are collected first and cancelled afterwards: Cancel destroys an object and runs a
    // callback, and neither should happen while the scene's objects are being walked.
    engine::SceneManager::ForEachRootObject([&waiting](engine::GameObject& root) {
        for (ChooseAccountPanel* panel : root.GetComponentsInChildren<ChooseAccountPanel>(true)) {
            if (panel->done_) waiting.emplace_back(panel);
        }
    });
    for (auto& panel : waiting) {
        // The callback of a panel cancelled earlier in this loop may have destroyed a later one,
        // so each reference is checked again.
        if (panel.Live()) panel->Cancel();
    }
    // Its look is a screen of its own, drawn over everything, so it is built at the scene root;
    // the panel manager shows and hides it.
    ChooseAccountPanel* panel = Common::CreatePanel<ChooseAccountPanel>(nullptr);
    if (!panel) {
        done(AccountChooser::Result{AccountChooser::Outcome::Failed, {}, 0, "the account dialog cannot be shown", {}, false});
        return nullptr;
    }
    // Init comes before Show so that the rows and the callback are in place when the dialog
    // appears.
    panel->Init(done);
    panel->Show();
    return panel;
}

void ChooseAccountPanel::BindLook() {
    for (int row = 0; row < kRows; ++row) {
        std::string path = "Popup/List/Account" + std::to_string(row);
        // Row 0 is looked up as "Popup/List/Account0" and its label as "Popup/List/Account0/Text".
        // A look without that row loses only this entry; the others are still bound.
        if (!engine::ui::Bind(rows_[row], *this, path)) continue;
        engine::ui::Bind(labels_[row], *this, path + "/Text");
        engine::Ref<engine::Button> button;
        // The row index is captured by value, so each button keeps its own number after the loop
        // ends.
        Common::BindButton(button, *this, path, [this, row] { ChooseRow(row); });
    }
    nameField_ = MakeField("Popup/Name", static_cast<int>(LocalAccounts::kMaxNameBytes));
    passwordField_ = MakeField("Popup/Password", static_cast<int>(LocalAccounts::kMaxPasswordBytes));
    if (passwordField_) passwordField_->SetMasked(true);
    if (engine::ui::Bind(rule_, *this, "Popup/Rule")) rule_->SetActive(false);
    engine::Ref<engine::Button> signIn, add, cancel;
    Common::BindButton(signIn, *this, "Popup/SignIn", [this] { SignIn(); });
    Common::BindButton(add, *this, "Popup/Add", [this] { AddAccount(); });
    Common::BindButton(cancel, *this, "Popup/Cancel", [this] { Cancel(); });
}

void ChooseAccountPanel::Init(const Done& done) {
    done_ = done;
    accounts_ = LocalAccounts::List();
    // With seven stored accounts, the first five are kept. ChooseRow checks against this shortened
    // list, so rows and names stay in step.
    if (accounts_.size() > static_cast<size_t>(kRows)) accounts_.resize(kRows);
    for (int row = 0; row < kRows; ++row) {
        // With two accounts, rows 0 and 1 are shown and rows 2 to 4 are hidden.
        const bool used = row < static_cast<int>(accounts_.size());
        if (rows_[row]) rows_[row]->SetActive(used);
        if (used && labels_[row]) labels_[row]->SetText(accounts_[static_cast<size_t>(row)]);
    }
}

// Adds the input component to a node of the look and connects its optional text and placeholder
// children. Returns null when the node itself is absent, which is why the users of both fields
// test them first.
engine::InputField* ChooseAccountPanel::MakeField(const std::string& path, int limit) {
    engine::Ref<engine::GameObject> node;
    if (!engine::ui::Bind(node, *this, path)) return nullptr;
    auto& field = node->AddComponent<engine::InputField>();
    engine::Ref<engine::Text> text, placeholder;
    if (engine::ui::Bind(text, *this, path + "/Text")) field.SetTextComponent(text.Get());
    if (engine::ui::Bind(placeholder, *this, path + "/Placeholder")) field.SetPlaceholder(placeholder.Get());
    field.SetCharacterLimit(limit);
    return &field;
}

bool ChooseAccountPanel::ShowsRule() const { return rule_.Live() && rule_->IsActiveSelf(); }

void ChooseAccountPanel::Answer(AccountChooser::Result result) {
    if (!done_) return;
    Done done = std::move(done_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly; the test
    // at the top and the one in OnDestroy depend on it being empty.
    done_ = nullptr;
    Hide();
    engine::Destroy(GetGameObject());
    // Called last and from a local copy, since the callback may open another dialog. Open then
    // passes over this panel because its done_ is empty.
    done(std::move(result));
}

void ChooseAccountPanel::ChooseRow(int row) {
    // With two accounts, row 2 is out of range and the click is ignored.
    if (row < 0 || row >= static_cast<int>(accounts_.size())) return;
    if (nameField_) nameField_->SetText(accounts_[static_cast<size_t>(row)]);
    if (passwordField_) passwordField_->ActivateInputField();
}

void ChooseAccountPanel::SignIn() { Submit(false); }

void ChooseAccountPanel::AddAccount() { Submit(true); }

void ChooseAccountPanel::Submit(bool newAccount) {
    std::string name = nameField_ ? LocalAccounts::Clean(nameField_->GetText()) : std::string();
    std::string password = passwordField_ ? passwordField_->GetText() : std::string();
    // The name is tested after Clean, while the password is tested and passed on exactly as typed.
    if (name.empty() || !LocalAccounts::IsPassword(password)) {
        if (rule_) rule_->SetActive(true);  // nothing usable typed: the dialog stays
        return;
    }
    // The short-circuit means that a plain sign-in does not touch the stored account list.
    if (newAccount && !LocalAccounts::Add(name)) return;
    Answer({AccountChooser::Outcome::Chosen, name, 0, {}, std::move(password), newAccount});
}

void ChooseAccountPanel::Cancel() { Answer({AccountChooser::Outcome::Cancelled, {}, 0, {}, {}, false}); }

// Covers a panel destroyed from elsewhere. It does not go through Answer, which would hide and
// destroy an object that is already going away.
void ChooseAccountPanel::OnDestroy() {
    if (!done_) return;
    Done done = std::move(done_);
    done_ = nullptr;
    done({AccountChooser::Outcome::Cancelled, {}, 0, {}, {}, false});
}

#pragma once
// The "choose account" dialog of the sign-in: the local accounts of this device (most
// recent first, up to five), a name field with "add account", and cancel. Its look is
// "UI/ChooseAccountPanel". Picking or adding an account answers Chosen; cancel, or the
// dialog going away unanswered, answers Cancelled; a dialog that cannot be built answers
// Failed. The answer is given exactly once, on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "services/auth_manager.h"

class ChooseAccountPanel final : public engine::Component {
public:
    static constexpr const char* kLook = "UI/ChooseAccountPanel";
    static constexpr int kRows = 5;
    using Done = std::function<void(AccountChooser::Result)>;

    // The dialog as the sign-in's account chooser.
    static std::shared_ptr<AccountChooser> Chooser();
    // Builds the dialog at the scene root; null (after answering Failed) when it cannot.
    static ChooseAccountPanel* Open(Done done);

    void ChooseRow(int row);
    void AddAccount();
    void Cancel();
    const std::vector<std::string>& Accounts() const { return accounts_; }
    engine::InputField* NameField() const { return nameField_.Get(); }

protected:
    void OnDestroy() override;

private:
    void Setup(Done done);
    void Answer(AccountChooser::Result result);

    Done done_;
    std::vector<std::string> accounts_;
    engine::Ref<engine::InputField> nameField_;
};

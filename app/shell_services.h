#pragma once
// The shell's services as the desktop game fills them: the account is the cloud sign-in,
// and the menu's features that live in the online services (the cloud save).

namespace app {

void ProvideShellServices();

}  // namespace app

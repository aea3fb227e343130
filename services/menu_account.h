#pragma once
// The menu's account as the desktop game fills it: the cloud sign-in, whose events reach the
// bars and the settings; and the menu's entry of the cloud save.

namespace Services {

void ProvideMenuAccount();

}  // namespace Services

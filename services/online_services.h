#pragma once
// Start-up of the online services: the analytics bus stand-in and its manager, the sign-in
// component, the cloud service's address and, in development builds, the console command
// "cloud" that reaches sign-in, sign-out, upload and download until the menus have buttons.

#include <string>

namespace Services {

// cloudUrl: the service's address; empty keeps $BUBBLE_CLOUD_URL or the loopback default.
void StartOnlineServices(const std::string& cloudUrl);

// "cloud signin [account]", "cloud signout", "cloud upload", "cloud download", "cloud status".
void RegisterCloudConsoleCommands();

}  // namespace Services

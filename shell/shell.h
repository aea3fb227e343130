#pragma once
// The app shell's start-up: the "Login" (0) and "Main" (1) scenes, their looks, and the
// back-key handler that lives for the whole run.

namespace Shell {

void RegisterMainScene();
// Registers both shell scenes and makes the back-key handler.
void InstallShell();

}  // namespace Shell

/*
 * Holds the one set of hooks the launcher calls, created with its defaults on first use.
 */
#include "battle/launcher_services.h"

#include "core/global.h"

namespace Battle {

namespace {

LauncherServices DefaultServices() {
    LauncherServices s;
    s.playSound = [](Common::MusicName name) {
        if (Common::AudioManager* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
    };
    s.onTriggerTask = [](const Manager::TaskEventArg& arg) { Manager::DailyTaskManager::Instance().OnTriggerTask(arg); };
    return s;
}

}  // namespace

LauncherServices& GetLauncherServices() {
    static LauncherServices services = DefaultServices();
    return services;
}

// The new defaults are assigned into the same static object, so references handed out earlier stay
// valid and see the reset hooks.
void ResetLauncherServices() { GetLauncherServices() = DefaultServices(); }

}  // namespace Battle

/*
 * Turns a back press, from the Escape key or from the Android activity, into one action that fits
 * the current scene. Presses from the activity arrive on its own thread through a proxy, which
 * passes them on as callbacks, while Escape is polled in the handler's update; both end in the
 * same method. That method gathers the live state of scene, battle and menu, asks a pure decision
 * function for the action and carries it out. The activity can reach the handler only after its
 * start has handed the proxy over.
 */
#include "shell/menu/back_key.h"

#include "ads/threaded_callback.h"
#include "battle/battle.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/pause_panel.h"
#include "core/global.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "shell/menu/main_menu.h"

namespace Shell {

namespace {

engine::Ref<AndroidInputHandler>& Instance() {
    static engine::Ref<AndroidInputHandler> handler;
    return handler;
}

// The activity's view of the handler: it asks whether to intercept and hands over the back
// key, both from its own thread.
class HostCallback final : public platform::JavaProxy {
public:
    explicit HostCallback(engine::Ref<AndroidInputHandler> handler)
        : platform::JavaProxy(AndroidInputHandler::kHostCallBack), handler_(handler) {}

    // The main thread writes the flag; the activity's thread only reads it.
    void SetBackground(bool value) { background_ = value; }

    platform::JavaValue Invoke(const std::string& method, const platform::JavaArgs&) override {
        if (method == "IsIntercept") {
            const bool value = background_.load();
            engine::Log::Info(std::string("IsIntercept:") + (value ? "True" : "False"));
            return value;
        }
        if (method == "OnApplicationBack") {
            // This runs on the activity's thread, so the key is passed on as a callback instead of
            // being handled here. The lambda checks its reference when it runs, since the handler
            // may be gone by then.
            engine::Ref<AndroidInputHandler> handler = handler_;
            ThreadedCallbackManager::AddCallback([handler] {
                if (AndroidInputHandler* h = handler.Get()) h->EscapeForGame();
            });
            return {};
        }
        throw platform::JavaException(std::string(platform::kNoSuchMethod), method);
    }

private:
    std::atomic<bool> background_{false};
    engine::Ref<AndroidInputHandler> handler_;
};

}  // namespace

// The order of the tests matters: with the pause panel shown over a live HUD the answer is
// Nothing, because pauseShown is tested first. PressPause is returned only when hudLive is true
// and OpenExitPage only when mainLive is true, and EscapeForGame relies on both.
BackAction BackActionFor(std::string_view scene, bool battleLive, bool hudLive, bool pauseShown, bool mainLive) {
    if (scene == "Battle") {
        if (pauseShown) return BackAction::Nothing;
        if (hudLive) return BackAction::PressPause;
        // A battle that is ending (its win panel waiting for the claim) never quits the game.
        return battleLive ? BackAction::Nothing : BackAction::Quit;
    }
    if (scene == "Main") return mainLive ? BackAction::OpenExitPage : BackAction::Quit;
    return BackAction::Quit;
}

AndroidInputHandler& AndroidInputHandler::Ensure() {
    if (AndroidInputHandler* live = Instance().Get(); live && Instance().Live()) return *live;
    engine::GameObject& go = engine::GameObject::Create("AndroidInputHandler");
    engine::DontDestroyOnLoad(go);
    AndroidInputHandler& handler = go.AddComponent<AndroidInputHandler>();
    Instance() = &handler;
    return handler;
}

void AndroidInputHandler::Start() {
    engine::DontDestroyOnLoad(GetGameObject());
    auto callback = std::make_shared<HostCallback>(engine::Ref<AndroidInputHandler>(this));
    callback_ = callback;
    // Registered before the activity is looked up, so the pause state is tracked even when there
    // is no activity. The value goes to two flags: one answers IsInBackGround, the other answers
    // the activity through the proxy.
    engine::Application::AddNoticeListener(*this, [this, callback](engine::AppNotice notice, bool value) {
        if (notice != engine::AppNotice::Pause) return;
        isInBackGround_ = value;
        callback->SetBackground(value);
    });
    try {
        platform::JavaObjectPtr activity = platform::JavaBridge::CurrentActivity();
        if (!activity) {
            engine::Log::Warning("currentActivity is null, skip setHostCallBack");
            return;
        }
        engine::Log::Info("SetHostCallBack");
        platform::JavaBridge::Call(activity, "setHostCallBack", {platform::JavaProxyPtr(callback)});
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("setHostCallBack exception: ") + e.what());
    }
}

void AndroidInputHandler::Update() {
    // Escape is the desktop's back key: always, not only on Android. In a battle the battle's
    // own UI takes it (it also closes its pause panel again), so it is handled once.
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    if (engine::SceneManager::ActiveSceneName() == "Battle") return;
    EscapeForGame();
}

void AndroidInputHandler::EscapeForGame() {
    const std::string scene = engine::SceneManager::ActiveSceneName();
    Battle::Battle* battle = Common::Global::Object::battle.Get();
    Battle::BattleUI* ui = battle ? battle->battleUI.Get() : nullptr;
    Battle::PlayMain* hud = ui ? ui->playMain.Get() : nullptr;
    const bool hudLive = hud && hud->GetGameObject().IsActiveInHierarchy() && hud->pauseBtn.Get() &&
                         hud->pauseBtn->GetGameObject().IsActiveInHierarchy();
    Battle::PausePanel* pause = ui ? ui->pausePanel.Get() : nullptr;
    ::Main* main = Common::Global::Object::main.Get();
    // The cases use hud and main without a null check: PressPause implies hudLive, which needs a
    // HUD with an active pause button, and OpenExitPage implies a non-null main.
    switch (BackActionFor(scene, Common::Global::Object::battle.Live(), hudLive, pause && pause->IsShown(),
                          main != nullptr)) {
        case BackAction::Nothing: break;
        case BackAction::PressPause: hud->pauseBtn->Click(); break;
        case BackAction::OpenExitPage: main->ChangeExitPage(true); break;
        case BackAction::Quit: engine::Application::Quit(); break;
    }
}

}  // namespace Shell

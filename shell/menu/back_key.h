#pragma once
// The back key (Escape on the desktop, and the activity's back call): in a battle it presses
// the pause button, in the main menu it opens the exit page, anywhere else it quits. The
// handler registers the activity's host callback and survives scene changes.

#include <atomic>
#include <memory>

#include "engine/object/component.h"
#include "platform/java_bridge.h"

namespace Shell {

// What the back key does in a scene.
enum class BackAction { Nothing, PressPause, OpenExitPage, Quit };
// The rule: "Battle" presses pause unless the pause panel shows or the battle is ending
// (no pause button to press), "Main" opens the exit page, anything else quits.
BackAction BackActionFor(std::string_view scene, bool battleLive, bool hudLive, bool pauseShown, bool mainLive);

class AndroidInputHandler final : public engine::Component {
public:
    static constexpr const char* kHostCallBack = "com.dazevar.admob.overseasadsbridge.Interface.IHostCallBack";

    // Makes the one handler of the run (survives scene changes).
    static AndroidInputHandler& Ensure();
    void EscapeForGame();
    bool IsInBackGround() const { return isInBackGround_.load(); }

protected:
    void Start() override;
    void Update() override;

private:
    std::atomic<bool> isInBackGround_{false};
    std::shared_ptr<platform::JavaProxy> callback_;
};

}  // namespace Shell

#pragma once
// The one way to wire a button: every click plays the button sound (unless silent), then runs
// the action while its owner lives. In core so that every layer with buttons (ads, the UI
// kit, the screens) wires them the same way.

#include <functional>

#include "engine/base/listeners.h"
#include "engine/base/object.h"
#include "engine/ui/button.h"

namespace Common {

// What a wired click plays before its action. Silent is for a button whose action plays a
// sound of its own or none at all, and for a second listener (a guide's step) on a button
// whose own wiring already plays the click.
enum class ClickSound { Button, Silent };

// A destroyed owner's listener never runs. An empty button is ignored (no listener).
engine::ListenerId WireButton(engine::Button* button, const engine::Object& owner, std::function<void()> onClick,
                              ClickSound sound = ClickSound::Button);
inline engine::ListenerId WireButton(const engine::Ref<engine::Button>& button, const engine::Object& owner,
                                     std::function<void()> onClick, ClickSound sound = ClickSound::Button) {
    return WireButton(button.Get(), owner, std::move(onClick), sound);
}
// WireButton after removing every listener the button had.
inline engine::ListenerId RewireButton(engine::Button* button, const engine::Object& owner,
                                       std::function<void()> onClick, ClickSound sound = ClickSound::Button) {
    if (button) button->onClick.RemoveAllListeners();
    return WireButton(button, owner, std::move(onClick), sound);
}
inline engine::ListenerId RewireButton(const engine::Ref<engine::Button>& button, const engine::Object& owner,
                                       std::function<void()> onClick, ClickSound sound = ClickSound::Button) {
    return RewireButton(button.Get(), owner, std::move(onClick), sound);
}

}  // namespace Common

/*
 * Registers one callback per wired button, tied to the owner, that plays the click sound before it
 * runs the action.
 */
#include "core/button_wiring.h"

#include "core/audio_manager.h"
#include "core/global.h"

namespace Common {

engine::ListenerId WireButton(engine::Button* button, const engine::Object& owner, std::function<void()> onClick,
                              ClickSound sound) {
    if (!button) return engine::kNoListener;
    return button->onClick.AddListener(owner, [onClick = std::move(onClick), sound] {
        if (sound == ClickSound::Button) {
            // Fetched at click time; without an audio manager the action still runs.
            if (auto* audio = Global::Object::audioManager.Get()) audio->PlaySounds(MusicName::Button);
        }
        if (onClick) onClick();
    });
}

}  // namespace Common

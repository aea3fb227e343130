/*
 * Brings a panel's buttons in through the scene's shared Ami, either at once or after the panel's
 * own pop-in time. Both routes drop dead button references first.
 */
#include "shell/level/pop_in.h"

#include "core/global.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"

namespace Shell {

Common::Ami& SceneAmi() {
    if (Common::Ami* ami = Common::Global::Object::ami.Get()) return *ami;
    return engine::GameObject::Create("Ami").AddComponent<Common::Ami>();
}

void PopButtons(const std::vector<engine::Ref<engine::Button>>& buttons) {
    std::vector<engine::Button*> live;
    for (const auto& b : buttons)
        if (engine::Button* button = b.Get()) live.push_back(button);
    SceneAmi().ButtonAmp(live);
}

void PopInButtons(Common::Panel& panel, const std::vector<engine::Ref<engine::Button>>& buttons,
                  std::function<void()> done) {
    std::vector<engine::Button*> live;
    for (const auto& b : buttons)
        if (engine::Button* button = b.Get()) live.push_back(button);
    SceneAmi().ButtonHide(live);
    const float wait = panel.Duration > 0.f ? panel.Duration : Common::Panel::duration;
    engine::Ref<Common::Panel> owner(&panel);
    // The callback owns a copy of the button list, because the caller's vector may be gone by
    // then. The link ties the call to the panel's life, while the IsShown check covers a panel
    // that still exists but was hidden during the wait.
    engine::Tween::DelayedCall(
        wait,
        [owner, buttons, done = std::move(done)] {
            Common::Panel* p = owner.Get();
            if (!p || !p->IsShown()) return;
            PopButtons(buttons);
            if (done) done();
        },
        true)
        .SetLink(panel);
}

}  // namespace Shell

#pragma once
// Small pieces the daily panels share.

#include <functional>
#include <string>
#include <string_view>

#include "core/ad_service.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/task/task.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"

namespace Daily {

// Shows a reward slot: hidden for a code of 0 or less, else the code's icon and the amount
// written through format ("x{0}").
void ShowRewardSlot(engine::GameObject* slot, engine::ui::Image* icon, engine::Text* amount, int code, int number,
                    std::string_view format = "x{0}");

// The localised text of a key, with arguments.
std::string Tr(std::string_view key);
std::string Tr(std::string_view key, std::initializer_list<std::string_view> args);

// A once-a-second countdown on one label, owned by a component. Starting it again replaces
// the running one, so a label never has two; Stop (the panel's OnDisable) ends it.
class LabelCountdown {
public:
    // Each second the label shows text(secondsLeft) from seconds down to 0, then onEnd runs.
    // With seconds at or below 0 only onEnd runs.
    void Start(engine::Component& owner, engine::Ref<engine::Text> label, int seconds,
               std::function<std::string(int)> text, std::function<void()> onEnd);
    void Stop();
    bool Running() const { return routine_.IsRunning(); }

private:
    engine::RoutineHandle routine_;
};

// Offers a rewarded ad: false (nothing shown) when none is ready; onPaid runs only when the ad pays.
bool OfferRewardedAd(Common::AdRewardType type, std::function<void()> onPaid);

// Builds a development scene that shows one panel alone: a camera, a canvas as the panel
// root, and the panel opened through the panel manager.
void BuildPanelScene(const std::function<void()>& show);

}  // namespace Daily

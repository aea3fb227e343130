#pragma once
// The simulated ad SDKs' own visuals: a full-screen ad and a banner strip.
//
// These are what an ad network draws over the game, not game panels: each is a look of its
// own ("UI/SimulatedAdScreen", "UI/SimulatedBanner") on a root canvas drawn above every game
// canvas, and survives scene loads. The full-screen
// ad shows a countdown (on unscaled time, since the game sets its time scale to 0 while an ad
// shows), a close button and a "learn more" button. The banner is a strip at the top or the
// bottom of the screen, its height the screen width / 6.4.
//
// Main thread only. The owner drives the countdown by calling Update once per frame.

#include <functional>
#include <string>

#include "engine/base/object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace platform {

class AdScreen {
public:
    struct FullScreen {
        std::string title;     // "Rewarded ad", ...
        std::string network;   // the network named on the ad
        double seconds = 5.0;  // countdown length
        bool closeEarly = true;  // the close button works before the countdown ends
        std::string doneText = "Close the ad to go on";  // shown once the countdown ran out
        std::function<void()> onCountdownDone;
        std::function<void()> onClose;
        std::function<void()> onLearnMore;
    };

    // Opens the full-screen ad (closing one already open, without its callbacks).
    static void Open(FullScreen ad);
    static bool IsOpen();
    // Advances the countdown by unscaled time; runs onCountdownDone once when it reaches 0.
    static void Update();
    // Seconds left on the countdown (0 when done or closed).
    static double SecondsLeft();
    // The close button's click: closes the ad and runs onClose (when the button works now).
    static bool Close();
    // The "learn more" button's click.
    static void LearnMore();
    // Closes the ad without running its callbacks (the SDK shutting down).
    static void Dismiss();

    // The banner strip: shown at the top or bottom with a label; Hide removes it from view.
    static void ShowBanner(bool top, std::string label, bool transparent);
    static void HideBanner();
    static bool IsBannerShown();
    static bool IsBannerTop();

    // The objects (null when not shown), for tests and input scripts.
    static engine::GameObject* FullScreenObject();
    static engine::Button* CloseButton();
    static engine::Button* LearnMoreButton();
    static engine::GameObject* BannerObject();
};

}  // namespace platform

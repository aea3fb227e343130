/*
 * Draws one simulated full-screen ad and one banner strip, both kept in a single process-wide
 * state. Open replaces the current ad and starts its countdown, Update counts it down and unlocks
 * the close button at zero, and Close tears the ad down before it tells the owner. The banner has
 * its own object and edge in that state and is untouched by opening or closing an ad. A missing
 * look or child only loses that visual, as each part is bound or fetched with a check.
 */
#include "platform/ad_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"

namespace platform {

namespace {

using engine::Color;
using engine::GameObject;

struct State {
    engine::Ref<GameObject> fullScreen;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::Text> closeLabel;
    engine::Ref<engine::Button> close;
    engine::Ref<engine::Button> learnMore;
    AdScreen::FullScreen ad;
    double left = 0.0;
    // Set by Update rather than Open, so even an ad of zero seconds runs onCountdownDone, at its
    // first Update.
    bool done = false;
    engine::Ref<GameObject> banner;
    bool bannerTop = false;
};

State& S() {
    static State state;
    return state;
}

// The look's root, kept over scene loads; a bare root (logged) when the look is missing, so
// the ad's logic still runs and can be closed.
GameObject& LookRoot(std::string_view look) {
    engine::EventSystem::EnsureExists();
    GameObject* root = engine::ui::InstantiateLook(look);
    if (!root) {
        engine::Log::Error("[SimulatedAds] no look " + std::string(look) + "; the ad runs without its screen");
        root = &GameObject::Create(std::string(look));
    }
    engine::DontDestroyOnLoad(*root);
    return *root;
}

// Rounds up so the text never reads "0 s" while time is left: 4.2 gives "5 s", 0.3 gives "1 s",
// and 0 gives doneText.
std::string CountdownText(double left, const std::string& doneText) {
    if (left <= 0.0) return doneText;
    return std::to_string(static_cast<int>(std::ceil(left))) + " s";
}

// Also drops the callbacks held in the ad, so whoever still needs one must take it out first, as
// Close does.
void DestroyFullScreen() {
    State& s = S();
    if (GameObject* go = s.fullScreen.Get()) engine::Destroy(*go);
    s.fullScreen = {};
    s.ad = {};
    s.left = 0.0;
    s.done = false;
}

}  // namespace

void AdScreen::Open(FullScreen ad) {
    DestroyFullScreen();
    State& s = S();
    s.ad = std::move(ad);
    // A negative length counts as zero.
    s.left = std::max(0.0, s.ad.seconds);
    s.done = false;

    GameObject& root = LookRoot("UI/SimulatedAdScreen");
    s.fullScreen = &root;
    engine::Ref<engine::Text> title, network;
    if (engine::ui::Bind(title, root, "Backdrop/Creative/Title")) title->SetText(s.ad.title);
    if (engine::ui::Bind(network, root, "Backdrop/Creative/Network")) network->SetText("Test ad - " + s.ad.network);
    if (engine::ui::Bind(s.countdown, root, "Backdrop/Creative/Countdown"))
        s.countdown->SetText(CountdownText(s.left, s.ad.doneText));
    if (engine::ui::Bind(s.close, root, "Close")) {
        s.close->onClick.AddListener([] { AdScreen::Close(); });
        s.close->SetInteractable(s.ad.closeEarly || s.left <= 0.0);
    }
    if (engine::ui::Bind(s.learnMore, root, "LearnMore"))
        s.learnMore->onClick.AddListener([] { AdScreen::LearnMore(); });
}

bool AdScreen::IsOpen() { return S().fullScreen.Live(); }

void AdScreen::Update() {
    State& s = S();
    if (!s.fullScreen.Live()) return;
    if (s.done) return;
    // Counts real time. With 0.01 s left and a 0.02 s frame the value falls to -0.01, which is set
    // back to 0 below.
    s.left -= engine::Time::UnscaledDeltaTime();
    if (s.left > 0.0) {
        if (engine::Text* t = s.countdown.Get()) t->SetText(CountdownText(s.left, s.ad.doneText));
        return;
    }
    s.left = 0.0;
    s.done = true;
    if (engine::Text* t = s.countdown.Get()) t->SetText(CountdownText(0.0, s.ad.doneText));
    if (engine::Button* b = s.close.Get()) b->SetInteractable(true);
    // Runs a copy, because the callback may close this ad or open another, and that would destroy
    // the stored function while it runs.
    if (auto done = s.ad.onCountdownDone) done();
}

double AdScreen::SecondsLeft() { return IsOpen() ? S().left : 0.0; }

bool AdScreen::Close() {
    State& s = S();
    if (!s.fullScreen.Live()) return false;
    // Guards calls made directly from code too, not just clicks on a button that is still
    // disabled.
    if (!s.done && !s.ad.closeEarly) return false;
    // Taken out before the state is cleared and run after it, so inside onClose the ad is already
    // gone and a new one can be opened.
    std::function<void()> onClose = std::move(s.ad.onClose);
    DestroyFullScreen();
    if (onClose) onClose();
    return true;
}

// Leaves the ad open and does not touch the countdown itself.
void AdScreen::LearnMore() {
    State& s = S();
    if (!s.fullScreen.Live()) return;
    engine::Log::Info("[SimulatedAds] learn more: the advertiser's page would open here");
    if (s.ad.onLearnMore) s.ad.onLearnMore();
}

void AdScreen::Dismiss() { DestroyFullScreen(); }

void AdScreen::ShowBanner(bool top, std::string label, bool transparent) {
    State& s = S();
    if (GameObject* old = s.banner.Get()) {
        // On the same edge the existing strip is shown again as it was built, with its earlier
        // label and colour. A change of edge destroys it and builds a fresh one.
        if (s.bannerTop == top) {
            old->SetActive(true);
            return;
        }
        engine::Destroy(*old);
    }
    s.bannerTop = top;
    GameObject& root = LookRoot("UI/SimulatedBanner");
    s.banner = &root;
    engine::Ref<engine::RectTransform> strip;
    if (engine::ui::Bind(strip, root, "Strip")) {
        const float height = strip->SizeDelta().y;
        strip->SetAnchors({0.5f, top ? 1.f : 0.f}, {0.5f, top ? 1.f : 0.f});
        // Shifts the strip inwards by half its height: with a centred pivot, a height of 100 at
        // the top gives y = -50, so its upper edge meets the screen's.
        strip->SetAnchoredPosition({0.f, top ? -height / 2 : height / 2});
        if (transparent)
            if (auto* image = strip->GetGameObject().GetComponent<engine::ui::Image>()) image->SetColor(Color::Clear());
    }
    engine::Ref<engine::Text> text;
    if (engine::ui::Bind(text, root, "Strip/Creative/Label")) text->SetText(label);
}

void AdScreen::HideBanner() {
    // Only deactivated, so ShowBanner can bring the same object back.
    if (GameObject* go = S().banner.Get()) go->SetActive(false);
}

bool AdScreen::IsBannerShown() {
    GameObject* go = S().banner.Get();
    return go && go->IsActiveSelf();
}

// Keeps the last edge used, even while the banner is hidden; false before the first banner.
bool AdScreen::IsBannerTop() { return S().bannerTop; }

engine::GameObject* AdScreen::FullScreenObject() { return S().fullScreen.Get(); }
engine::Button* AdScreen::CloseButton() { return S().close.Get(); }
engine::Button* AdScreen::LearnMoreButton() { return S().learnMore.Get(); }
engine::GameObject* AdScreen::BannerObject() { return S().banner.Get(); }

}  // namespace platform

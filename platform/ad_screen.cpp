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

namespace platform {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

struct State {
    engine::Ref<GameObject> fullScreen;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::Text> closeLabel;
    engine::Ref<engine::Button> close;
    engine::Ref<engine::Button> learnMore;
    AdScreen::FullScreen ad;
    double left = 0.0;
    bool done = false;
    engine::Ref<GameObject> banner;
    bool bannerTop = false;
};

State& S() {
    static State state;
    return state;
}

GameObject& Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    engine::RectTransform& rt = engine::EnsureRect(go);
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

engine::Text& Label(GameObject& go, const std::string& text, int size, Color color = Color::White()) {
    auto& t = go.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetAlignment(engine::TextAnchor::MiddleCenter);
    t.SetRaycastTarget(false);
    return t;
}

engine::Button& MakeButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                           Color color, const std::string& text, int fontSize) {
    GameObject& go = Node(name, parent, anchor, pos, size);
    go.AddComponent<engine::ui::Image>().SetColor(color);
    auto& button = go.AddComponent<engine::Button>();
    GameObject& label = GameObject::Create("Text", &go);
    engine::EnsureRect(label).Stretch();
    Label(label, text, fontSize);
    return button;
}

GameObject& RootCanvas(const std::string& name, int order) {
    engine::EventSystem::EnsureExists();
    GameObject& root = GameObject::Create(name);
    engine::EnsureRect(root);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(order);
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::GraphicRaycaster>();
    engine::DontDestroyOnLoad(root);
    return root;
}

std::string CountdownText(double left, const std::string& doneText) {
    if (left <= 0.0) return doneText;
    return std::to_string(static_cast<int>(std::ceil(left))) + " s";
}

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
    s.left = std::max(0.0, s.ad.seconds);
    s.done = false;

    GameObject& root = RootCanvas("SimulatedAdScreen", kFullScreenOrder);
    s.fullScreen = &root;
    // The backdrop takes every press, so nothing of the game below can be hit.
    GameObject& back = GameObject::Create("Backdrop", &root);
    engine::EnsureRect(back).Stretch();
    back.AddComponent<engine::ui::Image>().SetColor(Color::FromBytes(18, 22, 38));

    GameObject& card = Node("Creative", &back, {0.5f, 0.5f}, {0.f, 120.f}, {900.f, 900.f});
    card.AddComponent<engine::ui::Image>().SetColor(Color::FromBytes(60, 120, 200));
    Label(Node("Title", &card, {0.5f, 1.f}, {0.f, -120.f}, {860.f, 120.f}), s.ad.title, 72);
    Label(Node("Network", &card, {0.5f, 0.5f}, {0.f, 40.f}, {860.f, 90.f}), "Test ad - " + s.ad.network, 44,
          Color::FromBytes(220, 230, 255));
    s.countdown = &Label(Node("Countdown", &card, {0.5f, 0.f}, {0.f, 160.f}, {860.f, 120.f}), CountdownText(s.left, s.ad.doneText), 64,
                         Color::FromBytes(255, 235, 4));

    s.close = &MakeButton("Close", &root, {1.f, 1.f}, {-110.f, -110.f}, {150.f, 150.f}, Color::FromBytes(40, 40, 40),
                          "X", 64);
    s.close->onClick.AddListener([] { AdScreen::Close(); });
    s.close->SetInteractable(s.ad.closeEarly || s.left <= 0.0);
    s.learnMore = &MakeButton("LearnMore", &root, {0.5f, 0.f}, {0.f, 260.f}, {600.f, 150.f},
                              Color::FromBytes(46, 170, 90), "Learn more", 52);
    s.learnMore->onClick.AddListener([] { AdScreen::LearnMore(); });
}

bool AdScreen::IsOpen() { return S().fullScreen.IsLive(); }

void AdScreen::Update() {
    State& s = S();
    if (!s.fullScreen.IsLive()) return;
    if (s.done) return;
    s.left -= engine::Time::UnscaledDeltaTime();
    if (s.left > 0.0) {
        if (engine::Text* t = s.countdown.Get()) t->SetText(CountdownText(s.left, s.ad.doneText));
        return;
    }
    s.left = 0.0;
    s.done = true;
    if (engine::Text* t = s.countdown.Get()) t->SetText(CountdownText(0.0, s.ad.doneText));
    if (engine::Button* b = s.close.Get()) b->SetInteractable(true);
    if (auto done = s.ad.onCountdownDone) done();
}

double AdScreen::SecondsLeft() { return IsOpen() ? S().left : 0.0; }

bool AdScreen::Close() {
    State& s = S();
    if (!s.fullScreen.IsLive()) return false;
    if (!s.done && !s.ad.closeEarly) return false;
    std::function<void()> onClose = std::move(s.ad.onClose);
    DestroyFullScreen();
    if (onClose) onClose();
    return true;
}

void AdScreen::LearnMore() {
    State& s = S();
    if (!s.fullScreen.IsLive()) return;
    engine::Log::Info("[SimulatedAds] learn more: the advertiser's page would open here");
    if (s.ad.onLearnMore) s.ad.onLearnMore();
}

void AdScreen::Dismiss() { DestroyFullScreen(); }

void AdScreen::ShowBanner(bool top, std::string label, bool transparent) {
    State& s = S();
    if (GameObject* old = s.banner.Get()) {
        if (s.bannerTop == top) {
            old->SetActive(true);
            return;
        }
        engine::Destroy(*old);
    }
    s.bannerTop = top;
    GameObject& root = RootCanvas("SimulatedBanner", kBannerOrder);
    s.banner = &root;
    const float height = std::floor(1080.f / 6.4f);
    GameObject& strip = Node("Strip", &root, {0.5f, top ? 1.f : 0.f}, {0.f, top ? -height / 2 : height / 2},
                             {1080.f, height});
    strip.AddComponent<engine::ui::Image>().SetColor(transparent ? Color::Clear() : Color::Black());
    GameObject& ad = Node("Creative", &strip, {0.5f, 0.5f}, {0.f, 0.f}, {1000.f, height - 24.f});
    ad.AddComponent<engine::ui::Image>().SetColor(Color::FromBytes(250, 250, 250));
    Label(ad, label, 44, Color::FromBytes(30, 30, 30));
}

void AdScreen::HideBanner() {
    if (GameObject* go = S().banner.Get()) go->SetActive(false);
}

bool AdScreen::IsBannerShown() {
    GameObject* go = S().banner.Get();
    return go && go->IsActiveSelf();
}

bool AdScreen::IsBannerTop() { return S().bannerTop; }

engine::GameObject* AdScreen::FullScreenObject() { return S().fullScreen.Get(); }
engine::Button* AdScreen::CloseButton() { return S().close.Get(); }
engine::Button* AdScreen::LearnMoreButton() { return S().learnMore.Get(); }
engine::GameObject* AdScreen::BannerObject() { return S().banner.Get(); }

}  // namespace platform

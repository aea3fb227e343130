#include "ads/debug_manager.h"

#if BUBBLE_DEV

#include <cstdio>

#include "ads/base_ads_manager.h"
#include "ads/fps.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}

engine::GameObject& Node(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size) {
    engine::GameObject& go = engine::GameObject::Create(name, parent);
    engine::RectTransform& rt = engine::EnsureRect(go);
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return go;
}

engine::Text& Label(engine::GameObject& go, const std::string& text, int size) {
    auto& t = go.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(engine::TextAnchor::MiddleLeft);
    t.SetRaycastTarget(false);
    return t;
}

engine::Button& Button(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& text) {
    engine::GameObject& go = Node(name, parent, anchor, pos, size);
    go.AddComponent<engine::ui::Image>().SetColor(engine::Color::FromBytes(70, 70, 90));
    auto& b = go.AddComponent<engine::Button>();
    engine::GameObject& label = engine::GameObject::Create("Text", &go);
    engine::EnsureRect(label).Stretch();
    Label(label, text, 30).SetAlignment(engine::TextAnchor::MiddleCenter);
    return b;
}

}  // namespace

std::string DebugManager::F1(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

void DebugManager::Awake() {
    if (instance.IsLive() && instance.Get() != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void DebugManager::Start() {
    if (engine::GameObject* b = button.Get()) b->SetActive(true);
    timeQueue.clear();
}

void DebugManager::Update() {
    const float dt = engine::Time::DeltaTime();
    interTime += dt;
    SetText(interTimeText, F1(interTime));
    if (trigger) {
        trigger = false;
        UpdateBannerTime();
    }
    bannertime += dt;
    SetText(bannerTimeText, F1(bannertime));
}

void DebugManager::setInterTime() {
    interTime = 0.f;
    engine::Log::Info("InterTime");
}

void DebugManager::SetBannerTime() {
    timeQueue.push_back(bannertime);
    bannertime = 0.f;
    trigger = true;
    if (timeQueue.size() == 4) timeQueue.pop_front();
}

void DebugManager::UpdateBannerTime() {
    std::string text;
    for (float t : timeQueue) text += F1(t) + "__";
    SetText(bannerHistText, text);
}

void DebugManager::UpdateForceTimeInterval(float time) {
    forceTime = time;
    SetText(forceTimeText, F1(forceTime));
}

void DebugManager::UpdateAFKTimeInterval(float timeafk) {
    afkTime = timeafk;
    SetText(afkTimeText, F1(afkTime));
}

void DebugManager::ResetForceTime() {
    forceTime = 0.f;
    SetText(forceTimeText, F1(forceTime));
}

void DebugManager::UpdateTimeInfo() {
    afkCd = static_cast<int>(BaseAdsManager::AFK_ADS);
    forceCd = static_cast<int>(BaseAdsManager::FORCE_ADS);
    interCd = static_cast<int>(BaseAdsManager::INTER_ADS);
    SetText(afkCdText, std::to_string(afkCd));
    SetText(forceCdText, std::to_string(forceCd));
    SetText(interCdText, std::to_string(interCd));
}

void DebugManager::ADProvider() {
    if (engine::GameObject::Find("ToponAdsManager")) SetText(AdsProvider, "Topon");
    if (engine::GameObject::Find("MAXAdsManager")) SetText(AdsProvider, "MAX");
    else if (BaseAdsManager::INSTANCE.HasProvider() && !engine::GameObject::Find("ToponAdsManager"))
        SetText(AdsProvider, BaseAdsManager::INSTANCE->GaSdkName());
}

void DebugManager::OnClickDebugPanel() {
    engine::GameObject* panel = debugPanel.Get();
    if (!panel) return;
    if (!panel->IsActiveSelf()) {
        UpdateTimeInfo();
        ADProvider();
        panel->SetActive(true);
    } else {
        panel->SetActive(false);
    }
}

void DebugManager::OnClickFps() {
    if (engine::GameObject* f = fps.Get()) f->SetActive(!f->IsActiveSelf());
}

void DebugManager::ShowReward() {
    engine::Ref<DebugManager> self = this;
    BaseAdsManager::INSTANCE->ShowRewardAds(BaseAdsManager::RewardType::Test, [self] {
        DebugManager* d = self.Get();
        if (!d) return;
        if (engine::Text* t = d->reward.Get()) t->SetColor(engine::Color(1.f, 0.92156863f, 0.015686275f, 1.f));
        d->StartRoutine(d->FadeRewardLabel());
    });
}

engine::Task<> DebugManager::FadeRewardLabel() {
    co_await engine::Delay(2000);
    if (engine::Text* t = reward.Get()) t->SetColor(engine::Color::White());
}

void DebugManager::Test() { BaseAdsManager::INSTANCE->ShowForceInterstitial(); }

DebugManager& DebugManager::Create() {
    if (DebugManager* live = Instance()) return *live;
    engine::EventSystem::EnsureExists();
    engine::GameObject& root = engine::GameObject::Create("DebugManager");
    engine::EnsureRect(root);
    root.AddComponent<engine::Canvas>().SetSortingOrder(20000);
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::GraphicRaycaster>();

    engine::Button& open = Button("Open", &root, {0.f, 0.5f}, {60.f, 150.f}, {100.f, 60.f}, "Ads");
    open.GetGameObject().SetActive(false);

    engine::GameObject& panel = Node("Panel", &root, {0.5f, 0.5f}, {0.f, 200.f}, {820.f, 900.f});
    panel.AddComponent<engine::ui::Image>().SetColor(engine::Color::FromBytes(0, 0, 0, 210));
    panel.SetActive(false);

    engine::GameObject& fpsGo = Node("FPS", &root, {1.f, 0.5f}, {-130.f, 150.f}, {240.f, 50.f});
    auto& fpsLabel = Label(fpsGo, "FPS:", 30);
    fpsGo.AddComponent<FPS>().fpsText = &fpsLabel;
    fpsGo.SetActive(false);

    DebugManager& d = root.AddComponent<DebugManager>();
    d.button = &open.GetGameObject();
    d.debugPanel = &panel;
    d.fps = &fpsGo;
    const char* const names[] = {"Provider", "Inter", "InterCd", "Force", "ForceCd", "Afk", "AfkCd", "Banner", "BannerHist"};
    engine::Ref<engine::Text>* fields[] = {&d.AdsProvider, &d.interTimeText, &d.interCdText, &d.forceTimeText, &d.forceCdText,
                                           &d.afkTimeText, &d.afkCdText,   &d.bannerTimeText, &d.bannerHistText};
    for (int i = 0; i < 9; ++i) {
        engine::GameObject& row = Node(names[i], &panel, {0.5f, 1.f}, {0.f, -60.f - 62.f * i}, {760.f, 56.f});
        Label(Node("Name", &row, {0.f, 0.5f}, {150.f, 0.f}, {300.f, 56.f}), names[i], 32);
        *fields[i] = &Label(Node("Value", &row, {1.f, 0.5f}, {-230.f, 0.f}, {460.f, 56.f}), "-", 32);
    }
    engine::Button& rewardBtn = Button("Reward", &panel, {0.5f, 0.f}, {-260.f, 150.f}, {230.f, 90.f}, "Reward ad");
    d.reward = rewardBtn.GetGameObject().GetComponentInChildren<engine::Text>(true);
    engine::Button& forceBtn = Button("Force", &panel, {0.5f, 0.f}, {0.f, 150.f}, {230.f, 90.f}, "Force inter");
    engine::Button& fpsBtn = Button("FpsToggle", &panel, {0.5f, 0.f}, {260.f, 150.f}, {230.f, 90.f}, "FPS");
    engine::Ref<DebugManager> self = &d;
    auto with = [self](void (DebugManager::*fn)()) {
        return [self, fn] {
            if (DebugManager* m = self.Get()) (m->*fn)();
        };
    };
    open.onClick.AddListener(d, with(&DebugManager::OnClickDebugPanel));
    rewardBtn.onClick.AddListener(d, with(&DebugManager::ShowReward));
    forceBtn.onClick.AddListener(d, with(&DebugManager::Test));
    fpsBtn.onClick.AddListener(d, with(&DebugManager::OnClickFps));
    return d;
}

#endif

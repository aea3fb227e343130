/*
 * Carries out a panel's pop-in and closing, while PanelManager decides the moment. Show goes to
 * PrepareShow, which leads back to RealShow at once or later from the queue; Hide reports to the
 * manager, which may bring up the next panel. RealShow and Hide keep shown_ in step with this.
 */
#include "ui/panel.h"

#include "core/audio_manager.h"
#include "core/global.h"
#include "ui/panel_manager.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"

namespace Common {

const char* PanelTypeName(PanelType type) {
    switch (type) {
        case PanelType::None: return "None";
        case PanelType::EnterLevel: return "EnterLevel";
        case PanelType::DailyBonus: return "DailyBonus";
        case PanelType::LuckyWheel: return "LuckyWheel";
        case PanelType::StageRewards: return "StageRewards";
        case PanelType::BagPanel: return "BagPanel";
        case PanelType::RewardPanel: return "RewardPanel";
        case PanelType::TipsPanel: return "TipsPanel";
        case PanelType::ShopPanel: return "ShopPanel";
        case PanelType::DailyTask: return "DailyTask";
        case PanelType::DailyChallenge: return "DailyChallenge";
        case PanelType::PlantPanel: return "PlantPanel";
        case PanelType::HealthPanel: return "HealthPanel";
        case PanelType::WowChallengePanel: return "WowChallengePanel";
        case PanelType::CollectBallPanel: return "CollectBallPanel";
        case PanelType::PenguinComeHomePanel: return "PenguinComeHomePanel";
        case PanelType::PenguinComeHomeRacingPanel: return "PenguinComeHomeRacingPanel";
        case PanelType::GuardBubblePlanetPanel: return "GuardBubblePlanetPanel";
    }
    return "Unknown";
}

void Panel::Show() { PanelManager::Instance().PrepareShow(panelType, *this); }

void Panel::BindFrame() {
    // A live reference set beforehand wins; the lookup by name just fills a gap.
    if (!popup.Live()) {
        if (engine::GameObject* p = engine::ui::FindNode(GetGameObject(), "Popup")) popup = p;
    }
    if (!dim.Live()) {
        if (engine::GameObject* d = engine::ui::FindNode(GetGameObject(), "Dim")) dim = d;
    }
}

void Panel::Hide() {
    shown_ = false;
    // This may pop in the next queued panel right away, before this panel's object is deactivated.
    PanelManager::Instance().HidePanel(panelType);
    GetGameObject().SetActive(false);
}

void Panel::RealShow() {
    if (engine::GameObject* p = popup.Get()) {
        engine::Transform& t = p->GetTransform();
        // A tween left from an earlier pop-in would otherwise compete with the new one for the
        // scale.
        engine::KillTweens(t, false);
        // The popup grows from nothing; OutBack carries it slightly past scaleValue before it
        // settles.
        t.SetLocalScale({0.f, 0.f, 0.f});
        // The two names differ only in case: Duration is the per-panel setting, duration the 0.5 s
        // constant. A Duration of 0.2 is used as is, 0 gives 0.5.
        const float d = Duration <= 0.f ? duration : Duration;
        engine::TweenScale(t, scaleValue, d).SetEase(engine::Ease::OutBack);
    }
    shown_ = true;
    GetGameObject().SetActive(true);
    // Runs with the panel already active and marked shown. The callback is not cleared, so showing
    // the panel again without replacing it runs it again.
    if (onShow) onShow();
}

// Both tests matter: an inactive parent hides the panel without Hide, leaving shown_ true.
bool Panel::IsShown() const { return shown_ && GetGameObject().IsActiveInHierarchy(); }

bool BindButton(engine::Ref<engine::Button>& out, const engine::Component& owner, std::string_view path,
                std::function<void()> onClick) {
    // When binding fails, onClick is dropped unwired.
    if (!engine::ui::Bind(out, owner, path)) return false;
    WireButton(out, owner, std::move(onClick));
    return true;
}

}  // namespace Common

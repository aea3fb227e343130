#pragma once
// The base of every dialog panel and the kinds that order the panel queue.

#include <any>
#include <functional>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace Common {

// A panel's kind; the value is also its queue priority (higher first).
enum class PanelType : int {
    None = 0,  // never queued, shown at once
    EnterLevel = 1,
    DailyBonus = 2,
    LuckyWheel = 3,
    StageRewards = 4,
    BagPanel = 5,
    RewardPanel = 6,  // never queued, shown over the current panel
    TipsPanel = 7,    // never queued, shown over the current panel
    ShopPanel = 8,
    DailyTask = 9,
    DailyChallenge = 10,
    PlantPanel = 11,
    HealthPanel = 12,
    WowChallengePanel = 13,
    CollectBallPanel = 14,
    PenguinComeHomePanel = 15,
    PenguinComeHomeRacingPanel = 16,
    GuardBubblePlanetPanel = 17,
};
const char* PanelTypeName(PanelType type);

// A dialog. Panels never show themselves: Show hands the panel to the PanelManager, which
// decides when RealShow pops it in. Subclasses override the hooks and, as a rule, call the
// base version.
class Panel : public engine::Component {
public:
    Panel() { scaleValue = 1.f; }

    // Asks the panel manager to show this panel (at once or queued by its kind).
    virtual void Show();
    // Reads the panel's parameter (may be empty); the manager calls it before Show.
    virtual void Init(const std::any& param);
    // Tells the manager this panel is closing, then deactivates the panel's object.
    virtual void Hide();

    // The pop-in; only the manager calls it.
    void RealShow();
    // Popped in by RealShow and not hidden since.
    bool IsShown() const;

    engine::Ref<engine::GameObject> popup;  // may be empty
    engine::Ref<engine::GameObject> dim;    // may be empty
    float Duration = 0.f;                   // 0 or less: duration
    float scaleValue = 1.f;
    PanelType panelType = PanelType::None;
    static constexpr float duration = 0.5f;
    std::function<void()> onShow;

private:
    bool shown_ = false;
};

}  // namespace Common

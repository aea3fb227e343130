#pragma once
// The base of every dialog panel and the kinds that order the panel queue.
//
// A panel is a view (ui/view.h) whose kind is declared in one place, its class:
//
//   class PlayPanel final : public Common::PanelOf<int> {   // opened with a level id
//   public:
//       static constexpr Common::PanelType kType = Common::PanelType::EnterLevel;
//       static constexpr const char* kLook = "UI/PlayPanel";  // resources/UI/PlayPanel.json
//       void Init(const int& levelId) override;
//   protected:
//       void BindLook() override;                            // Bind(startBtn, *this, "Popup/Start")
//   };
//
// and opened by type: PanelManager::Instance().Show<PlayPanel>(levelId). The factory sets
// the kind from kType; the class writes no constructor for it.

#include <concepts>
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "core/button_wiring.h"
#include "engine/ui/button.h"
#include "ui/view.h"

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
class Panel : public View {
public:
    // Asks the panel manager to show this panel (at once or queued by its kind).
    virtual void Show();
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
    // Takes "Popup" and "Dim" from the look when the panel has them, before BindLook.
    void BindFrame() override;

    bool shown_ = false;
};

// A panel opened with a parameter of type P: the manager calls Init(param) before Show.
template <class P>
class PanelOf : public Panel {
public:
    using Param = P;
    virtual void Init(const P& param) {}
};

// A panel opened without a parameter.
template <>
class PanelOf<void> : public Panel {
public:
    using Param = void;
};

// A panel class that declares its kind, its look and its parameter.
template <class T>
concept PanelKind = std::derived_from<T, Panel> && requires {
    { T::kType } -> std::convertible_to<PanelType>;
    { T::kLook } -> std::convertible_to<std::string_view>;
    typename T::Param;
};

// Builds the look of panel kind T under parent and puts T, bound and of kind T::kType, on
// its root. Null (logged) when the look is missing.
template <PanelKind T>
T* CreatePanel(engine::GameObject* parent) {
    T* panel = CreateView<T>(parent);
    if (panel) panel->panelType = T::kType;
    return panel;
}

// Binds the button at path below the owner's object and wires it. False (logged) when missing.
bool BindButton(engine::Ref<engine::Button>& out, const engine::Component& owner, std::string_view path,
                std::function<void()> onClick);

}  // namespace Common

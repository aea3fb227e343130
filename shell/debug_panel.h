#pragma once
// Developer panel: jump to a level with faked progress, next level, set the shots left,
// win the battle at once, clear the timed events' stored state; keys W (win) and S (finish
// a daily-challenge coin level). Development builds only.

#if BUBBLE_DEV

#include <functional>
#include <optional>
#include <string_view>

#include "core/singleton.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace Common {

// What the developer panel reaches in the battle and the scene switches. The defaults are
// outside a battle and switch scenes through Util; the game provides the battle's.
class ICheatTarget {
public:
    virtual ~ICheatTarget() = default;
    virtual bool InBattle() { return false; }
    // The mode of the battle's level file.
    virtual int BattleLevelMode();
    virtual void SetCurrentBubbles(int shots) {}
    virtual void OpenSpecialVictory(int mode) {}
    virtual void OpenWinPanel(int starCount, int scores) {}
    // The top bar's collected coins.
    virtual void CoinProcessUpdate(int coins) {}
    virtual void LoadNextLevel();
    virtual void LoadMain(bool isFromBattle);
};

// The battle's side of the developer panel: the live battle, its hand and its panels.
void ProvideBattleCheats();
class DebugPanel;
// Makes the developer panel from its look for the whole run (development builds).
DebugPanel* CreateDebugPanel();

class DebugPanel final : public GameMain::Singleton<DebugPanel> {
public:
    static constexpr const char* kLook = "UI/DebugPanel";


    // A larger jump would fill the save with millions of level records.
    static constexpr int kMaxJumpLevel = 100000;

    engine::Ref<engine::Button> debugPanelBtn;
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::Button> nextLevelBtn, enterLevelBtn, changeBubblesBtn, winBtn, clearBtn;
    engine::Ref<engine::Button> subPlayerBubblesBtn, addRocketPropBtn, addLaserPropBtn, addLightingPropBtn,
        addColorBallPropBtn;
    engine::Ref<engine::InputField> inputLevelNum, inputBubblesNum;
    engine::Ref<engine::Toggle> isCollectDrops;
    engine::Ref<engine::Text> level;

    static void Win();
    static void Clear();
    static void FinishChallengeLevel();
    void EnterLevel();
    void ChangeBubbles();
    void NextLevel();
    void ToggleContainer();

    // A whole integer with optional sign and surrounding spaces, else nothing.
    static std::optional<int> ParseInt(std::string_view text);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Common

#endif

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

class DebugPanel final : public GameMain::Singleton<DebugPanel> {
public:
    // What the panel reaches in the battle and the shell; registered at start-up. An
    // empty hook is skipped (the in-battle test then answers false).
    struct Hooks {
        std::function<bool()> inBattle;
        std::function<int()> battleLevelMode;              // the mode of the battle's level file
        std::function<void(int shots)> setCurrentBubbles;  // Hand.CurrentBubbles
        std::function<void(int mode)> openSpecialVictory;
        std::function<void(int starCount, int scores)> openWinPanel;
        std::function<void(int coins)> coinProcessUpdate;  // the top bar's collected coins
        std::function<void()> loadNextLevel;               // defaults to Util::LoadNextLevel
        std::function<void(bool isFromBattle)> loadMain;   // defaults to Util::LoadMain
    };
    static Hooks& GetHooks();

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

#pragma once
// The level map of the main menu: every level from 1 to MaxLevel on one vertical scroll
// view, six a row, level 1 at the bottom. Five row objects exist at any time and are moved
// from one end to the other as the player scrolls, re-labelled instead of rebuilt.
//
// LevelScroll scrolls and recycles, LevelStateController draws the states, the prop
// preview and the pass-level animation, and LevelItem is one level button.

#include <map>
#include <string>
#include <vector>

#include "core/config_tables.h"
#include "core/dequeue.h"
#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

class StaticUI;

namespace Shell {

// The row arithmetic of the map, kept apart so it can be checked without a scene.
struct LevelMapLayout {
    static constexpr int kLevelsPerRow = 6;
    static constexpr int kRows = 5;
    float lineHigh = 700.f;   // row pitch
    float lineOffset = 500.f;  // y of row 0

    // The row that shows a level (levels 1..6 are row 0).
    static int RowOf(int levelId) { return (levelId - 1) / kLevelsPerRow; }
    // The rows created when the map opens on a focus level: highest first.
    static int HighRow(int focusLevel) { return RowOf(focusLevel) + 3; }
    static int LowRow(int focusLevel) { return RowOf(focusLevel) - 1; }
    // The height of the content that holds every row up to maxLevel.
    float ContentHeight(int maxLevel) const { return lineHigh * static_cast<float>(maxLevel / kLevelsPerRow + 1) + 250.f; }
    float RowY(int row) const { return lineHigh * static_cast<float>(row) + lineOffset; }
    // The row the view settles on for a content position (truncated toward zero).
    int ShowIndex(float contentY) const { return static_cast<int>((lineHigh - contentY - lineOffset) / lineHigh); }
};

// The level the map opens on: the battle just played when there was one, else the
// player's current level.
int FocusLevel(int battleLevelId, int curLevelId);

// The preview icon of a prop-unlock row.
std::string PropSprite(const Config::UnlockPropData& row);

// A button's look by its level against the current one.
enum class LevelButtonState { Current = 0, Passed = 1, PassedThreeStars = 2, Locked = 3 };
LevelButtonState ButtonStateOf(int tid, int curLevelId, int savedStars);

// One level button; a row holds six, with id 1..6.
class LevelItem final : public engine::Component {
public:
    engine::Ref<engine::Button> btn;
    std::vector<engine::Ref<engine::ui::Image>> starList;
    int id = 1;
    engine::Ref<engine::Text> text;
    int propId = 0;
    engine::Ref<engine::GameObject> bubbles;
    int tid = 0;

    void Show(int i, int maxLevel);
    void UpdateState(int endLevelId, bool isShowPropAnim, bool isNextLevelAnim);
    void UpdateBtnColor(int state);
    void OpenPlayPanel();
};

// One row: levels 6 * index + 1 to 6 * index + 6.
class LevelLineRow final : public engine::Component {
public:
    int index = 0;
    std::vector<engine::Ref<LevelItem>> items;

    void Show(int rowIndex, int maxLevel);
    void UpdateStatus(int endLevelId, bool isShowPropAnim, bool isNextLevelAnim);
    LevelItem* SelectCurLevelItem(int levelId) const;
};

class LevelScroll final : public engine::Component {
public:
    struct Line {
        engine::Ref<LevelLineRow> row;
        engine::Ref<engine::GameObject> path;
    };

    static constexpr const char* kRowLook = "UI/LevelRow";

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> Paths;
    engine::Ref<StaticUI> staticUi;
    LevelMapLayout layout;
    engine::Vec2 lastPos{0.f, 2673.f};
    // The recycled rows in screen order, bottom first; scrolling moves one from end to end.
    Common::Dequeue<Line> queue;
    int preShowIndex = 0;
    bool isup = false;
    int focusLevelId = 1;
    int focusLevelIndex = 0;
    int highLevelIndex = 0;
    int lowLevelIndex = 0;

    void Init();
    void ScrollerValueChange();
    void OnBeginDrag();
    void OnEndDrag();
    // The map still flings: its speed is above 500 units per second.
    static bool IsFling(engine::Vec2 velocity) { return velocity.x * velocity.x + velocity.y * velocity.y > 500.f * 500.f; }

    // Moves the content so that the row of a level sits where the map opens (development
    // and tests: the map's jump to a level).
    void FocusOn(int levelId);
    int MaxLevel() const;

private:
    void CreateLine(int rowIndex);
    void StepUp();
    void StepDown();
    engine::Task<> WaitForRest();
};

class LevelStateController final : public engine::Component {
public:
    static constexpr const char* kFlyingStar = "UI/FlyingStar";
    static constexpr const char* kStarCycleFx = "UI/StarCycleFx";    // on the star's place
    static constexpr const char* kButtonCycleFx = "UI/ButtonCycleFx";  // on the passed button
    static constexpr engine::Vec3 kButtonCycleOffset{5.8f, 12.9f, 0.f};

    int showPropLevelId = -1;
    std::map<int, Config::UnlockPropData> SumShowPropLevelId;
    std::string starSprite1 = "star";
    std::string starSprite2 = "star_empty";
    std::vector<std::string> btnSprite{"button_green", "button_blue", "button_yellow", "button_gray"};
    std::vector<engine::Ref<engine::GameObject>> passStarStart;
    engine::Ref<engine::GameObject> starFxParent;
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> guardBubblePlanetBtn;
    engine::Ref<LevelItem> item;
    int starCount = 0;
    float passLevelStarAmp = 0.5f;
    float passLevelStarRed = 0.5f;

    // The map's one controller while the menu lives.
    static LevelStateController* Current();

    void Init();
    void UpdateShowPropLevelId(int levelId);
    void UpdateAllItemStatus(int id, bool isShowPropAnim, bool isNextLevelAnim);
    void UsePassLevelAmi(int stars);
    void UpdateCurItemStatus();
    // The preview moves on to the current level and pops in, the marker with its effect.
    void PlayPropCompletedAnim();
    // After a first win the menu opens the new level's play panel, except on the levels
    // where the garden opens instead.
    void OpenPlayPanel();
    static bool OpensPlayPanelAfterPass(int curLevelId, int gardenStartLevel);
    void DestroyStarFx();
    // How long the pass-level animation keeps the input mask up.
    float PassMaskSeconds(int stars) const { return passLevelStarRed + passLevelStarAmp * static_cast<float>(stars) + 0.5f; }
    bool AnimationRunning() const { return animating_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void IsPass();
    engine::Task<> PassLevelRoutine();
    void AmiStar(engine::ui::Image& endPos, engine::GameObject& star);
    std::vector<LevelLineRow*> Rows() const;
    bool animating_ = false;
};

}  // namespace Shell

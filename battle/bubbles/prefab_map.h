#pragma once
// The lookup tables the battle and the menus share: level cell codes to bubble templates,
// attachment templates, and the sprite and icon tables.
//
// Cell codes:
//   0            empty
//   1-99         the BubbleType of that value; 8 a random level colour, 18 a random gem
//   100-6999     a kind (last two digits, last three from 1000) with attachment flags in
//                the hundreds: 1 Ice, 2 Cloud, 4 Random, 8 Net, 16 ShellClose, 32 ShellOpen
//   7000-9999    an item of that BubbleType (7000-7004)
//   10000-19999  a double-colour bubble: tens the main colour, units the other (1-7, or 8
//                for a random level colour unlike the other), hundreds attachment flags
// A code outside these, or a double-colour digit that is no colour, decodes to nothing.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "ui/reward_art.h"

namespace Battle {

// A decoded bubble template. The double-colour decoder gives each decoded cell its own
// colours, applied to the copy, so two such cells in a row never share them.
struct BubblePrefab {
    BubbleType type = BubbleType::None;
    std::string path;
    bool setsColors = false;
    Bubble::BubbleColor mainColor = Bubble::BubbleColor::None;
    Bubble::BubbleColor otherColor = Bubble::BubbleColor::None;

    bool IsValid() const { return type != BubbleType::None && !path.empty(); }
    // A fresh bubble from the template under parent; null (logged) when there is none.
    Bubble::Bubble* Instantiate(engine::GameObject* parent) const;
};

// An attachment template.
struct AttachmentPrefab {
    AttachmentType type = AttachmentType::Ice;
    std::string path;
};

class PrefabMap final : public engine::Component {
public:
    class BubblePrefabMap {
    public:
        BubblePrefabMap();

        // Decodes a cell code with the level's colours (each call consumes its own copy:
        // the random picks remove colours from it). Nothing for a code without a template.
        std::optional<BubblePrefab> GetBubblePrefab(int typeIndex, std::vector<BubbleType>* levelBubbleTypes);
        std::optional<BubblePrefab> GetBubblePrefab(BubbleType type);
        std::optional<BubblePrefab> GetDoubleColorBubble(int typeIndex, std::vector<BubbleType>* levelBubbleTypes);
        // Appends the attachment templates of a cell code, in flag order.
        void GetAttachmentPrefabList(int typeIndex, std::vector<AttachmentPrefab>& list);
        std::optional<AttachmentPrefab> GetAttachmentPrefab(AttachmentType type);
        std::optional<BubblePrefab> GetBubbleByBubbleColor(Bubble::BubbleColor bubbleColor) {
            return GetBubblePrefab(static_cast<int>(bubbleColor), nullptr);
        }

        // Empty when the code can stand in a level cell, else why not.
        static std::string CheckCellCode(int code);

        std::string bubblePrefix;
        std::string attachmentPrefix;
        // Filled on first use, with an entry for every kind (empty when it has no template).
        std::map<BubbleType, std::optional<BubblePrefab>> bubblePrefabDic;
        std::map<AttachmentType, std::optional<AttachmentPrefab>> attachmentPrefabDic;

    private:
        void LoadPrefab();
        void LoadAttachmentPrefab();
        std::optional<BubblePrefab> Stored(int code);
        static Bubble::BubbleColor Pick(std::vector<BubbleType>* list, int excluded);
    };

    // Whole and half bubble pictures per colour.
    struct BubbleColorSpriteMap {
        std::vector<std::string> whole{"bubble_blue",   "bubble_green",  "bubble_red",   "bubble_yellow",
                                       "bubble_indigo", "bubble_orange", "bubble_violet"};
        std::vector<std::string> half{"bubble_blue_half",   "bubble_green_half",  "bubble_red_half",
                                      "bubble_yellow_half", "bubble_indigo_half", "bubble_orange_half",
                                      "bubble_violet_half"};
        // 2 green ... 7 purple; anything else blue.
        const std::string& GetTextureByBubbleType(int bubbleColor) const;
        // 1-7 the half picture; anything else the whole blue one.
        const std::string& GetHalfSpriteByBubbleType(int bubbleColor) const;
    };
    // Aim preview and aim line textures, in the order blue, green, red, yellow, indigo,
    // orange, purple.
    struct ColorTextureMap {
        std::vector<std::string> textures;
        const std::string& GetTextureByBubbleType(int bubbleType) const;
    };
    // The reward icons are the UI layer's, the same in every scene.
    using RewardSpriteMap = UI::RewardSpriteMap;
    struct FlowerSpriteMap {
        std::vector<std::string> flowerSpriteList;
        std::vector<std::string> seedSpriteList;
        // Empty for an id without a picture.
        const std::string& GetSpriteByIndex(int id) const;
        const std::string& GetSeedSpriteByIndex(int id) const;
    };
    struct TaskIconMap {
        std::string popAllSprite = "task_pop_bubbles", popRedSprite = "bubble_red", popGreenSprite = "bubble_green",
                    popBlueSprite = "bubble_blue", popYellowSprite = "bubble_yellow", reflectSprite = "icon_arrow",
                    dropSprite = "icon_drop", useRocketSprite = "icon_rocket", useLaserSprite = "icon_laser",
                    useBombSprite = "icon_bomb", useLightingSprite = "icon_lightning", trigBoomSprite = "icon_bomb",
                    trigRoadBlockSprite = "icon_padlock", trigLightingSprite = "icon_lightning",
                    trigRocketSprite = "icon_rocket", activeEnergy = "icon_lightning", trigAirSprite = "bubble_kind_air";
        const std::string& GetSpriteByIndex(int rewardIndex) const;
    };
    struct GameModeIconMap {
        std::string gameMode1 = "bubble_blue", gameMode2 = "icon_gem", gameMode3 = "icon_rocket",
                    gameMode4 = "icon_coin", gameMode5 = "icon_drop";
        const std::string& GetSpriteByMode(int gameMode) const;
    };

    PrefabMap();

    // The scene's map (set when it is created); null when none is live.
    static PrefabMap* Current();

    std::string maskPanel = "UI/MaskPanel";
    BubblePrefabMap bubblePrefabMap;
    std::string textPrefab;
    ColorTextureMap shooterAimPreviewTexture;
    ColorTextureMap shooterLineTexture;
    BubbleColorSpriteMap bubbleColorSpriteMap;
    RewardSpriteMap rewardSpriteMap;
    FlowerSpriteMap flowerSpriteMap;
    TaskIconMap taskIconMap;
    GameModeIconMap gameModeIconMap;

protected:
    void Awake() override;
};

}  // namespace Battle

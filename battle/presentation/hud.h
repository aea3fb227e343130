#pragma once
// The bottom HUD of the battle: the item buttons, the energy bar with its power button
// and power bomb, the two rewarded-ad buttons, pause and the cancel button of an armed
// item. It slides or fades its groups away while the player aims, while an item is armed
// and during the level intro, and counts item use.

#include <map>
#include <string>

#include "core/ad_service.h"
#include "core/event_center.h"
#include "engine/base/math.h"
#include "engine/base/object.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
namespace ui {
class Image;
}
}  // namespace engine

namespace Battle {

class Item;
class PlayMainTop;

class PlayMain final : public engine::Component {
public:
    static constexpr float kChargePerBubble = 0.01f;
    static constexpr float kChargePerPress = 0.16f;
    static constexpr float kHintFrom = 0.9f;
    static constexpr int kAddBubblesBelow = 6;
    static constexpr int kAddedBubbles = 5;
    static constexpr Common::AdRewardType kPowerAdRewardType = Common::AdRewardType::GetPowerBubble;

    // Binds the HUD's nodes in the battle canvas look (this object is its "PlayMain") and
    // puts the top bar's and the item buttons' components on their nodes.
    void BindLook();
    void Init();
    float Percent() const { return percent; }
    void SetPercent(float value);
    void OnTurnEnd(int bubbleCount);
    void Charging();
    void ChargingCompleted(bool isShowBombIcon);
    void OnUsePowerBubble();
    void OnUseItem(int itemType);
    void UpdateAddBubblesState(int playerBubblesCount);
    void OnPowerAd();
    void OnAddBubblesAd();

    void HideItems();
    void ShowItems();
    void HideLeftUI();
    void ShowLeftUI();
    void NewbieGuide();
    void OnAiming();
    void CancelAim();
    void BattleAnimStart();
    void BattleAnimEnd();
    const std::map<std::string, int>& GetUsedItemInfo() const { return gaData; }

    engine::Ref<Item> itemRocket, itemLighting, itemLaser, itemUniversalColor;
    engine::Ref<engine::RectTransform> itemContainer;
    engine::Ref<engine::RectTransform> left;
    engine::Ref<engine::GameObject> center;
    engine::Ref<PlayMainTop> MainTop;
    engine::Ref<engine::Button> pauseBtn, powerBtn, cancelBtn, powerBubbleAdsBtn, addBubbleAdsBtn;
    engine::Ref<engine::ui::Image> processBar;
    engine::Ref<engine::Text> powerCollectionPercent;
    engine::Ref<engine::GameObject> finger, fx;
    engine::Ref<engine::GameObject> powerClickFx;
    // The power ball's state: "CollectionPower" (full) or "New State" (idle).
    std::string powerAnimState = "New State";
    engine::Ref<engine::GameObject> bombBg, bombIcon, bombText;
    engine::Ref<engine::GameObject> topLinePos, boardPos;

    float percent = 0.f;
    bool canTriggerPower = true;
    int recordItemsUsedCount[4] = {0, 0, 0, 0};
    std::map<std::string, int> gaData{{"UsedRocket", 0}, {"UsedLightning", 0}, {"UsedLaser", 0}, {"UsedUniversalColor", 0}};
    bool isAddBubbles = false;

protected:
    void Start() override;
    void OnDestroy() override;

    // Where the item row and the left group rest on screen; hiding moves them off it and
    // showing brings them back here.
    engine::Vec2 itemsRestPos, leftRestPos;

private:
    void OpenMask();
    void HideMask();
    engine::ListenerId bubblesToken_ = engine::kNoListener;
};

}  // namespace Battle

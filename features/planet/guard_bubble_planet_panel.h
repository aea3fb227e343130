#pragma once
// The guard bubble planet's panel: the UFO with its hit points, the stars, wrenches and
// coins, the four item counters and generators, the fire button and the generator pop-up.
// One shot runs at a time: while it flies neither another shot nor the close button works.
// A shot plays the bullet's flight, applies the damage, brings in the next UFO when this
// one is beaten and flies the drop into the counters.

#include <map>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/task/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/planet/gen_item_view.h"
#include "features/planet/guard_bubble_planet_config.h"
#include "features/planet/guard_bubble_planet_item_view.h"
#include "features/planet/guard_bullet_view.h"
#include "features/planet/guard_pop_panel.h"
#include "ui/panel.h"

namespace UI::Panel {

class GuardBubblePlanetPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::GuardBubblePlanetPanel;
    static constexpr const char* kLook = "UI/GuardBubblePlanetPanel";
    using ItemState = GenItemView::ItemState;
    // Canvas units in one unit of the panel's layout distances (spread, drop-in height).
    static constexpr float kUnit = 100.f;

    void Show() override;
    void Hide() override;
    void Refresh();
    // The fire press: true when a shot started (enough stars and none in flight). A
    // testDamage above 0 replaces the attack.
    bool TryFire(int testDamage = 0);
    // The console's "fire": one shot with this damage (the attack when 0 or less), without
    // the star test; still one shot at a time. True when it started.
    bool TestMethod(int damage);
    bool CanFire() const { return canFire; }
    // The state a generator's button opens the pop-up in.
    static ItemState GeneratorState(Manager::ItemType type);
    void ShowPopupPanel(Manager::ItemType type, ItemState state);
    // The shown pop-up frame's action (claim or repair), and the upgrade.
    void PopupAction();
    void PopupUpgrade();

    engine::Task<> Fire(int testDamage);
    engine::Task<> RefreshBoss();
    engine::Task<> DropItem();
    // Flies up to 20 copies of template from its place (or startPos when not zero) to the
    // target, taking the target's look unless notSizeAndImage, and rolls the label up by
    // the icons flown. type 1 wrenches and 3 items sound GetProp on arrival, 2 coins Coin.
    engine::Task<> DoAnimation(int count, engine::GameObject& iconTemplate, engine::GameObject& target, bool isItem,
                               engine::Text* label, int type, engine::Vec3 startPos, bool notSizeAndImage);
    void DoAnimationUpgrade(Manager::ItemType itemType);

    engine::Ref<engine::Button> closeBtn, fireBtn, tipBtn;
    engine::Ref<GuardPopPanel> guardPopPanel;
    engine::Ref<engine::GameObject> tipPanel;
    engine::Ref<engine::Text> wrenchText, coinText, ufoHpText, starText;
    engine::Ref<engine::RectTransform> ufoHpBarRect, ufoHpBarParentRect;
    std::vector<engine::Ref<GuardBubblePlanetItemView>> itemViews;
    std::vector<engine::Ref<GenItemView>> genItemViews;
    std::map<Manager::ItemType, engine::Ref<GuardBubblePlanetItemView>> itemViewsDict;
    std::map<Manager::ItemType, engine::Ref<GenItemView>> genItemViewsDict;
    engine::Ref<engine::GameObject> starImage;
    bool canFire = true;
    engine::Ref<GuardBulletView> bullet;
    engine::Ref<engine::GameObject> ufoRect, firePointRect;
    std::string ufoNormalSprite = "ufo";
    std::string ufoHurtSprite = "ufo_hurt";
    engine::Ref<engine::ui::Image> ufoImage;
    engine::Ref<engine::GameObject> ufoTransform;
    engine::Ref<engine::GameObject> wrenchTemp, coinTemp, itemTemp, wrenchRect, coinRect;
    float spreadRadius = 0.8f;
    float delayBetweenCoins = 0.05f;
    float moveTime = 0.2f;

    // The UFO's looping clip is running.
    bool UfoClipPlaying() const { return ufoClip_.IsActive(); }
    // Seconds into the UFO's loop.
    float UfoClipTime() const;

protected:
    void BindLook() override;
    void OnDestroy() override;

private:
    void Init();
    engine::Task<> UfoArrival();
    void RegisterCommands();
    void ShowBar(float ratio);
    void HurtLook(int currentHP, int maxHP);
    void PlayUfoClip(float atSeconds);
    float StopUfoClip();
    bool commands_ = false;
    engine::Tween ufoClip_;
    engine::Task<> arrival_;
    float ufoClipOffset_ = 0.f;
};

}  // namespace UI::Panel

#include "battle/battle_scene.h"

#include <string>

#include "battle/battle.h"
#include "battle/battle_animation.h"
#include "battle/board_turn.h"
#include "battle/board.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/item_bubble_templates.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/item_button.h"
#include "battle/presentation/mask_panel.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/shooter.h"
#include "battle/shooter_controller.h"
#include "ui/tip_manager.h"
#include "ui/util.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/scene_manager.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Battle {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace Kit = Common::UiKit;

// The grid's seven visible rows sit between the anchor and the line under the top bar.
constexpr float kTopLineY = 4.35f;
constexpr float kBoardAnchorY = kTopLineY - 3.5f;
constexpr float kShooterY = -4.1f;

GameObject& WorldSprite(const std::string& name, GameObject* parent, Vec3 pos, const std::string& sprite, Vec2 size,
                        int order, Color color = Color::White()) {
    GameObject& go = GameObject::Create(name, parent);
    go.GetTransform().SetPosition(pos);
    auto& r = go.AddComponent<engine::SpriteRenderer>(sprite);
    r.SetSize(size);
    r.SetSortingOrder(order);
    r.SetColor(color);
    return go;
}

GameObject& Wall(const std::string& name, Vec3 pos, Vec2 size, const char* tag) {
    GameObject& go = GameObject::Create(name);
    go.SetTag(tag);
    go.SetLayer(engine::Layers::Add("Wall"));
    go.GetTransform().SetPosition(pos);
    go.AddComponent<engine::BoxCollider2D>(size);
    return go;
}

Item& MakeItem(GameObject* parent, float x, ItemType type, BubbleType bubble, const std::string& sprite) {
    engine::Button& button = Kit::MakeButton(std::string("Item") + ItemTypeName(type), parent, {0.5f, 0.5f}, {x, 0.f},
                                             {170.f, 170.f}, "circle");
    button.GetGameObject().GetComponent<engine::ui::Image>()->SetColor(Color::FromBytes(60, 80, 150));
    GameObject& go = button.GetGameObject();
    auto& item = go.AddComponent<Item>();
    item.itemType = type;
    item.bubbleType = bubble;
    item.itemBtn = &button;
    GameObject& icon = Kit::Rect("Icon", &go, {0.5f, 0.5f}, {0.f, 0.f}, {110.f, 110.f});
    item.icon = &Kit::AddImage(icon, sprite);
    item.icon->SetRaycastTarget(false);
    GameObject& badge = Kit::Rect("Count", &go, {1.f, 0.f}, {-20.f, 20.f}, {80.f, 60.f});
    Kit::AddImage(badge, "rounded_rect", Color::FromBytes(240, 70, 60)).SetRaycastTarget(false);
    item.itemCountText = &Kit::AddText(Kit::Stretch("Text", &badge), "0", 36);
    item.itemNumContainer = &badge;
    GameObject& locked = Kit::Stretch("Locked", &go);
    Kit::AddImage(locked, "circle", Color{0.f, 0.f, 0.f, 0.55f}).SetRaycastTarget(false);
    item.unlockLvText = &Kit::AddText(Kit::Stretch("Lv", &locked), "", 38);
    locked.SetActive(false);
    item.locked = &locked;
    engine::Button& add = Kit::MakeButton("Add", &go, {1.f, 0.f}, {-20.f, 20.f}, {70.f, 70.f}, "icon_plus");
    add.GetGameObject().SetActive(false);
    item.addBtn = &add;
    GameObject& hand = Kit::Rect("Hand", &go, {0.5f, 0.f}, {40.f, -40.f}, {110.f, 110.f});
    Kit::AddImage(hand, "icon_hand").SetRaycastTarget(false);
    hand.SetActive(false);
    item.hand = &hand;
    return item;
}

}  // namespace

void RegisterBattleScene() {
    Bubble::RegisterBubbleTemplates();
    Bubble::RegisterItemBubbleTemplates();
    GameModeBanner::RegisterTemplate();
    MaskPanel::RegisterTemplate();
    PlayMainTop::RegisterTemplates();
    Common::TipManager::RegisterDefaultTemplates();
    engine::SceneManager::Register("Battle", kBattleSceneIndex, [] { BuildBattleScene(); });
}

void BuildBattleScene() {
    engine::Layers::Add("Wall");
    engine::Layers::Add("Bubble");

    GameObject& camGo = GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.SetBackgroundColor(Color::FromBytes(28, 40, 78));
    cam.SetOrthographicSize(Battle::ViewHalfHeight(engine::Camera::ScreenSize().x, engine::Camera::ScreenSize().y));

    GameObject& prefabs = GameObject::Create("PrefabMap");
    prefabs.AddComponent<PrefabMap>();

    const float half = Battle::kViewWidth / 2.f;
    Wall("LeftWall", {-half - 0.25f, 0.f, 0.f}, {0.5f, 40.f}, "BoardWall");
    Wall("RightWall", {half + 0.25f, 0.f, 0.f}, {0.5f, 40.f}, "BoardWall");
    GameObject& top = Wall("BoardTop", {0.f, 6.f, 0.f}, {Battle::kViewWidth + 1.f, 0.5f}, "BoardTop");

    // World objects.
    GameObject& battleGo = GameObject::Create("Battle");
    GameObject& boardGo = GameObject::Create("Board");
    auto& board = boardGo.AddComponent<Board>();
    GameObject& anchor = GameObject::Create("BoardPos");
    anchor.GetTransform().SetPosition({0.f, kBoardAnchorY, 0.f});
    board.boardPos = &anchor;
    GameObject& topLine = GameObject::Create("TopLinePos");
    topLine.GetTransform().SetPosition({0.f, kTopLineY, 0.f});
    board.hudTopLinePos = &topLine;
    GameObject& container = GameObject::Create("BubbleContainer");

    GameObject& shooterGo = GameObject::Create("Shooter");
    shooterGo.GetTransform().SetPosition({0.f, kShooterY, 0.f});
    WorldSprite("Base", &shooterGo, {0.f, kShooterY - 0.05f, 0.f}, "ring", {1.0f, 1.0f}, 0, Color::FromBytes(255, 210, 90));
    auto& shooter = shooterGo.AddComponent<Shooter>();
    GameObject& lineGo = GameObject::Create("AimLine");
    auto& line = lineGo.AddComponent<engine::LineRenderer>();
    line.SetWidth(0.06f);
    line.SetSortingOrder(5);
    shooter.lineRenderer = &line;
    for (int i = 0; i < 24; ++i) {
        GameObject& dot = WorldSprite("Dot", &lineGo, {0.f, 0.f, 0.f}, "dot", {0.14f, 0.14f}, 6);
        dot.SetActive(false);
        shooter.rayDots.push_back(&dot);
    }
    GameObject& pre = WorldSprite("BubblePrePos", nullptr, {0.f, 0.f, 0.f}, "ring", {0.58f, 0.58f}, 4,
                                  Color{1.f, 1.f, 1.f, 0.8f});
    pre.SetActive(false);
    shooter.bubblePrePos = &pre;
    shooter.bubbleContainer = &container;
    // Level 2's hint: a finger pulsing over the launcher until the first touch.
    GameObject& newbieFinger = WorldSprite("NewbieFinger", &shooterGo, {0.45f, kShooterY - 0.55f, 0.f}, "icon_hand",
                                           {0.8f, 0.8f}, 30);
    newbieFinger.SetActive(false);
    shooter.newbieFinger = &newbieFinger;

    GameObject& launcher = GameObject::Create("PlayerBubbles");
    auto& player = launcher.AddComponent<PlayerBubbles>();
    GameObject& first = GameObject::Create("First", &launcher);
    first.GetTransform().SetPosition({0.f, kShooterY, 0.f});
    GameObject& second = GameObject::Create("Second", &launcher);
    second.GetTransform().SetPosition({-1.0f, kShooterY - 0.35f, 0.f});
    GameObject& third = GameObject::Create("Third", &launcher);
    third.GetTransform().SetPosition({-1.6f, kShooterY - 0.35f, 0.f});
    GameObject& power = GameObject::Create("Power", &launcher);
    power.GetTransform().SetPosition({2.2f, kShooterY - 0.2f, 0.f});
    player.firstBubbleTrans = &first;
    player.secondBubbleTrans = &second;
    player.thirdBubbleTrans = &third;
    player.powerTrans = &power;
    // The slots get a container of their own: arming an item hides it, not the places.
    player.shooterBubbleContainer = &GameObject::Create("Slots", &launcher);

    // The launcher's layouts and the middle points its moves pass through.
    auto& controller = launcher.AddComponent<ShooterController>();
    auto layout = [&launcher](const char* name, std::initializer_list<engine::Vec2> points) {
        GameObject& go = GameObject::Create(name, &launcher);
        for (engine::Vec2 p : points) {
            GameObject::Create("Place", &go).GetTransform().SetPosition({p.x, kShooterY + p.y, 0.f});
        }
        return engine::Ref<GameObject>(go);
    };
    controller.twoBall = layout("TwoBall", {{0.f, 0.f}, {-1.0f, -0.35f}});
    controller.twoBallMiddlePos = layout("TwoBallMiddle", {{-0.5f, -0.45f}, {-0.5f, 0.2f}});
    controller.threeBall = layout("ThreeBall", {{0.f, 0.f}, {-1.0f, -0.35f}, {-1.6f, -0.35f}});
    controller.threeBallMiddlePos =
        layout("ThreeBallMiddle", {{-0.5f, -0.45f}, {-0.5f, 0.2f}, {-0.8f, 0.35f}, {-1.3f, -0.5f}});
    controller.fourBall = layout("FourBall", {{0.f, 0.f}, {-1.0f, -0.35f}, {-1.6f, -0.35f}, {-2.15f, -0.35f}});
    controller.fourBallMiddlePos =
        layout("FourBallMiddle", {{-0.5f, -0.45f}, {-1.3f, -0.5f}, {-1.9f, -0.5f}, {-1.1f, 0.35f}});
    controller.swapDuration = player.swapDuration;
    player.shooterController = controller;
    player.bubbleContainer = &container;
    player.shooter = &shooter;
    shooter.playerBubbles = &player;

    // The UI.
    engine::EventSystem::EnsureExists();
    GameObject& canvasGo = GameObject::Create("Canvas");
    engine::EnsureRect(canvasGo);
    canvasGo.AddComponent<engine::Canvas>();
    canvasGo.AddComponent<engine::CanvasScaler>();
    canvasGo.AddComponent<engine::GraphicRaycaster>();
    GameObject& uiGo = Kit::Stretch("BattleUI", &canvasGo);
    auto& ui = uiGo.AddComponent<BattleUI>();
    auto& prepare = uiGo.AddComponent<BattlePrepare>();
    ui.battlePrepare = &prepare;

    // Top bar.
    GameObject& hudGo = Kit::Stretch("PlayMain", &uiGo);
    auto& hud = hudGo.AddComponent<PlayMain>();
    ui.playMain = &hud;
    // Anchored y 0 is its place on screen; the intro slides it in from above.
    GameObject& topGo = Kit::Rect("PlayMainTop", &hudGo, {0.5f, 1.f}, {0.f, 0.f}, {1080.f, 190.f});
    topGo.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 1.f});
    topGo.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0.f, 190.f});
    Kit::AddImage(topGo, "panel_dark").SetRaycastTarget(false);
    topGo.AddComponent<engine::CanvasGroup>();
    auto& topBar = topGo.AddComponent<PlayMainTop>();
    hud.MainTop = &topBar;
    topBar.PauseButton = &Kit::MakeButton("Pause", &topGo, {0.f, 0.5f}, {90.f, 0.f}, {110.f, 110.f}, "icon_pause");
    GameObject& target = Kit::Rect("Target", &topGo, {0.f, 0.5f}, {230.f, 10.f}, {90.f, 90.f});
    topBar.TargetImage = &Kit::AddImage(target, "bubble_blue");
    topBar.TargetImage->SetRaycastTarget(false);
    GameObject& targetText = Kit::Rect("TargetText", &topGo, {0.f, 0.5f}, {230.f, -62.f}, {160.f, 50.f});
    topBar.TargetText = &Kit::AddText(targetText, "0", 40);
    GameObject& scoreText = Kit::Rect("Scores", &topGo, {0.5f, 0.5f}, {60.f, 40.f}, {400.f, 70.f});
    topBar.ScoresText = &Kit::AddText(scoreText, "0", 56);
    GameObject& barBack = Kit::Rect("Bar", &topGo, {0.5f, 0.5f}, {120.f, -40.f}, {560.f, 40.f});
    Kit::AddImage(barBack, "rounded_rect", Color::FromBytes(20, 26, 48)).SetRaycastTarget(false);
    GameObject& barFill = Kit::Stretch("Fill", &barBack);
    auto& fill = Kit::AddImage(barFill, "square", Color::FromBytes(90, 220, 110));
    fill.SetType(engine::ui::Image::Type::Filled);
    fill.SetFillAmount(0.f);
    fill.SetRaycastTarget(false);
    topBar.ProcessImage = &fill;
    GameObject& stars = Kit::Stretch("StarBar", &barBack);
    topBar.StarBar = &stars;
    for (int k = 0; k < 3; ++k) {
        const float x = -280.f + 560.f * (k == 0 ? 0.25f : k == 1 ? 0.55f : 0.9f);
        GameObject& slot = Kit::Rect("StarSlot", &stars, {0.5f, 0.5f}, {x, 0.f}, {64.f, 64.f});
        Kit::AddImage(slot, "star_empty").SetRaycastTarget(false);
        GameObject& star = Kit::Rect("Star", &slot, {0.5f, 0.5f}, {0.f, 0.f}, {64.f, 64.f});
        Kit::AddImage(star, "star").SetRaycastTarget(false);
        star.SetActive(false);
        topBar.starImages.push_back(&star);
    }
    GameObject& coin = Kit::Rect("Coin", &barBack, {1.f, 0.5f}, {0.f, 0.f}, {70.f, 70.f});
    Kit::AddImage(coin, "icon_coin").SetRaycastTarget(false);
    coin.SetActive(false);
    topBar.coinIcon = &coin;
    GameObject& drop = Kit::Rect("Drop", &barBack, {1.f, 0.5f}, {0.f, 0.f}, {70.f, 70.f});
    Kit::AddImage(drop, "icon_drop").SetRaycastTarget(false);
    drop.SetActive(false);
    topBar.dropIcon = &drop;
    topBar.starStartTrans = &Kit::Rect("StarStart", &uiGo, {0.5f, 0.5f}, {0.f, -200.f}, {10.f, 10.f});
    topBar.starEndTrans = &Kit::Rect("StarEnd", &uiGo, {0.5f, 0.5f}, {0.f, 200.f}, {10.f, 10.f});

    // Bottom group: items, energy bar and power, ad buttons, cancel.
    GameObject& items = Kit::Rect("Items", &hudGo, {0.5f, 0.f}, {-120.f, 110.f}, {760.f, 190.f});
    hud.itemContainer = items.GetComponent<engine::RectTransform>();
    hud.itemRocket = &MakeItem(&items, -285.f, ItemType::Rocket, BubbleType::RocketProp, "icon_rocket");
    hud.itemLighting = &MakeItem(&items, -95.f, ItemType::Lightning, BubbleType::LightningProp, "icon_lightning");
    hud.itemLaser = &MakeItem(&items, 95.f, ItemType::Laser, BubbleType::LaserProp, "icon_laser");
    hud.itemUniversalColor = &MakeItem(&items, 285.f, ItemType::UniversalColor, BubbleType::UniversalColorProp, "icon_brush");

    GameObject& left = Kit::Rect("Left", &hudGo, {0.f, 0.f}, {120.f, 560.f}, {200.f, 420.f});
    left.AddComponent<engine::CanvasGroup>();
    hud.left = left.GetComponent<engine::RectTransform>();
    hud.powerBubbleAdsBtn = &Kit::MakeButton("PowerAd", &left, {0.5f, 0.5f}, {0.f, 100.f}, {150.f, 150.f}, "button_yellow", "AD", 40);
    hud.addBubbleAdsBtn = &Kit::MakeButton("AddBubblesAd", &left, {0.5f, 0.5f}, {0.f, -90.f}, {150.f, 150.f}, "button_blue", "+5", 44);
    hud.addBubbleAdsBtn->GetGameObject().SetActive(false);

    GameObject& right = Kit::Rect("Right", &uiGo, {1.f, 0.f}, {-110.f, 560.f}, {180.f, 200.f});
    ui.right = &right;
    engine::Button& check = Kit::MakeButton("CheckBoard", &right, {0.5f, 0.5f}, {0.f, 0.f}, {120.f, 120.f}, "icon_arrow");
    auto& checkBoard = check.GetGameObject().AddComponent<CheckBoard>();
    checkBoard.button = &check;
    GameObject& guide = Kit::Rect("DragGuide", &uiGo, {0.5f, 0.5f}, {0.f, 300.f}, {800.f, 90.f});
    Kit::AddText(guide, "Drag to look at the board", 48);
    guide.SetActive(false);
    checkBoard.dragGuide = &guide;

    GameObject& center = Kit::Rect("Center", &hudGo, {1.f, 0.f}, {-150.f, 110.f}, {260.f, 200.f});
    hud.center = &center;
    GameObject& energyBack = Kit::Rect("Energy", &center, {0.5f, 0.5f}, {0.f, 70.f}, {240.f, 46.f});
    auto& energy = Kit::AddImage(energyBack, "energy_bar");
    energy.SetRaycastTarget(false);
    energy.SetMaterialFloat("_WaterDeep", 1.f);
    hud.processBar = &energy;
    hud.powerCollectionPercent = &Kit::AddText(Kit::Stretch("Percent", &energyBack), "0%", 32);
    hud.powerBtn = &Kit::MakeButton("Power", &center, {0.5f, 0.5f}, {0.f, -35.f}, {140.f, 140.f}, "circle");
    hud.powerBtn->GetGameObject().GetComponent<engine::ui::Image>()->SetColor(Color::FromBytes(250, 170, 40));
    GameObject& bombIconOnPower = Kit::Rect("Icon", &hud.powerBtn->GetGameObject(), {0.5f, 0.5f}, {0.f, 0.f}, {90.f, 90.f});
    Kit::AddImage(bombIconOnPower, "icon_bomb").SetRaycastTarget(false);
    GameObject& finger = Kit::Rect("Finger", &center, {0.5f, 0.5f}, {50.f, -90.f}, {100.f, 100.f});
    Kit::AddImage(finger, "icon_hand").SetRaycastTarget(false);
    finger.SetActive(false);
    hud.finger = &finger;
    GameObject& glow = Kit::Rect("Fx", &center, {0.5f, 0.5f}, {0.f, -35.f}, {180.f, 180.f});
    Kit::AddImage(glow, "ring", Color{1.f, 0.9f, 0.3f, 0.8f}).SetRaycastTarget(false);
    glow.SetActive(false);
    hud.fx = &glow;
    GameObject& flash = Kit::Rect("PowerClickFx", &center, {0.5f, 0.5f}, {0.f, -35.f}, {180.f, 180.f});
    Kit::AddImage(flash, "soft_circle", Color{1.f, 1.f, 0.7f, 0.8f}).SetRaycastTarget(false);
    flash.SetActive(false);
    hud.powerClickFx = &flash;

    // Tapping the launcher swaps the next bubbles: a clear button over the front place.
    const float launcherY = 960.f + kShooterY * 1080.f / Battle::kViewWidth;
    engine::Button& swap = Kit::MakeButton("SwapButton", &hudGo, {0.5f, 0.f}, {0.f, launcherY}, {170.f, 170.f}, "circle");
    swap.GetGameObject().GetComponent<engine::ui::Image>()->SetColor(Color::Clear());
    player.shooterButton = &swap;

    hud.cancelBtn = &Kit::MakeButton("Cancel", &hudGo, {0.5f, 0.f}, {0.f, 110.f}, {150.f, 150.f}, "icon_close");
    hud.cancelBtn->GetGameObject().SetActive(false);
    hud.pauseBtn = topBar.PauseButton;
    hud.topLinePos = &topLine;
    hud.boardPos = &anchor;

    GameObject& bombBg = Kit::Rect("BombBg", &uiGo, {0.5f, 0.5f}, {0.f, 0.f}, {1080.f, 240.f});
    Kit::AddImage(bombBg, "panel_dark").SetRaycastTarget(false);
    GameObject& bombIcon = Kit::Rect("BombIcon", &uiGo, {0.5f, 0.5f}, {-300.f, 0.f}, {170.f, 170.f});
    Kit::AddImage(bombIcon, "icon_bomb").SetRaycastTarget(false);
    GameObject& bombText = Kit::Rect("BombText", &uiGo, {0.5f, 0.5f}, {60.f, 0.f}, {560.f, 120.f});
    Kit::AddText(bombText, "Power Bomb!", 64);
    for (GameObject* g : {&bombBg, &bombIcon, &bombText}) g->SetActive(false);
    hud.bombBg = &bombBg;
    hud.bombIcon = &bombIcon;
    hud.bombText = &bombText;

    GameObject& countGo = Kit::Rect("BubbleNum", &hudGo, {0.5f, 0.f}, {150.f, 330.f}, {160.f, 70.f});
    player.bubbleNumText = &Kit::AddText(countGo, "0", 52);

    // Booster icons of the start.
    auto booster = [&](const char* name, float x, const char* sprite) -> GameObject& {
        GameObject& go = Kit::Rect(name, &uiGo, {0.5f, 0.5f}, {x, -100.f}, {180.f, 180.f});
        GameObject& flyer = Kit::Stretch("Fly", &go);
        Kit::AddImage(flyer, sprite).SetRaycastTarget(false);
        go.SetActive(false);
        return go;
    };
    prepare.bombItem = &booster("BombBooster", -240.f, "icon_bomb");
    prepare.twoRocketItem = &booster("RocketBooster", 0.f, "icon_rocket");
    prepare.addSlotItem = &booster("AddSlotBooster", 240.f, "icon_plus");

    // Item guide.
    GameObject& guideGo = Kit::Stretch("NewbieGuide", &uiGo);
    auto& newbie = guideGo.AddComponent<NewbieGuide>();
    GameObject& guideMask = Kit::Stretch("Mask", &guideGo);
    Kit::AddImage(guideMask, "white", Color{0.f, 0.f, 0.f, 0.6f});
    guideMask.SetActive(false);
    newbie.mask = &guideMask;
    ui.newbieGuide = &newbie;
    NewbieTipsManager::Create(uiGo);

    // The plain outcome panel.
    GameObject& outcomeGo = Kit::Stretch("OutcomePanel", &uiGo);
    auto& outcome = outcomeGo.AddComponent<OutcomePanel>();
    GameObject& dim = Kit::Stretch("Dim", &outcomeGo);
    Kit::AddImage(dim, "white", Color{0.f, 0.f, 0.f, 0.6f});
    GameObject& popup = Kit::Rect("Popup", &outcomeGo, {0.5f, 0.5f}, {0.f, 0.f}, {860.f, 700.f});
    Kit::AddImage(popup, "panel");
    outcome.title = &Kit::AddText(Kit::Rect("Title", &popup, {0.5f, 1.f}, {0.f, -120.f}, {760.f, 120.f}), "", 72,
                                  Color::FromBytes(90, 60, 30));
    outcome.detail = &Kit::AddText(Kit::Rect("Detail", &popup, {0.5f, 0.5f}, {0.f, 30.f}, {760.f, 120.f}), "", 52,
                                   Color::FromBytes(90, 60, 30));
    outcome.retryBtn = &Kit::MakeButton("Retry", &popup, {0.5f, 0.f}, {-250.f, 130.f}, {220.f, 120.f}, "button_blue", "Retry");
    outcome.nextBtn = &Kit::MakeButton("Next", &popup, {0.5f, 0.f}, {0.f, 130.f}, {220.f, 120.f}, "button_green", "Next");
    outcome.menuBtn = &Kit::MakeButton("Menu", &popup, {0.5f, 0.f}, {250.f, 130.f}, {220.f, 120.f}, "button_gray", "Menu");
    outcome.popup = &popup;
    outcome.dim = &dim;
    outcomeGo.SetActive(false);
    ui.outcomePanel = &outcome;

    // The battle's counted input mask, over everything; a tap on it speeds up the start.
    GameObject& animGo = GameObject::Create("Animation");
    auto& anim = animGo.AddComponent<Animation>();
    engine::Button& maskBtn = Kit::MakeButton("InputMask", &canvasGo, {0.5f, 0.5f}, {0.f, 0.f}, {1080.f, 1920.f}, "white");
    maskBtn.GetGameObject().GetComponent<engine::RectTransform>()->Stretch();
    maskBtn.GetGameObject().GetComponent<engine::ui::Image>()->SetColor(Color{0.f, 0.f, 0.f, 0.f});
    maskBtn.SetTransition(engine::Selectable::Transition::None);
    maskBtn.GetGameObject().SetActive(false);
    anim.mask = &maskBtn.GetGameObject();

    auto& battle = battleGo.AddComponent<Battle>();
    battle.id = 1;
    battle.battleUI = &ui;
    battle.board = &board;
    battle.shooter = &shooter;
    battle.animation = &anim;
    battle.playerBubbles = &player;
    battle.bubbleContainer = &container;
    battle.boardTop = &top;
}

}  // namespace Battle

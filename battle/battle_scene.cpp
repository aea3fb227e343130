/*
 * Builds the battle scene in code and wires its components together. Registration comes first,
 * since the builder instantiates looks and panels by the names registered there. The builder then
 * makes the camera and walls, the board and launcher, and the canvas with its HUD and panels, and
 * finally the Battle component, which receives references to what was built before. World objects
 * and HUD share the two constants for the top line and the launcher's height, so a change there
 * moves both. Nothing is played here; the components take over once the scene runs.
 */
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
#include "battle/bubbles/effect_pool.h"
#include "battle/presentation/banner_layout.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/effect_templates.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/item_button.h"
#include "battle/presentation/mask_panel.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/pause_panel.h"
#include "battle/presentation/score_text_pool.h"
#include "battle/shooter.h"
#include "battle/shooter_controller.h"
#include "core/banner_strip.h"
#include "core/object_pool.h"
#include "ui/tip_manager.h"
#include "engine/object/game_object.h"
#include "engine/object/layers.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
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
#include "engine/ui/ui_look.h"

namespace Battle {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The grid's seven visible rows sit between the anchor and the line under the top bar.
constexpr float kTopLineY = 4.35f;
// 4.35 - 3.5 puts the anchor at y = 0.85.
constexpr float kBoardAnchorY = kTopLineY - 3.5f;
constexpr float kShooterY = -4.1f;

// The position is in world space even under a parent: the launcher's base passes kShooterY
// although its parent already stands at that height.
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

// Side walls and ceiling share one layer and differ by tag, so a ray hit has to be told apart by
// the tag.
GameObject& Wall(const std::string& name, Vec3 pos, Vec2 size, const char* tag) {
    GameObject& go = GameObject::Create(name);
    go.SetTag(tag);
    go.SetLayer(engine::Layers::Add("Wall"));
    go.GetTransform().SetPosition(pos);
    go.AddComponent<engine::BoxCollider2D>(size);
    return go;
}

// The node at path below root; a missing one (logged by Bind) is made empty, so the scene
// still builds and every handle bound below it stays empty.
GameObject& Node(GameObject& root, std::string_view path) {
    engine::Ref<GameObject> found;
    if (engine::ui::Bind(found, root, path)) return *found;
    const size_t slash = path.rfind('/');
    // The substitute hangs directly under root whatever the path: a missing "Right/CheckBoard"
    // becomes a child of root named "CheckBoard".
    return GameObject::Create(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), &root);
}

}  // namespace

// Has to run before the scene is loaded, as the builder looks up these templates by name.
void RegisterBattleScene() {
    Bubble::RegisterBubbleTemplates();
    Bubble::RegisterItemBubbleTemplates();
    RegisterEffectTemplates();
    for (const char* look : {kBattleCanvasLook, OutcomePanel::kLook, PausePanel::kLook}) engine::ui::RegisterLook(look);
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
    // The width is fixed and the height follows the screen: at 1080 x 1920 the half-height is
    // 3.2625 * 1920 / 1080 = 5.8.
    cam.SetOrthographicSize(Battle::ViewHalfHeight(engine::Camera::ScreenSize().x, engine::Camera::ScreenSize().y));

    GameObject& prefabs = GameObject::Create("PrefabMap");
    prefabs.AddComponent<PrefabMap>();

    const float half = Battle::kViewWidth / 2.f;
    // The centre lies half a wall thickness outside the view: at 3.2625 + 0.25 = 3.5125, the inner
    // face falls exactly on the view's edge. The length of 40 reaches far beyond the visible
    // height.
    Wall("LeftWall", {-half - 0.25f, 0.f, 0.f}, {0.5f, 40.f}, "BoardWall");
    Wall("RightWall", {half + 0.25f, 0.f, 0.f}, {0.5f, 40.f}, "BoardWall");
    // One unit wider than the view, so it ends at 3.7625 on both sides, level with the outer faces
    // of the walls, and leaves no gap at the corners. The height of 6 is a first value until the
    // board is built.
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
    // The same two markers are given to the HUD further down, so board and HUD read one position;
    // moving a marker affects both.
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
    // The dots are made once and kept inactive, so aiming can reuse them instead of creating
    // objects.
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
    // The front slot stands exactly on the shooter's own position; the waiting slots lie to its
    // left and a little lower.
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
    // Points are offsets from the launcher's height, and the children keep the order of the list,
    // so the order of the points is the order of the places.
    auto layout = [&launcher](const char* name, std::initializer_list<engine::Vec2> points) {
        GameObject& go = GameObject::Create(name, &launcher);
        for (engine::Vec2 p : points) {
            GameObject::Create("Place", &go).GetTransform().SetPosition({p.x, kShooterY + p.y, 0.f});
        }
        return engine::Ref<GameObject>(go);
    };
    // The first places repeat the positions of First, Second and Third above; whoever moves a slot
    // has to change both, or the bubbles would rest beside their layout.
    controller.twoBall = layout("TwoBall", {{0.f, 0.f}, {-1.0f, -0.35f}});
    controller.twoBallMiddlePos = layout("TwoBallMiddle", {{-0.5f, -0.45f}, {-0.5f, 0.2f}});
    controller.threeBall = layout("ThreeBall", {{0.f, 0.f}, {-1.0f, -0.35f}, {-1.6f, -0.35f}});
    controller.threeBallMiddlePos =
        layout("ThreeBallMiddle", {{-0.5f, -0.45f}, {-0.5f, 0.2f}, {-0.8f, 0.35f}, {-1.3f, -0.5f}});
    controller.fourBall = layout("FourBall", {{0.f, 0.f}, {-1.0f, -0.35f}, {-1.6f, -0.35f}, {-2.15f, -0.35f}});
    controller.fourBallMiddlePos =
        layout("FourBallMiddle", {{-0.5f, -0.45f}, {-1.3f, -0.5f}, {-1.9f, -0.5f}, {-1.1f, 0.35f}});
    // Taken from the player's value so that both sides of a swap start with the same length.
    controller.swapDuration = player.swapDuration;
    player.shooterController = controller;
    player.bubbleContainer = &container;
    player.shooter = &shooter;
    // The launcher and the shooter refer to each other, so both must exist before either link is
    // set.
    shooter.playerBubbles = &player;

    // The UI: the look is data; each component binds the nodes it uses.
    engine::EventSystem::EnsureExists();
    // Without the look, a bare canvas with its scaler and raycaster is made instead. Node then
    // supplies empty nodes below it, so the components are still added, though the parts they bind
    // stay empty.
    GameObject* canvasLook = engine::Templates::Instantiate(kBattleCanvasLook);
    GameObject& canvasGo = canvasLook ? *canvasLook : GameObject::Create("Canvas");
    if (!canvasLook) {
        canvasGo.AddComponent<engine::Canvas>();
        canvasGo.AddComponent<engine::CanvasScaler>();
        canvasGo.AddComponent<engine::GraphicRaycaster>();
    }
    // The root for the panels, tips and score labels; the input mask is bound from the canvas
    // itself, not from this node.
    GameObject& uiGo = Node(canvasGo, "BattleUI");
    auto& ui = uiGo.AddComponent<BattleUI>();
    auto& prepare = uiGo.AddComponent<BattlePrepare>();
    ui.battlePrepare = &prepare;
    engine::ui::Bind(prepare.bombItem, uiGo, "BombBooster");
    engine::ui::Bind(prepare.twoRocketItem, uiGo, "RocketBooster");
    engine::ui::Bind(prepare.addSlotItem, uiGo, "AddSlotBooster");

    GameObject& hudGo = Node(uiGo, "PlayMain");
    auto& hud = hudGo.AddComponent<PlayMain>();
    ui.playMain = &hud;
    // Called after the component is attached and before its world markers are set; the nodes come
    // from the look, the markers from this function.
    hud.BindLook();
    hud.topLinePos = &topLine;
    hud.boardPos = &anchor;

    engine::ui::Bind(ui.right, uiGo, "Right");
    Common::KeepClear(ui.right.Get());
    auto& checkBoard = Node(uiGo, "Right/CheckBoard").AddComponent<CheckBoard>();
    checkBoard.BindLook();

    // Tapping the launcher swaps the next bubbles: a clear button over the front place.
    if (engine::ui::Bind(player.shooterButton, hudGo, "SwapButton")) {
        if (auto* rt = player.shooterButton->GetComponent<engine::RectTransform>()) {
            // Converts the launcher's world height to canvas units: 6.525 world units match 1080,
            // and world y 0 matches 960. For -4.1 this gives 960 - 678.6 = 281.4. If the view
            // width or the launcher's height changes, the button follows.
            rt->SetAnchoredPosition({0.f, 960.f + kShooterY * 1080.f / Battle::kViewWidth});
        }
    }
    engine::ui::Bind(player.bubbleNumText, hudGo, "BubbleNum");

    // Item guide.
    GameObject& guideGo = Node(uiGo, "NewbieGuide");
    auto& newbie = guideGo.AddComponent<NewbieGuide>();
    engine::ui::Bind(newbie.mask, guideGo, "Mask");
    ui.newbieGuide = &newbie;
    NewbieTipsManager::Create(uiGo);

    // The plain outcome panel and the stand-in pause panel.
    if (OutcomePanel* outcome = Common::CreatePanel<OutcomePanel>(&uiGo)) {
        // Built in advance but hidden. If the panel could not be created, this block is skipped
        // and the reference in BattleUI stays empty.
        outcome->GetGameObject().SetActive(false);
        ui.outcomePanel = outcome;
    }
    if (PausePanel* pause = Common::CreatePanel<PausePanel>(&uiGo)) {
        pause->GetGameObject().SetActive(false);
        ui.pausePanel = pause;
    }

    // The battle's counted input mask, over everything; a tap on it speeds up the start.
    GameObject& animGo = GameObject::Create("Animation");
    auto& anim = animGo.AddComponent<Animation>();
    engine::Ref<engine::Button> maskBtn;
    if (engine::ui::Bind(maskBtn, canvasGo, "InputMask")) {
        // The button is there to catch touches, so it must not change its look when pressed.
        maskBtn->SetTransition(engine::Selectable::Transition::None);
        // The button's own object is what the request count switches on and off. If the node is
        // missing, the count still works but nothing blocks touches.
        anim.mask = &maskBtn->GetGameObject();
    }

    // The object was created early, but the component is added this late so that the references
    // set below point at finished objects.
    auto& battle = battleGo.AddComponent<Battle>();
    battle.id = 1;
    battle.battleUI = &ui;
    battle.board = &board;
    battle.shooter = &shooter;
    battle.animation = &anim;
    battle.playerBubbles = &player;
    battle.bubbleContainer = &container;
    battle.boardTop = &top;

    // The pops' effects and floating points, on the battle's object; the labels draw on
    // the HUD canvas under its panels.
    GameObject& effectsGo = GameObject::Create("EffectPool", &battleGo);
    battle.effectPool = &effectsGo.AddComponent<EffectPool>();
    GameObject& labels = GameObject::Create("ScoresTexts", &uiGo);
    engine::EnsureRect(labels);
    // Siblings are drawn in order, so the labels, created after the panels, have to move to the
    // front of the list to end up beneath them.
    labels.GetTransform().SetAsFirstSibling();
    GameObject& scoresGo = GameObject::Create("ScoresTextPool", &battleGo);
    auto& scoresPool = scoresGo.AddComponent<Common::ObjectPool>();
    scoresPool.prefab = kScoresTextTemplate;
    // The pool is set for 10 labels at the start and a limit of 20.
    scoresPool.maxSize = 20;
    scoresPool.initSize = 10;
    auto& scoresTexts = scoresGo.AddComponent<ScoresTextPool>();
    scoresTexts.labelLayer = &labels;

    // Last, over the camera the battle has set: the layout above an ad banner.
    auto& clear = battleGo.AddComponent<BannerLayout>();
    // Receives the same constants the scene was built with; the fields must be filled before Apply
    // is called below.
    clear.topLineY = kTopLineY;
    clear.launcherY = kShooterY;
    clear.hud = hudGo.GetComponent<engine::RectTransform>();
    clear.Apply();
}

}  // namespace Battle

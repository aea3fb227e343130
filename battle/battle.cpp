/*
 * Takes a battle scene from its start to the point where the player can shoot: it resets shared
 * state, loads the level, fills the board, links board, turn and shooter, and plays the intro.
 * Control passes from Start through StartBattle to BattleStartAnim, which offers double speed
 * during the board's entry, shows the mode banner and then lets the chosen boosters play. The
 * parts reach each other through Ref handles, the global battle pointer and the service registry,
 * so many steps test for an absent part and carry on. Booster choices come in as BattleData flags
 * and are cleared once used.
 */
#include "battle/battle.h"

#include <algorithm>
#include <vector>

#include "battle/battle_animation.h"
#include "battle/battle_art.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/board_turn.h"
#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/player_bubbles.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/goal_bar.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/newbie_tips_manager.h"
#include "battle/presentation/outcome_panel.h"
#include "battle/presentation/ui_space.h"
#include "battle/shooter.h"
#include "battle/shot_board.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/render/camera.h"
#include "engine/render/localization.h"
#include "engine/render/sprite_atlas.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "platform/analytics.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace Battle {

namespace {

// Either link may be gone, for instance in a scene without a HUD, so callers have to test the
// result.
PlayMain* Hud(const Battle& b) {
    BattleUI* ui = b.battleUI.Get();
    return ui ? ui->playMain.Get() : nullptr;
}

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

// Without a scene named Main there is nowhere to go back to, and the failed battle simply stays.
void IBattleStartFailure::OnStartFailed(const std::string&) {
    if (engine::SceneManager::HasScene("Main")) Common::Util::LoadMain(true);
}

float Battle::ViewHalfHeight(float screenWidth, float screenHeight) {
    // Screen width over kViewWidth is the pixels per world unit, so the visible width stays fixed
    // and a taller screen shows more height. A 1080 x 1920 screen gives 1920 / 2160, about 0.889
    // times kViewWidth.
    return screenHeight / ((screenWidth / kViewWidth) * 2.f);
}

void Battle::Awake() {
    // Set in Awake so that it is in place before StartBattle runs; the boosters look the battle up
    // through this pointer.
    Common::Global::Object::battle = this;
    ScreenAdaptation();
}

BoardTurn* Battle::Turn() const {
    BoardTurn* turn = boardTurn.Get();
    // A turn already marked for destruction counts as none, so callers do not start work on a
    // dying object.
    return turn && !turn->IsMarkedForDestroy() ? turn : nullptr;
}

void Battle::ScreenAdaptation() {
    if (engine::Camera* cam = engine::Camera::Main()) {
        const engine::Vec2 screen = engine::Camera::ScreenSize();
        cam->SetOrthographicSize(ViewHalfHeight(screen.x, screen.y));
    }
}

void Battle::Start() { StartRoutine(StartBattle()); }

void Battle::OnAiming() {
    if (PlayMain* h = Hud(*this)) h->OnAiming();
}
void Battle::CancelAim() {
    if (PlayMain* h = Hud(*this)) h->CancelAim();
}
void Battle::OnUseItem(int itemType) {
    if (PlayMain* h = Hud(*this)) h->OnUseItem(itemType);
}
void Battle::OnUsePowerBubble() {
    if (PlayMain* h = Hud(*this)) h->OnUsePowerBubble();
}
std::optional<engine::Vec3> Battle::PowerButtonPosition() {
    PlayMain* h = Hud(*this);
    // Without a HUD or its button the result is a default Vec3, not an empty optional.
    return h && h->powerBtn.Get() ? UiSpace::UiToWorld(h->powerBtn->GetGameObject()) : engine::Vec3{};
}
void Battle::ShowItem() {
    if (battleUI.Live()) battleUI->ShowItem();
}
void Battle::HideHud() {
    PlayMain* h = Hud(*this);
    if (!h) return;
    // Absent parts enter the list as null, which the SetActive helper skips.
    for (engine::GameObject* g : {h->itemContainer.Get() ? &h->itemContainer->GetGameObject() : nullptr,
                                  h->left.Get() ? &h->left->GetGameObject() : nullptr, h->center.Get(),
                                  h->cancelBtn.Get() ? &h->cancelBtn->GetGameObject() : nullptr}) {
        SetActive(g, false);
    }
}
void Battle::OpenWinPanel(const WinPanel::LevelWinResult& r) {
    // The registered panels get the first chance; the scene's own outcome panel is used only when
    // they answer false.
    if (Common::Services::Get<IBattlePanels>().OpenWinPanel(r)) return;
    BattleUI* ui = battleUI.Get();
    if (ui && ui->outcomePanel.Live()) ui->outcomePanel->ShowWon(r.scores, r.starCount);
}
void Battle::OpenSpecialVictory(int mode) {
    if (Common::Services::Get<IBattlePanels>().OpenSpecialVictory(mode)) return;
    BattleUI* ui = battleUI.Get();
    Board* bd = board.Get();
    // No result is passed in for this kind of win, so the score is read from the board, or is 0
    // without one, and the stars come from the global result.
    const int score = bd && bd->scoreCalculation ? bd->scoreCalculation->curScores : 0;
    if (ui && ui->outcomePanel.Live()) ui->outcomePanel->ShowWon(score, Common::Global::BattleResult::starCount);
}

void Battle::Fail(const std::string& why) {
    // Callers must leave StartBattle right after this call; started_ then stays false.
    failed_ = true;
    engine::Log::Error("[Battle] cannot start the level: " + why);
    Common::Services::Get<IBattleStartFailure>().OnStartFailed(why);
}

engine::Task<> Battle::StartBattle() {
    // The matrix and the animation count are shared by successive battles, so leftovers from the
    // last one are dropped before the board is filled.
    BubbleMatrix::Instance().Clear();
    Animation::playingAnimCount = 0;
    Common::PanelManager::Instance().Init(GetGameObject());
    Common::Global::ResetBattleResult();
    // A global level of 0 means none was chosen, and the scene's own id is used. It is written
    // back so later readers agree: with id 2, the newbie guide's test for level 2 also holds.
    const int levelId = Common::Global::BattleData::levelId != 0 ? Common::Global::BattleData::levelId : id;
    if (Common::Global::BattleData::levelId == 0) Common::Global::BattleData::levelId = levelId;
    auto table = std::make_shared<Config::LevelConfigTable>(levelId, Common::Global::BattleData::GameMode);
    Common::Global::Config::levelConfigTable = table;
    if (!table->IsValid()) {
        Fail(table->Error().empty() ? "level " + std::to_string(levelId) + " is not in the tables" : table->Error());
        co_return;
    }
    // The level is copied, so board and shooter work on this battle's own data even if the global
    // table is replaced.
    levelData = *table->level;
    levelInfo = *table->Info();

    Board* b = board.Get();
    if (!b) {
        Fail("the scene has no board");
        co_return;
    }
    b->bubbleMatrix = &BubbleMatrix::Instance();
    ProvideMascot(*b, static_cast<int>(levelData.mode), static_cast<int>(levelData.levelData.size()));
    b->Init(levelData, levelInfo);
    if (engine::GameObject* top = boardTop.Get()) {
        top->GetTransform().SetParent(&b->GetTransform(), false);
        // The row count is read after Init has set up the board. With 10 rows the top sits 10.75
        // bubble heights above the board's origin.
        const int rows = BubbleMatrix::Instance().BubbleMatrixRow();
        top->GetTransform().SetLocalPosition({0.f, Board::bubbleHeight * (rows + 0.75f), 0.f});
    }
    // The turn is created here at run time and must exist before the shooter is linked, since it
    // becomes the shooter's shotBoard.
    BoardTurn& turn = BoardTurn::AddTo(*b);
    turn._animation = animation;
    boardTurn = turn;

    // Registered before the shooter's Init, so a lookup of ILauncherHud made there finds this
    // battle.
    Common::Services::ProvideObject<ILauncherHud>(*this);

    if (Shooter* s = shooter.Get()) {
        s->board = board;
        s->inputMask = animation;
        s->shotBoard = boardTurn;
        ProvideItemMarks(*s);
        if (BattleUI* ui = battleUI.Get()) s->tipParent = ui->GetGameObject();
        if (PlayerBubbles* pb = playerBubbles.Get()) {
            s->playerBubbles = pb;
            pb->board = board;
            pb->inputMask = animation;
            pb->levelMode = static_cast<int>(levelData.mode);
        }
        // Init comes after the links above, so the shooter starts with its board, mask and bubbles
        // in place.
        s->Init(levelInfo, levelData.handOrder);
    }
    if (BattleUI* ui = battleUI.Get()) ui->Init();
    if (levelData.mode == GameMode::CollectDrops) Common::Global::Misc::isPlantLevel = true;
    platform::Analytics::LogEvent("Level_up");
    // The listener captures nothing and looks the sink up when the event fires, so it holds no
    // pointer to this battle.
    Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(
        Common::EventType::LevelWin,
        [](const WinPanel::LevelWinResult&) { Common::Services::Get<ITaskSink>().OnLevelVictory(); });

    co_await BattleStartAnim(levelData.mode);
    // Reached only when the intro and the boosters are over, so started_ also means the opening
    // animations have ended.
    started_ = true;
}

engine::Task<> Battle::BattleStartAnim(GameMode mode) {
    Animation* mask = animation.Get();
    BattleUI* ui = battleUI.Get();
    PlayMain* hud = Hud(*this);
    Shooter* s = shooter.Get();
    engine::Ref<ControlGameSpeed> speed;
    if (mask) {
        mask->OpenMask();
        // The speed control sits on the mask's object and is removed after the board's entry, so
        // double speed is on offer for that part only.
        if (engine::GameObject* m = mask->mask.Get()) speed = &m->AddComponent<ControlGameSpeed>();
    }
    if (hud) hud->BattleAnimStart();
    if (ui) SetActive(ui->right.Get(), false);
    if (s) s->GetGameObject().SetActive(false);
    const float entry = board.Live() ? board->BoardAnim() : 0.f;
    // BoardAnim returns the length of the entry in seconds; 1.5 s plus the margin of 0.2 waits
    // about 1700 ms.
    co_await engine::Delay(static_cast<int>((entry + 0.2f) * 1000.f));

    if (ControlGameSpeed* c = speed.Get()) engine::Destroy(*c);
    // The scale is reset here too, so the banner runs at normal speed no matter when the
    // component's OnDestroy is called, or whether there was a mask at all.
    engine::Time::SetTimeScale(1.f);
    if (hud && hud->MainTop.Live()) {
        auto* rt = hud->MainTop->GetGameObject().GetComponent<engine::RectTransform>();
        hud->MainTop->GetGameObject().SetActive(true);
        if (rt) engine::TweenAnchorPosY(*rt, 0.f, 0.3f).SetDelay(0.2f).SetEase(engine::Ease::OutQuart);
    }
    GameModeBanner::Init(static_cast<int>(mode), ui ? &ui->GetGameObject() : nullptr);
    co_await engine::Delay(static_cast<int>(GameModeBanner::AnimDuration * 1000.f));

    if (mode == GameMode::Normal) {
        const int tipLevel = Common::Global::BattleData::levelId != 0 ? Common::Global::BattleData::levelId : id;
        ShowLevelStartTip(tipLevel);
        if (Common::Global::BattleData::levelId == 2 && shooter.Live()) shooter->StartNewbieGuide();
    }
    if (shooter.Live()) shooter->GetGameObject().SetActive(true);
    if (hud) hud->BattleAnimEnd();
    engine::Task<> boosters;
    if (ui) {
        SetActive(ui->right.Get(), true);
        // Spawned rather than awaited, so the sound and the shooter do not wait for the boosters.
        // The await at the end still holds StartBattle back until they have finished.
        if (BattlePrepare* prepare = ui->battlePrepare.Get()) boosters = engine::Spawn(*prepare, prepare->PlayAnim());
    }
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::go);
    if (mask) mask->HideMask();
    co_await boosters;
}

// ---- boosters ----

engine::Tween BattlePrepare::ScaleAnim(engine::GameObject& item) {
    item.SetActive(true);
    // Only x and y start at zero; the icon is activated first so that its growth can be seen.
    item.GetTransform().SetLocalScale({0.f, 0.f, 1.f});
    return engine::TweenScale(item.GetTransform(), 1.f, showItemDuration).SetEase(engine::Ease::OutBack);
}

// Swaps one random bubble of the row for a rocket. A missing row, or one without a bubble of type
// value 7 or lower, is left as it is.
void BattlePrepare::PlaceRocket(int row) {
    BubbleMatrix& grid = BubbleMatrix::Instance();
    auto rowBubbles = grid.GetBubblesByRow(row);
    if (!rowBubbles) return;
    std::vector<Bubble::Bubble*> candidates;
    for (Bubble::Bubble* b : *rowBubbles) {
        if (b && !b->IsMarkedForDestroy() && static_cast<int>(b->Info.bubbleType) <= 7) candidates.push_back(b);
    }
    if (candidates.empty()) return;
    Bubble::Bubble* picked = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    Board* board = battle ? battle->board.Get() : nullptr;
    if (!board) return;
    // Cell and position are taken while the bubble is still in the matrix, since the rocket
    // inherits both.
    const MapPos pos = picked->Info.mapPos;
    const engine::Vec3 target = picked->GetTransform().Position();
    grid.RemoveBubble(picked);
    engine::GameObject* go = engine::Templates::Instantiate(std::string(::Battle::Bubble::kBubblePrefix) + "Rocket", &board->GetGameObject());
    if (!go) return;
    Bubble::Bubble* rocket = go->GetComponent<Bubble::Bubble>();
    if (!rocket) return;
    if (engine::GameObject* icon = twoRocketItem.Get()) go->GetTransform().SetPosition(icon->GetTransform().Position());
    rocket->Info.mapPos = pos;
    // The matrix holds the rocket at once, while its picture still flies in from the booster icon.
    // The replaced bubble stays visible until the landing, so no gap shows for that half second.
    grid.Insert(rocket);
    // A Ref instead of a pointer, because the object may be destroyed by other means before the
    // tween ends.
    engine::Ref<engine::GameObject> old = &picked->GetGameObject();
    engine::TweenMove(go->GetTransform(), target, 0.5f).OnComplete([old] {
        if (engine::GameObject* o = old.Get()) engine::Destroy(*o);
    });
}

// Runs in timed steps: icons grow, icons punch, icons fly to their targets, and the effects apply
// on arrival. The flags are cleared on use so the next level does not get the same boosters again.
engine::Task<> BattlePrepare::PlayAnim() {
    using Data = Common::Global::BattleData;
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    Animation* mask = battle ? battle->animation.Get() : nullptr;
    if (mask) mask->OpenMask();
    struct Booster { bool set; engine::Ref<engine::GameObject> icon; };
    const Booster boosters[] = {{Data::freeBomb, bombItem}, {Data::twoRocket, twoRocketItem}, {Data::addSlot, addSlotItem}};
    for (const Booster& b : boosters) {
        if (b.set && b.icon.Get()) ScaleAnim(*b.icon.Get());
    }
    co_await engine::Delay(static_cast<int>(showItemDuration * 1000.f));
    for (const Booster& b : boosters) {
        if (b.set && b.icon.Get()) {
            engine::TweenPunchScale(b.icon->GetTransform(), {1.f, 1.f, 1.f}, 0.5f, 1, 1.f).SetEase(engine::Ease::OutCubic);
        }
    }
    co_await engine::Delay(500);
    // The battle is looked up again after each group of waits, because the scene may have changed
    // meanwhile; a null battle skips the steps that need it.
    battle = Common::Global::Object::battle.Get();
    PlayMain* hud = battle ? Hud(*battle) : nullptr;
    // The icon's first child does the flying, so the child count is checked before GetChild(0).
    if (Data::freeBomb && bombItem.Get() && bombItem->GetTransform().ChildCount() > 0 && hud && hud->powerBtn.Get()) {
        engine::TweenMove(bombItem->GetTransform().GetChild(0), hud->powerBtn->GetTransform().Position(), 0.5f);
    }
    if (Data::twoRocket) {
        if (engine::GameObject* icon = twoRocketItem.Get()) icon->SetActive(false);
        const int rows = BubbleMatrix::Instance().BubbleMatrixRow();
        // The upper bound is exclusive. With 20 rows the first rocket lands in row 16, 17 or 18;
        // after 16 the second picks 13 or 14, so at least one row stays between them.
        const int first = engine::Random::Range(rows - 4, rows - 1);
        PlaceRocket(first);
        if (first - 2 >= rows - 7) PlaceRocket(engine::Random::Range(rows - 7, first - 1));
        Data::twoRocket = false;
    }
    if (Data::addSlot && addSlotItem.Get() && addSlotItem->GetTransform().ChildCount() > 0 && battle &&
        battle->shooter.Get()) {
        engine::Transform& fly = addSlotItem->GetTransform().GetChild(0);
        engine::TweenMove(fly, battle->shooter->GetTransform().Position(), 0.5f);
        engine::TweenScale(fly, 0.f, 0.5f);
    }
    // This matches the 0.5 s flights above, so the effects appear as the icons arrive.
    co_await engine::Delay(500);
    battle = Common::Global::Object::battle.Get();
    if (Data::addSlot) {
        if (engine::GameObject* icon = addSlotItem.Get()) icon->SetActive(false);
        if (PlayerBubbles* pb = battle ? battle->playerBubbles.Get() : nullptr) {
            // Both limits go up to 3 before AddSlotBubble, so the extra bubble has a slot to go
            // into.
            pb->curShooterBubbleCount = 3;
            pb->maxColorBubbleCount = 3;
            pb->AddSlotBubble();
        }
        Data::addSlot = false;
    }
    if (Data::addBall) {
        if (PlayerBubbles* pb = battle ? battle->playerBubbles.Get() : nullptr) {
            // This booster has no icon and just adds five shots, so a hand of 20 becomes 25.
            if (pb->hand) pb->hand->SetCurrentBubbles(pb->hand->CurrentBubbles() + 5);
        }
        Data::addBall = false;
    }
    if (Data::freeBomb) {
        if (engine::GameObject* icon = bombItem.Get()) icon->SetActive(false);
        if (PlayMain* h = battle ? Hud(*battle) : nullptr) h->ChargingCompleted(false);
        Data::freeBomb = false;
    }
    if (mask) mask->HideMask();
}

// ---- mode banner ----

std::string GameModeBanner::GetGameModeDescription(int gameMode) {
    static const char* const kKeys[] = {"Pop All Bubbles!", "Collect All Gems!", "Help Zaze Fly Into Space!",
                                        "Collect All Coins!", "Collect All Drops!"};
    // Modes 1 to 4 pick their own text; any other value, 0 and 5 included, falls back to the
    // first. The English text itself is the localization key.
    const char* key = gameMode >= 1 && gameMode <= 4 ? kKeys[gameMode] : kKeys[0];
    return engine::Localization::Get(key);
}

void GameModeBanner::RegisterTemplate() {
    // The check makes repeated calls harmless, as the look is registered once.
    if (!engine::Templates::Has(kTemplate)) engine::ui::RegisterLook(kTemplate);
}

void GameModeBanner::Init(int gameMode, engine::GameObject* parent) {
    engine::GameObject* go = engine::Templates::Instantiate(kTemplate, parent);
    // Without the template there is no banner, but BattleStartAnim still waits AnimDuration, so
    // the intro keeps its rhythm.
    if (!go) return;
    auto& banner = go->AddComponent<GameModeBanner>();
    engine::ui::Bind(banner.bg, *go, "Bg");
    engine::ui::Bind(banner.targetIcon, *go, "Bg/Icon");
    engine::ui::Bind(banner.targetText, *go, "Bg/Text");
    engine::ui::Bind(banner.targetFx, *go, "Bg/Fx");
    banner.Show(GetGameModeDescription(gameMode), gameMode);
}

// Builds one sequence of 0.3 s in, 0.75 s hold and 0.3 s out, 1.35 s in total. Joined tweens run
// beside the step appended last, so icon, text and effect move together with the band.
void GameModeBanner::Show(const std::string& text, int gameMode) {
    if (engine::Text* t = targetText.Get()) t->SetText(text);
    PrefabMap::GameModeIconMap fallback;
    const PrefabMap* map = PrefabMap::Current();
    if (engine::ui::Image* icon = targetIcon.Get()) icon->SetSprite((map ? map->gameModeIconMap : fallback).GetSpriteByMode(gameMode));
    auto seq = engine::Sequence::Create();
    auto* band = bg.Get() ? bg->GetComponent<engine::RectTransform>() : nullptr;
    if (band) seq.Append(engine::TweenAnchorPosX(*band, 0.f, 0.3f).SetEase(engine::Ease::OutQuad));
    else seq.AppendInterval(0.3f);
    if (engine::GameObject* f = targetFx.Get()) {
        f->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
        seq.Join(engine::TweenScale(f->GetTransform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack));
    }
    if (engine::Text* t = targetText.Get()) {
        t->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
        seq.Join(engine::TweenScale(t->GetTransform(), 1.f, 0.3f).SetEase(engine::Ease::OutExpo));
    }
    seq.AppendInterval(0.75f);
    if (band) seq.Append(engine::TweenAnchorPosX(*band, -1080.f, 0.3f).SetEase(engine::Ease::OutQuad));
    else seq.AppendInterval(0.3f);
    if (engine::GameObject* f = targetFx.Get()) seq.Join(engine::TweenScale(f->GetTransform(), 0.f, 0.2f).SetEase(engine::Ease::OutQuad));
    if (engine::ui::Image* i = targetIcon.Get()) seq.Join(engine::TweenScale(i->GetTransform(), 0.f, 0.2f).SetEase(engine::Ease::InBack));
    if (engine::Text* t = targetText.Get()) seq.Join(engine::TweenFade(*t, 0.f, 0.3f).SetEase(engine::Ease::OutExpo));
    engine::Ref<engine::GameObject> self = &GetGameObject();
    seq.AppendCallback([self] {
        if (engine::GameObject* g = self.Get()) engine::Destroy(*g);
    });
    // The link ties the sequence to the banner's object, so its tweens do not outlive a banner
    // destroyed early, such as by a scene change.
    seq.SetLink(GetGameObject());
}

// ---- speed ----

void ControlGameSpeed::Start() {
    // An assigned button comes first, then one on the same object, then one among the children;
    // with none of these the speed just stays normal.
    if (!btn) btn = GetGameObject().GetComponent<engine::Button>();
    if (!btn) btn = GetGameObject().GetComponentInChildren<engine::Button>();
    if (engine::Button* b = btn.Get()) listener_ = Common::WireButton(b, *this, [this] { ChangeGameSpeed(); });
}

void ControlGameSpeed::ChangeGameSpeed() {
    engine::Log::Info("二倍速");
    // The scale is set, not multiplied, so a second tap leaves it at 2.
    engine::Time::SetTimeScale(2.f);
}

void ControlGameSpeed::OnDestroy() {
    // The component can be destroyed while its button lives on, so the listener, which refers to
    // this object, must be removed.
    if (engine::Button* b = btn.Get()) b->onClick.RemoveListener(listener_);
    // Leaving the entry resets the speed, or the whole battle would go on at double pace.
    engine::Time::SetTimeScale(1.f);
}

}  // namespace Battle

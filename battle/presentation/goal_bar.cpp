/*
 * Runs the top bar of the battle: goal icon, progress bar, score count and star flights. BindLook
 * finds the parts, Init sets them for the level's mode, and then ProcessUpdate or
 * CoinProcessUpdate plays one awaited animation per result. Both count the shared scores field
 * from its present value to the new one, so successive results join up without a jump. Stars are
 * queued inside ProcessUpdate's sequence and flown by StarFly, whose own sequence is not awaited,
 * so the two must agree on timing. The position getters convert UI places to world places for
 * things flying to the bar.
 */
#include "battle/presentation/goal_bar.h"

#include "battle/battle.h"
#include "battle/battle_services.h"
#include "battle/board.h"
#include "battle/bubbles/prefab_map.h"
#include "battle/presentation/battle_panels_holder.h"
#include "battle/presentation/hud.h"
#include "battle/presentation/mask_panel.h"
#include "battle/presentation/pause_panel.h"
#include "battle/presentation/ui_space.h"
#include "battle/score_calculation.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/object/templates.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "ui/util.h"

namespace Battle {

namespace {
// Falls back to Normal when no level configuration is loaded.
GameMode LevelMode() {
    const auto& table = Common::Global::Config::levelConfigTable;
    return table && table->level ? table->level->mode : GameMode::Normal;
}
engine::Vec3 PositionOf(const engine::Ref<engine::GameObject>& go) {
    engine::GameObject* g = go.Get();
    return g ? g->GetTransform().Position() : engine::Vec3{};
}
}  // namespace

void PlayMainTop::RegisterTemplates() {
    // The test makes a repeated call harmless.
    if (!engine::Templates::Has(kScreenStarTemplate)) engine::ui::RegisterLook(kScreenStarTemplate);
}

void PlayMainTop::BindLook() {
    using engine::ui::Bind;
    engine::GameObject& go = GetGameObject();
    Bind(PauseButton, go, "Pause");
    Bind(TargetImage, go, "Target");
    Bind(TargetText, go, "TargetText");
    Bind(ScoresText, go, "Scores");
    Bind(ProcessImage, go, "Bar/Fill");
    Bind(StarBar, go, "Bar/StarBar");
    // Cleared first so that binding again does not add the stars twice.
    starImages.clear();
    for (int k = 0; k < 3; ++k) {
        engine::Ref<engine::GameObject> star;
        // Stars that aren't found are left out, so the list can hold fewer than three;
        // ProcessUpdate checks its size before indexing.
        if (Bind(star, go, "Bar/StarBar/StarSlot" + std::to_string(k) + "/Star")) starImages.push_back(star);
    }
    Bind(coinIcon, go, "Bar/Coin");
    Bind(dropIcon, go, "Bar/Drop");
    // The stars fly across the whole battle UI, the top bar's grandparent.
    engine::GameObject* hud = go.Parent();
    // Without this grandparent both points stay unbound, and PositionOf then gives the zero
    // position for them.
    if (engine::GameObject* ui = hud ? hud->Parent() : nullptr) {
        Bind(starStartTrans, *ui, "StarStart");
        Bind(starEndTrans, *ui, "StarEnd");
    }
}

void PlayMainTop::Init() {
    const GameMode mode = LevelMode();
    PrefabMap::GameModeIconMap fallback;
    const PrefabMap* map = PrefabMap::Current();
    // Binds a reference to either map without copying it, so fallback has to be a named local that
    // lives as long as icons.
    const PrefabMap::GameModeIconMap& icons = map ? map->gameModeIconMap : fallback;
    // Every mode's icon is drawn at the size of the goal slot; the slot keeps the aspect.
    if (engine::ui::Image* target = TargetImage.Get()) target->SetSprite(icons.GetSpriteByMode(static_cast<int>(mode)));
    // The two collecting modes show no stars; the icon of the thing collected takes their place on
    // the bar.
    if (mode == GameMode::CollectDrops || mode == GameMode::CollectCoins) {
        engine::SetActive(StarBar, false);
        const auto& icon = mode == GameMode::CollectDrops ? dropIcon : coinIcon;
        engine::SetActive(icon, true);
    }
    if (engine::Button* pause = PauseButton.Get()) {
        Common::RewireButton(pause, *this, [] { OpenBattlePause(); });
    }
    scores = 0;
    if (engine::ui::Image* bar = ProcessImage.Get()) bar->SetFillAmount(0.f);
    engine::SetText(ScoresText, "0");
    if (engine::Text* t = TargetText.Get()) {
        ::Battle::Battle* battle = Common::Global::Object::battle.Get();
        Board* board = battle ? battle->board.Get() : nullptr;
        t->SetText(board ? board->GetAllNormalBubble() : std::string("0"));
    }
}

engine::Task<> PlayMainTop::ProcessUpdate(const ScoreResult& result) {
    auto seq = engine::Sequence::Create();
    // Without a bar, an equal pause holds its place, so the count joined below still runs for one
    // second and the stars still wait for it.
    if (engine::ui::Image* bar = ProcessImage.Get()) seq.Append(engine::TweenFillAmount(*bar, result.scoresTargetValue, 1.f));
    else seq.AppendInterval(1.f);
    seq.Join(engine::Tween::To([this] { return scores; },
                               [this](int v) {
                                   scores = v;
                                   engine::SetText(ScoresText, std::to_string(v));
                               },
                               result.scores, 1.f));
    // Copied out because the callback runs later and should not reach back into the caller's
    // result.
    const int target = result.levelTarget;
    seq.AppendCallback([this, target] {
        engine::SetText(TargetText, std::to_string(target));
    });
    const int goals[3] = {ScoreCalculation::targetScores1, ScoreCalculation::targetScores2, ScoreCalculation::targetScores3};
    bool* flown[3] = {&playFirstStarAnim, &playSecondStarAnim, &playThirdStarAnim};
    for (int k = 0; k < 3; ++k) {
        // A score equal to a goal earns nothing; it has to be higher. With goals of 100, 200 and
        // 300, a first result of 250 queues two stars and the whole sequence takes 1 + 2 × 1.1 =
        // 3.2 seconds. The flag is set at queueing, so a later result doesn't fly the same star
        // again.
        if (result.scores > goals[k] && !*flown[k]) {
            *flown[k] = true;
            engine::Ref<engine::GameObject> star = k < static_cast<int>(starImages.size()) ? starImages[k]
                                                                                          : engine::Ref<engine::GameObject>{};
            seq.AppendCallback([] {
                if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::CollectStar);
            });
            // Each star's flight starts when the one before has landed.
            seq.AppendCallback([this, star] {
                if (engine::GameObject* s = star.Get()) StarFly(*s);
            });
            // StarFly's sequence is not awaited here, so this pause must outlast it: 0.4 seconds
            // to the middle plus the 0.5 second shrink make 0.9. Change the two together.
            seq.AppendInterval(1.1f);
        }
    }
    // The callbacks capture this, so the sequence is tied to the component's life.
    seq.SetLink(*this);
    co_await seq;
}

engine::Sequence PlayMainTop::StarFly(engine::GameObject& star) {
    ::Battle::Battle* battle = Common::Global::Object::battle.Get();
    engine::GameObject* uiRoot = battle && battle->battleUI.Live() ? &battle->battleUI->GetGameObject() : nullptr;
    engine::GameObject* fly = engine::Templates::Instantiate(screenStar, uiRoot);
    auto seq = engine::Sequence::Create();
    // With no flying copy to animate, the earned star is lit at once and an empty sequence is
    // returned.
    if (!fly) {
        star.SetActive(true);
        return seq;
    }
    engine::Transform& t = fly->GetTransform();
    t.SetPosition(PositionOf(starStartTrans));
    t.SetLocalScale({0.f, 0.f, 1.f});
    MaskPanel::Show(1.f, uiRoot);
    seq.Append(engine::TweenMove(t, PositionOf(starEndTrans), 0.4f).SetEase(engine::Ease::OutQuint));
    seq.Join(engine::TweenScale(t, 3.f, 0.3f).SetEase(engine::Ease::OutQuart));
    seq.Insert(0.3f, engine::TweenScale(t, 2.f, 0.1f).SetEase(engine::Ease::InQuart));
    if (t.ChildCount() >= 3) {
        engine::Transform& ring = t.GetChild(0);
        engine::Transform& flash = t.GetChild(1);
        // ring and flash are plain references into the flying copy, so both callbacks test its Ref
        // before touching them.
        seq.InsertCallback(0.3f, [&ring, &flash, fly = engine::Ref<engine::GameObject>(fly)] {
            if (!fly.Live()) return;
            ring.GetGameObject().SetActive(true);
            flash.GetGameObject().SetActive(true);
            flash.SetLocalScale({0.f, 0.f, 1.f});
            // This tween runs on its own beside the sequence, from 0.3 to 0.6 seconds into the
            // flight.
            engine::TweenScale(flash, 1.5f, 0.3f).SetEase(engine::Ease::Linear).OnComplete([fly, &flash] {
                if (fly.Live()) flash.GetGameObject().SetActive(false);
            });
        });
    }
    // The target is read now, while the sequence is being built, not when this move begins.
    seq.Append(engine::TweenMove(t, star.GetTransform().Position(), 0.3f).SetEase(engine::Ease::OutSine));
    // Joined to the move, it starts at 0.4 seconds and outlasts it by 0.2, so the star keeps
    // shrinking in its slot before the swap below.
    seq.Join(engine::TweenScale(t, 0.2f, 0.5f));
    engine::Ref<engine::GameObject> flyRef = fly, starRef = &star;
    // Hides the copy and lights the real star in one step, so the two change places without a gap.
    seq.AppendCallback([flyRef, starRef] {
        engine::SetActive(flyRef, false);
        engine::SetActive(starRef, true);
    });
    seq.SetLink(*fly);
    return seq;
}

engine::Task<> PlayMainTop::CoinProcessUpdate(int collected) {
    // Any mode but CollectCoins is measured against the drops count. If the whole were 20, 5
    // collected would fill the bar to 0.25.
    const float whole = LevelMode() == GameMode::CollectCoins ? kChallengeModeCoinsCount
                                                                                  : kPlantModeDropsCount;
    auto seq = engine::Sequence::Create();
    if (engine::ui::Image* bar = ProcessImage.Get()) {
        seq.Append(engine::TweenFillAmount(*bar, static_cast<float>(collected) / whole, 1.f));
    } else {
        seq.AppendInterval(1.f);
    }
    // Here scores counts collected pieces, not points.
    seq.Join(engine::Tween::To([this] { return scores; },
                               [this](int v) {
                                   scores = v;
                                   engine::SetText(ScoresText, std::to_string(v));
                               },
                               collected, 1.f));
    seq.SetLink(*this);
    co_await seq;
}

void PlayMainTop::OnTurnEnd(int destroyedCount) {
    if (PlayMain* hud = playMain.Get()) hud->OnTurnEnd(destroyedCount);
}

// The turn flies collectables in world units.
engine::Vec3 PlayMainTop::TargetImagePosition() const {
    // An unbound image gives the world origin; the two getters below do the same for their parts.
    return TargetImage.Get() ? UiSpace::UiToWorld(TargetImage->GetGameObject()) : engine::Vec3{};
}
engine::Vec3 PlayMainTop::CoinIconPosition() const {
    return coinIcon.Get() ? UiSpace::UiToWorld(*coinIcon.Get()) : engine::Vec3{};
}
engine::Vec3 PlayMainTop::ProcessImagePosition() const {
    return ProcessImage.Get() ? UiSpace::UiToWorld(ProcessImage->GetGameObject()) : engine::Vec3{};
}

}  // namespace Battle

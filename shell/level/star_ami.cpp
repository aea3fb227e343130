/*
 * Plays the earned stars one after another as a coroutine that starts a tween sequence per star
 * and waits out a fixed time before the next. When a star lands, its sequence calls back to bump
 * the panel, send the coins and place the effect. Show resets the previous run first, and
 * starIndex tells the flying coins which star they leave from.
 */
#include "shell/level/star_ami.h"

#include <algorithm>

#include "battle/battle_services.h"
#include "core/audio_manager.h"
#include "engine/object/templates.h"
#include "engine/task/task.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "shell/level/pop_in.h"

namespace Shell {

namespace {
engine::ui::Image* ImageOf(engine::GameObject& go) { return go.GetComponent<engine::ui::Image>(); }
}  // namespace

// Stops the coroutine before killing its tweens, so no new star sequence can be added to running_
// while it is being cleared. Scales go back to 1 because a killed tween leaves its target at
// whatever size it had reached.
void StarAmi::Reset() {
    StopAllRoutines();
    for (engine::Tween& tween : running_) tween.Kill();
    running_.clear();
    starIndex = 0;
    for (const auto& ref : star) {
        engine::GameObject* s = ref.Get();
        if (!s) continue;
        s->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        if (engine::ui::Image* image = ImageOf(*s)) image->SetAlpha(0.f);
    }
    if (engine::GameObject* p = panel.Get()) p->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    if (engine::GameObject* f = fx_.Get()) engine::Destroy(*f);
}

void StarAmi::Show() {
    Reset();
    // The target's position is taken once per Show, so coins fly to where it stood then, even if
    // it moves during the run.
    if (isHaveCoin)
        if (engine::GameObject* target = coinCenterPos.Get()) coinCenterPosition = target->GetTransform().Position();
    StartRoutine(StarZoom());
}

engine::Task<> StarAmi::StarZoom() {
    static constexpr Common::MusicName kSounds[] = {Common::MusicName::GameStar1, Common::MusicName::GameStar2,
                                                    Common::MusicName::GameStar3};
    for (int k = 0; k < 3; ++k) {
        Battle::PlaySound(kSounds[k]);
        // The check follows the sound on purpose of order: with starCount 1 the second sound still
        // plays, then the routine ends. With 3 the loop simply runs out.
        if (k + 1 > starCount) co_return;
        engine::GameObject* s = static_cast<size_t>(k) < star.size() ? star[static_cast<size_t>(k)].Get() : nullptr;
        if (s) {
            engine::Transform& t = s->GetTransform();
            engine::Ref<StarAmi> self(this);
            engine::Ref<engine::GameObject> starRef(s);
            // The star grows to 2.5 in 0.1 s while fading in, shrinks to 0.9 over starReduce,
            // fires the landing callback, then settles at 1. With the default starReduce the
            // landing comes 0.6 s after the start.
            engine::Sequence seq = engine::Sequence::Create();
            seq.Append(engine::TweenScale(t, 2.5f, 0.1f));
            if (engine::ui::Image* image = ImageOf(*s)) {
                image->SetAlpha(0.f);
                seq.Join(engine::TweenFade(*image, 1.f, 0.1f));
            }
            seq.Append(engine::TweenScale(t, 0.9f, starReduce));
            // The callback captures references and checks both, since the component or the star
            // may be destroyed before it fires.
            seq.AppendCallback([self, starRef] {
                StarAmi* me = self.Get();
                engine::GameObject* on = starRef.Get();
                if (!me || !on) return;
                me->PanelZoom();
                me->CoinMove();
                if (engine::Templates::Has(me->starFx))
                    if (engine::GameObject* fx = engine::Templates::Instantiate(me->starFx, on)) {
                        fx->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
                        me->fx_ = fx;
                    }
            });
            seq.Append(engine::TweenScale(t, 1.f, 0.2f));
            seq.AppendInterval(0.2f);
            seq.SetLink(*s);
            running_.push_back(seq);
        }
        // The defaults give 0.1 + 0.5 + 2 * 0.2 = 1.0 s, or 1000 ms, equal to the length of the
        // star's sequence. Adding 0.5 rounds to the nearest millisecond instead of cutting off.
        // The wait also runs when the star object is missing, which keeps the sounds evenly
        // spaced.
        co_await engine::Delay(static_cast<int>((wait + starReduce + 2.f * pannelZoom) * 1000.f + 0.5f));
        // The effect lasts until its star's turn is over, which frees fx_ for the next one.
        if (engine::GameObject* f = fx_.Get()) engine::Destroy(*f);
        fx_.Reset();
    }
}

// Dips the panel to 0.95 and back, each half taking pannelZoom seconds.
void StarAmi::PanelZoom() {
    engine::GameObject* p = panel.Get();
    if (!p) return;
    engine::Sequence seq = engine::Sequence::Create();
    seq.Append(engine::TweenScale(p->GetTransform(), 0.95f, pannelZoom).SetEase(engine::Ease::Linear));
    seq.Append(engine::TweenScale(p->GetTransform(), 1.f, pannelZoom).SetEase(engine::Ease::InOutQuad));
    seq.SetLink(*p);
    running_.push_back(seq);
}

void StarAmi::CoinMove() {
    if (!isHaveCoin) return;
    if (engine::Text* label = addCoinCount.Get()) SceneAmi().TextAmi(*label, addCount, coinAdd, {});
    engine::Ref<StarAmi> self(this);
    for (int k = 0; k < kCoins; ++k) {
        // Coins leave 0.05 s apart, the first with no delay and the sixth at 0.25 s. Each looks up
        // its star and target when it leaves, and is skipped if either is gone.
        engine::Tween::DelayedCall(static_cast<float>(k) * kCoinStagger, [self] {
            StarAmi* me = self.Get();
            engine::GameObject* parent = me ? me->coinCenterPos.Get() : nullptr;
            if (!parent) return;
            const size_t from = static_cast<size_t>(std::clamp(me->starIndex, 0, 2));
            engine::GameObject* source = from < me->star.size() ? me->star[from].Get() : nullptr;
            if (!source) return;
            engine::GameObject* c = engine::Templates::Has(me->coin) ? engine::Templates::Instantiate(me->coin, parent)
                                                                      : nullptr;
            // Without a usable template a plain object flies instead, so the motion still runs and
            // its completion still destroys the object.
            if (!c) c = &engine::GameObject::Create("FlyCoin", parent);
            c->GetTransform().SetPosition(source->GetTransform().Position());
            engine::Ref<engine::GameObject> coinRef(c);
            engine::TweenMove(c->GetTransform(), me->coinCenterPosition, me->coinAdd)
                .SetEase(engine::Ease::InOutQuad)
                .SetLink(*c)
                .OnComplete([coinRef] {
                    if (engine::GameObject* done = coinRef.Get()) engine::Destroy(*done);
                });
        }).SetLink(*this);
    }
    // Moves on at 5 * 0.05 + 0.05 = 0.3 s, one step after the last coin has left. An earlier step
    // would make the remaining coins start from the next star.
    engine::Tween::DelayedCall(static_cast<float>(kCoins - 1) * kCoinStagger + kCoinStagger, [self] {
        if (StarAmi* me = self.Get()) ++me->starIndex;
    }).SetLink(*this);
}

}  // namespace Shell

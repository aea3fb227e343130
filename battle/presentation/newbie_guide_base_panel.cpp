/*
 * Runs the looping tip illustrations and the small bubble effects they use. A panel goes through
 * Create, which stores world positions and lays the aim dots, then Show, which scales it in and
 * starts PlayGuide, until Close or its destruction ends it. PlayGuide fills newbieSeq through
 * helpers that insert tweens at absolute times, in seconds from the start of a pass. The bubble
 * groups animate on sequences of their own, so the panel schedule only triggers their Play and has
 * to call Reset before the next pass. Two further components loop by themselves for as long as
 * they are enabled.
 */
#include "battle/presentation/newbie_guide_base_panel.h"

#include <algorithm>
#include <string>

#include "battle/presentation/newbie_tips_manager.h"
#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "ui/panel.h"

namespace Battle {

namespace {

using engine::Ease;
using engine::Tween;
using engine::Vec3;

// Hands the tween back, so a new tween can be wrapped right inside an Insert call.
Tween Linear(Tween t) {
    t.SetEase(Ease::Linear);
    return t;
}

// The opacity of an object: its CanvasGroup, else its graphic, else its sprite.
Tween FadeObject(engine::GameObject& go, float alpha, float duration) {
    // The first match wins, so an object with both a CanvasGroup and a graphic fades through the
    // group alone.
    if (auto* g = go.GetComponent<engine::CanvasGroup>()) return Linear(engine::TweenFade(*g, alpha, duration));
    if (auto* g = go.GetComponent<engine::Graphic>()) return Linear(engine::TweenFade(*g, alpha, duration));
    if (auto* s = go.GetComponent<engine::SpriteRenderer>()) {
        // The getter and setter run on later frames, so they hold a weak handle and do nothing
        // once the sprite is gone.
        engine::Ref<engine::SpriteRenderer> ref = s;
        return Linear(Tween::To(
                          [ref] { return ref.Get() ? ref->GetColor().a : 0.f; },
                          [ref](float a) {
                              if (auto* r = ref.Get()) {
                                  engine::Color c = r->GetColor();
                                  c.a = a;
                                  r->SetColor(c);
                              }
                          },
                          alpha, duration)
                          .SetTarget(*s));
    }
    // With nothing to fade, an empty tween of the same length is returned, so callers can insert
    // the result without a test and the schedule keeps its timing.
    return Linear(Tween::Value(0.f, 0.f, duration, [](float) {}).SetTarget(go));
}

// Sets the value at once. An object with both a group and a graphic gets both set, whereas
// FadeObject drives just one of them.
void SetAlpha(engine::GameObject& go, float alpha) {
    if (auto* g = go.GetComponent<engine::CanvasGroup>()) g->SetAlpha(alpha);
    if (auto* g = go.GetComponent<engine::Graphic>()) {
        engine::Color c = g->GetColor();
        c.a = alpha;
        g->SetColor(c);
    }
}

}  // namespace

// --- BubblesBroken ---

void BubblesBroken::Break(bool sync) {
    // A run still in progress is dropped first; otherwise two sequences would drive the same
    // children.
    seq.Kill();
    seq = engine::Sequence::Create().SetLink(*this);
    engine::Transform& t = GetTransform();
    for (int k = 0; k < t.ChildCount(); ++k) {
        engine::GameObject& child = t.GetChild(k).GetGameObject();
        // Staggered children start half an animTime apart: with 0.2, child 0 starts at 0, child 1
        // at 0.1 and child 2 at 0.2, so each fade overlaps the next one.
        const float at = sync ? 0.f : animTime * 0.5f * static_cast<float>(k);
        // The first bubble of a staggered run swells in a fixed 0.1 s whatever animTime is. With
        // an animTime of 0.4 the others take 0.2 s.
        const float grow = (!sync && k == 0) ? 0.1f : animTime * 0.5f;
        seq.Insert(at, FadeObject(child, 0.f, animTime));
        seq.Insert(at, Linear(engine::TweenScale(child.GetTransform(), 1.2f, grow)));
    }
}

void BubblesBroken::Play() { Break(false); }
void BubblesBroken::PlaySync() { Break(true); }

void BubblesBroken::Reset() {
    // The sequence has to stop before the values are restored, or its next step would overwrite
    // them. Bubbles go back to scale 1, not to a recorded scale.
    seq.Kill();
    engine::Transform& t = GetTransform();
    for (int k = 0; k < t.ChildCount(); ++k) {
        engine::GameObject& child = t.GetChild(k).GetGameObject();
        SetAlpha(child, 1.f);
        child.GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    }
}

void BubblesBroken::SetMasks(bool active) {
    engine::Transform& t = GetTransform();
    for (int k = 0; k < t.ChildCount(); ++k) {
        engine::Transform& child = t.GetChild(k);
        // A bubble without children has no mask and is skipped.
        if (child.ChildCount() > 0) child.GetChild(0).GetGameObject().SetActive(active);
    }
}

void BubblesBroken::ShowBubbleMask() { SetMasks(true); }
void BubblesBroken::HideBubbleMask() { SetMasks(false); }

// --- BubblesDrop ---

void BubblesDrop::Init() {
    // Start, Play and Reset all come through here, so the home positions are recorded before the
    // first fall whichever of them runs first. Later calls must not record again, since the
    // bubbles may have moved by then.
    if (initialised_) return;
    initialised_ = true;
    engine::Transform& t = GetTransform();
    // Positions already filled in from outside are kept.
    if (bubbleOriginLocalPosList.empty()) {
        for (int k = 0; k < t.ChildCount(); ++k) bubbleOriginLocalPosList.push_back(t.GetChild(k).LocalPosition());
    }
    countNode.clear();
    int sum = 0;
    // Each entry is the index just past the end of its row: rows of 3, 4 and 5 give 3, 7 and 12,
    // so bubble 7 is the first of the third row.
    for (int n : countInRow) countNode.push_back(sum += n);
    if (t.ChildCount() > sum)
        engine::Log::Error("BubblesDrop: " + std::to_string(t.ChildCount()) + " bubbles but rows hold " +
                           std::to_string(sum) + "; the rest fall with the last row");
}

// Only y changes, so a bubble falls straight down within its parent.
Vec3 BubblesDrop::GetDestPos(const engine::GameObject& bubble) const {
    const Vec3 p = bubble.GetTransform().LocalPosition();
    return {p.x, bottomY, p.z};
}

void BubblesDrop::Play() {
    Init();
    seq.Kill();
    seq = engine::Sequence::Create().SetLink(*this);
    engine::Transform& t = GetTransform();
    // Without rows every bubble counts as one row rather than dividing by zero.
    const int rows = std::max(1, static_cast<int>(countNode.size()));
    int row = 0;
    for (int k = 0; k < t.ChildCount(); ++k) {
        while (row < static_cast<int>(countNode.size()) - 1 && k >= countNode[static_cast<size_t>(row)]) ++row;
        engine::GameObject& child = t.GetChild(k).GetGameObject();
        // Lower rows get a wider window of start times. With the defaults and two rows, row 0
        // starts within 0 to 0.25 and row 1 within 0 to 0.5; the latest start plus animTime is
        // then totalTime.
        const float latest = (totalTime - animTime) / static_cast<float>(rows) * static_cast<float>(row + 1);
        // An animTime longer than totalTime would make the limit negative; every bubble then
        // starts at 0.
        const float at = engine::Random::Range(0.f, std::max(0.f, latest));
        seq.Insert(at, Linear(engine::TweenLocalMove(child.GetTransform(), GetDestPos(child), animTime)));
        seq.Insert(at, FadeObject(child, 0.f, animTime));
    }
}

void BubblesDrop::Reset() {
    Init();
    seq.Kill();
    engine::Transform& t = GetTransform();
    // Children added after the positions were recorded have no home to return to and are left
    // alone.
    const int n = std::min(t.ChildCount(), static_cast<int>(bubbleOriginLocalPosList.size()));
    for (int k = 0; k < n; ++k) {
        engine::GameObject& child = t.GetChild(k).GetGameObject();
        child.GetTransform().SetLocalPosition(bubbleOriginLocalPosList[static_cast<size_t>(k)]);
        SetAlpha(child, 1.f);
    }
}

// --- BubbleDropDisappearAnim and DelayDoFade ---

void BubbleDropDisappearAnim::Awake() {
    originPos_ = GetTransform().LocalPosition();
    // A small random lag keeps neighbouring bubbles from falling in unison. It is drawn once, so a
    // bubble keeps its lag over all its passes.
    delayOffset_ = engine::Random::Range(0.f, 0.1f);
}

void BubbleDropDisappearAnim::OnEnable() {
    seq_.Kill();
    engine::GameObject& go = GetGameObject();
    seq_ = engine::Sequence::Create().SetLink(*this);
    seq_.AppendInterval(delayTime + delayOffset_);
    // The target comes from the recorded origin, not the current place, so enabling the component
    // again in mid-fall gives the same end point.
    seq_.Append(Linear(engine::TweenLocalMove(GetTransform(), GetDestPos(), 0.5f)));
    seq_.Join(FadeObject(go, 0.f, 0.5f));
    // The lag added at the front is taken off here, which keeps the pass length equal for bubbles
    // with the same settings: 1.2 + 0.5 + 1 = 2.7 s by default. Without this they would drift
    // apart.
    seq_.AppendInterval(std::max(0.f, endDelayTime - delayOffset_));
    seq_.SetLoops(-1, engine::LoopType::Restart);
}

void DelayDoFade::OnEnable() {
    seq_.Kill();
    auto* group = GetGameObject().GetComponent<engine::CanvasGroup>();
    // Nothing is scheduled without a group, so the object simply stays as it is.
    if (!group) {
        engine::Log::Error("DelayDoFade on " + GetGameObject().Name() + " needs a CanvasGroup");
        return;
    }
    seq_ = engine::Sequence::Create().SetLink(*this);
    // One pass lasts delayTime + 0.5 + endDelayTime.
    seq_.AppendInterval(delayTime);
    seq_.Append(Linear(engine::TweenFade(*group, 0.f, 0.5f)));
    seq_.AppendInterval(endDelayTime);
    seq_.SetLoops(-1, engine::LoopType::Restart);
}

// --- NewbieGuideBasePanel ---

void NewbieGuideBasePanel::Create() {
    if (created_) return;
    created_ = true;
    // World positions are read before Show sets the panel's scale to 0, which would collapse its
    // children onto one point. A missing handle leaves its position at zero.
    if (auto* f = fingerTran.Get()) fingerStartPos = f->GetTransform().Position();
    if (auto* d = fingerDest.Get()) fingerDestPos = d->GetTransform().Position();
    if (auto* d = shooterDest.Get()) shooterDestPos = d->GetTransform().Position();
    if (auto* s = shooterGo.Get()) shooterPos = s->GetTransform().Position();
    // This comes after the reads above because the dots are placed from shooterPos and
    // shooterDestPos. The call is virtual, so a panel with its own spacing gets its own dots here.
    if (shooterGo.Live() && lineTran.Live()) GenerateLine(*shooterGo.Get(), *lineTran.Get());
    Common::WireButton(startBtn, *this, [this] { Close(); });
}

void NewbieGuideBasePanel::Show() {
    engine::Transform& t = GetTransform();
    t.SetLocalScale({0.f, 0.f, 0.f});
    scaleIn_ = engine::TweenScale(t, 1.f, 0.3f);
    // The guide waits for full scale because PlayGuide overrides read further world positions,
    // which would be wrong while the panel is still growing.
    scaleIn_.SetLink(*this).OnComplete([this] {
        // The start button is already wired during the 0.3 s of scaling, so the panel may be
        // closed before this runs.
        if (closed_) return;
        PlayGuide();
        if (NewbieTipsManager* m = NewbieTipsManager::Instance()) m->ShowMask();
    });
}

// Only the size, sprite and colour are taken from shooter, so a dot carries none of its other
// components or children. A shooter without a RectTransform or Image yields a dot without one.
void NewbieGuideBasePanel::MakeDot(engine::GameObject& shooter, engine::GameObject& parent, Vec3 pos, float scale) {
    engine::GameObject& dot = engine::GameObject::Create(shooter.Name() + "_dot", &parent);
    dot.SetLayer(shooter.Layer());
    if (auto* src = shooter.GetComponent<engine::RectTransform>()) {
        dot.AddComponent<engine::RectTransform>().SetSizeDelta(src->SizeDelta());
    }
    if (auto* img = shooter.GetComponent<engine::ui::Image>()) {
        auto& copy = dot.AddComponent<engine::ui::Image>();
        copy.SetSprite(img->Sprite());
        copy.SetColor(img->GetColor());
        // Dots are decoration and must not catch touches meant for what lies beneath them.
        copy.SetRaycastTarget(false);
    }
    dot.GetTransform().SetPosition(pos);
    dot.GetTransform().SetEulerZ(0.f);
    dot.GetTransform().SetLocalScale({scale, scale, scale});
}

void NewbieGuideBasePanel::GenerateLine(engine::GameObject& shooter, engine::GameObject& parent) {
    GenerateLineCustom(shooter, parent, lineCount, shooterPos, shooterDestPos, lineScale);
}

void NewbieGuideBasePanel::GenerateLineCustom(engine::GameObject& shooter, engine::GameObject& parent, int count,
                                              Vec3 startPos, Vec3 targetPos, float scale) {
    for (int i = 1; i <= count; ++i) {
        // Dots are spread evenly and stay clear of both ends: a count of 3 gives 0.3, 0.5 and 0.7
        // of the way. A count of 0 makes none.
        const float t = 0.8f / static_cast<float>(count + 1) * static_cast<float>(i) + 0.1f;
        MakeDot(shooter, parent, startPos + (targetPos - startPos) * t, scale);
    }
}

void NewbieGuideBasePanel::Close() {
    if (closed_) return;
    // Set before the event goes out, so a listener that calls Close again returns at once.
    // Listeners run while the panel still exists.
    closed_ = true;
    Common::EventCenter::TriggerEvent(Common::EventType::NewbieGuideClose);
    newbieSeq.Kill(false);
    scaleIn_.Kill(false);
    engine::Destroy(GetGameObject());
}

void NewbieGuideBasePanel::OnDestroy() {
    newbieSeq.Kill(false);
    // Done here rather than in Close, so the mask is taken down however the panel is destroyed.
    if (NewbieTipsManager* m = NewbieTipsManager::Instance()) m->HideMask();
}

Tween NewbieGuideBasePanel::FingerFade(float alpha, float duration) {
    if (auto* f = fingerTran.Get()) return FadeObject(*f, alpha, duration);
    // Without a finger this is an empty tween of equal length bound to the panel.
    return Linear(Tween::Value(0.f, 0.f, duration, [](float) {}).SetTarget(*this));
}

Tween NewbieGuideBasePanel::GroupFade(engine::GameObject* go, float alpha, float duration) {
    if (go) return FadeObject(*go, alpha, duration);
    return Linear(Tween::Value(0.f, 0.f, duration, [](float) {}).SetTarget(*this));
}

void NewbieGuideBasePanel::Tap() {
    // Start time 0 makes each tap play from the beginning of the state.
    if (auto* a = animator.Get()) a->Play("Hand", 0, 0.f);
}

float NewbieGuideBasePanel::InsertBubbleGroups(engine::Sequence& s) {
    // The callbacks fire again on every pass, so they keep weak handles and look the component up
    // each time.
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    engine::Ref<BubblesDrop> drop = bubblesDrop;
    const bool hasBroken = broken.Live();
    const bool hasDrop = drop.Live();
    if (hasBroken) s.InsertCallback(1.5f, [broken] {
        if (auto* b = broken.Get()) b->Play();
    });
    // The fall follows the break by 0.4 s, but takes the 1.5 slot itself when there is nothing to
    // break.
    if (hasDrop) s.InsertCallback(hasBroken ? 1.9f : 1.5f, [drop] {
        if (auto* d = drop.Get()) d->Play();
    });
    if (hasBroken && hasDrop) return 1.9f;
    return (hasBroken || hasDrop) ? 1.5f : 0.f;
}

// Both groups are restored in one callback. The panel's own loop cannot rewind them, as their
// tweens are not part of its sequence.
void NewbieGuideBasePanel::InsertResets(engine::Sequence& s, float at) {
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    engine::Ref<BubblesDrop> drop = bubblesDrop;
    s.InsertCallback(at, [broken, drop] {
        if (auto* b = broken.Get()) b->Reset();
        if (auto* d = drop.Get()) d->Reset();
    });
}

void NewbieGuideBasePanel::InsertFingerTap(engine::Sequence& s, Vec3 back, float fadeOut) {
    engine::GameObject* finger = fingerTran.Get();
    if (!finger) return;
    engine::Transform& ft = finger->GetTransform();
    s.Insert(0.f, FingerFade(1.f, 0.2f));
    s.Insert(0.2f, Linear(engine::TweenMove(ft, fingerDestPos, 0.5f)));
    // The tap starts 0.2 s before the finger arrives at 0.7, when it also turns back.
    s.InsertCallback(0.5f, [this] { Tap(); });
    s.Insert(0.7f, Linear(engine::TweenMove(ft, back, 0.5f)));
    s.Insert(0.7f, FingerFade(0.f, fadeOut));
}

void NewbieGuideBasePanel::InsertOpening(engine::Sequence& s, Vec3 shot) {
    InsertFingerTap(s, fingerStartPos);
    // The flight lasts from 0.7 to 1.2, so callers time the hit at 1.2.
    if (auto* sh = shooterGo.Get()) s.Insert(0.7f, Linear(engine::TweenMove(sh->GetTransform(), shot, 0.5f)));
    s.Insert(0.7f, GroupFade(lineTran.Get(), 0.f, 0.2f));
}

// --- NewbieGuideClickPanel ---

void NewbieGuideClickPanel::PlayGuide() {
    newbieSeq.Kill();
    // The sequence is built in a local and stored at the end. Linking it to the panel ties its
    // life to this component.
    engine::Sequence s = engine::Sequence::Create().SetLink(*this);
    InsertOpening(s, shooterDestPos);
    engine::Ref<engine::ParticleSystem> effect = fx;
    s.InsertCallback(1.2f, [effect] {
        if (auto* p = effect.Get()) p->Play();
    });
    s.Insert(1.2f, GroupFade(effectedGroup.Live() ? &effectedGroup->GetGameObject() : nullptr, 0.f, 0.5f));
    // The effected group finishes fading at 1.7, so that is the earliest value even when there are
    // no bubble groups.
    const float last = std::max(1.7f, InsertBubbleGroups(s));
    // With both groups the last action is at 1.9 and the reset at 2.9, just as a fall of the
    // default totalTime ends. With neither, the pass ends at 2.7.
    InsertResets(s, last + 1.f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

// --- NewbieGuide_Leve1 ---

void NewbieGuide_Leve1::GenerateLine(engine::GameObject& shooter, engine::GameObject& parent) {
    // The last dot reaches 90 % of the way, unlike the base layout.
    for (int i = 1; i <= lineCount; ++i) {
        // Dividing by lineCount itself moves the last dot outwards: 4 dots sit at 0.3, 0.5, 0.7
        // and 0.9. With a count of 0 the loop body, and so the division, never runs.
        const float t = 0.8f / static_cast<float>(lineCount) * static_cast<float>(i) + 0.1f;
        MakeDot(shooter, parent, shooterPos + (shooterDestPos - shooterPos) * t, lineScale);
    }
}

void NewbieGuide_Leve1::PlayGuide() {
    newbieSeq.Kill();
    if (auto* d = shooterDest.Get()) {
        const Vec3 p = d->GetTransform().Position();
        // A target at (2, 5) sends the shot to (-2, 5) with z at 0. The position is read afresh
        // from shooterDest, so a repeated call does not flip it back. The dots were already laid
        // towards the unmirrored point in Create.
        shooterDestPos = {-p.x, p.y, 0.f};
    }
    engine::Sequence s = engine::Sequence::Create().SetLink(*this);
    if (engine::GameObject* finger = fingerTran.Get()) {
        engine::Transform& ft = finger->GetTransform();
        s.Insert(0.f, FingerFade(1.f, 0.2f));
        s.Insert(0.2f, Linear(engine::TweenRotate(ft, {0.f, 0.f, 0.f}, 0.5f)));
        s.Insert(0.2f, Linear(engine::TweenScale(ft, 30.f, 0.5f)));
        // The drag to fingerDestPos runs from 0.7 to 1.2, together with the 45 degree turn of the
        // dots below; the shot leaves when both end.
        s.Insert(0.7f, Linear(engine::TweenMove(ft, fingerDestPos, 0.5f)));
        s.Insert(1.2f, Linear(engine::TweenMove(ft, fingerStartPos, 0.5f)));
        s.Insert(1.2f, FingerFade(0.f, 0.5f));
    }
    if (auto* line = lineTran.Get()) s.Insert(0.7f, Linear(engine::TweenRotate(line->GetTransform(), {0.f, 0.f, 45.f}, 0.5f)));
    if (auto* shooter = shooterGo.Get()) s.Insert(1.2f, Linear(engine::TweenMove(shooter->GetTransform(), shooterDestPos, 0.5f)));
    s.Insert(1.2f, GroupFade(lineTran.Get(), 0.f, 0.2f));
    if (auto* group = effectedGroup.Get()) {
        engine::Transform& g = group->GetTransform();
        // Looks up child b of the group's child a, or child a itself when b is negative. An index
        // past the end gives null, and that fade is left out.
        auto child = [&g](int a, int b) -> engine::GameObject* {
            if (a >= g.ChildCount()) return nullptr;
            engine::Transform& c = g.GetChild(a);
            if (b < 0) return &c.GetGameObject();
            return b < c.ChildCount() ? &c.GetChild(b).GetGameObject() : nullptr;
        };
        const struct {
            int a, b;
            float at;
        } fades[] = {{0, 0, 1.7f}, {0, 1, 1.7f}, {1, -1, 1.7f}, {0, 2, 1.8f}, {0, 3, 1.9f}};
        // The fades begin at 1.7, when the shot lands, and the later entries follow 0.1 s apart.
        for (const auto& f : fades) {
            if (engine::GameObject* go = child(f.a, f.b)) s.Insert(f.at, FadeObject(*go, 0.f, 0.2f));
        }
    }
    InsertBubbleGroups(s);
    // The time is fixed here, so the value returned by the line above is not needed. A default
    // fall started at 1.9 is over by 2.9.
    InsertResets(s, 3.1f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

}  // namespace Battle

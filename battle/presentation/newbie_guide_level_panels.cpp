/*
 * Builds the guide schedules of the individual levels on top of the base panel. Each PlayGuide
 * drops the old schedule, reads the positions it needs, inserts tweens and callbacks at absolute
 * times into one endlessly looping sequence and stores that in newbieSeq. Objects switched on or
 * off by callbacks, texts and bubble groups are not rewound by the loop, so the schedules set them
 * back themselves, either at time 0 or near the end of a pass. Two panels also extend Create to
 * lay a second line of dots while the panel is still at its original scale.
 */
#include "battle/presentation/newbie_guide_level_panels.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/base/random.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"

namespace Battle {

namespace {

using engine::Ease;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;

Tween Linear(Tween t) {
    t.SetEase(Ease::Linear);
    return t;
}

// The callback fires on every pass, so a state set late in a pass needs a matching call that
// undoes it for the next one. The weak handle is looked up at each firing.
void SetActiveAt(Sequence& s, float at, engine::Ref<engine::GameObject> go, bool active) {
    s.InsertCallback(at, [go, active] {
        engine::SetActive(go, active);
    });
}

void PlayFxAt(Sequence& s, float at, engine::Ref<engine::ParticleSystem> fx) {
    s.InsertCallback(at, [fx] {
        if (auto* p = fx.Get()) p->Play();
    });
}

// A missing object gives the world origin, not an error.
Vec3 PosOf(const engine::Ref<engine::GameObject>& go) {
    return go.Get() ? go->GetTransform().Position() : Vec3{};
}

// Null is a valid result here, because GroupFade turns it into an empty tween.
engine::GameObject* GoOf(const engine::Ref<engine::CanvasGroup>& g) { return g.Get() ? &g->GetGameObject() : nullptr; }

}  // namespace

void NewbieGuide_Level16::Create() {
    // The base step has to come first: it reads the shooter and target positions that GenerateLine
    // uses.
    NewbieGuideBasePanel::Create();
    // The second line runs between the same two points as the first; only the object the dots are
    // copied from differs.
    if (secondShooterGo.Live() && secondLineTrans.Live()) GenerateLine(*secondShooterGo.Get(), *secondLineTrans.Get());
}

void NewbieGuide_Level16::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    // Without an effect to wait for, everything after the first flight moves up by half a second:
    // the group fade starts at 0.7 instead of 1.2 and the pass ends at 4.0 instead of 4.5.
    const float d = fx.Live() ? 0.f : 0.5f;
    // The second launcher bubble and its dots start at nothing, so the scale tweens at 2.0 make
    // them pop in.
    if (auto* g = secondShooterGo.Get()) g->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
    if (auto* g = secondLineTrans.Get()) g->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
    // The swap further down leaves the first shot hidden and the second one shown, so each pass
    // begins by reversing that.
    SetActiveAt(s, 0.f, shooterGo, true);
    SetActiveAt(s, 0.f, lineTran, true);
    SetActiveAt(s, 0.f, secondShooterGo, false);
    SetActiveAt(s, 0.f, secondLineTrans, false);
    InsertOpening(s, shooterDestPos);
    PlayFxAt(s, 1.2f, fx);
    s.Insert(1.2f - d, GroupFade(GoOf(effectedGroup), 0.f, 0.5f));
    // The front barricade goes with the first hit; the one behind it waits for the second shot.
    if (auto* img = barricadeFrontImg.Get()) s.Insert(1.2f - d, Linear(engine::TweenFade(*img, 0.f, 0.5f)));
    // The first shot and its dots hand over to the second pair in one moment. That pair is
    // switched on while still at scale 0, so nothing visible jumps.
    SetActiveAt(s, 1.7f - d, shooterGo, false);
    SetActiveAt(s, 1.7f - d, lineTran, false);
    SetActiveAt(s, 1.7f - d, secondShooterGo, true);
    SetActiveAt(s, 1.7f - d, secondLineTrans, true);
    if (auto* g = secondShooterGo.Get()) {
        engine::Transform& t = g->GetTransform();
        s.Insert(2.0f - d, Linear(engine::TweenScale(t, 1.f, 0.2f)));
        // The second shot flies from 2.5 to 3.0 to the same target and fades on arrival.
        s.Insert(2.5f - d, Linear(engine::TweenMove(t, shooterDestPos, 0.5f)));
        s.Insert(3.0f - d, GroupFade(g, 0.f, 0.5f));
    }
    if (auto* g = secondLineTrans.Get()) {
        s.Insert(2.0f - d, Linear(engine::TweenScale(g->GetTransform(), 1.f, 0.2f)));
        s.Insert(2.5f - d, GroupFade(g, 0.f, 0.2f));
    }
    // This fade ends at 3.5, which leaves a full second of rest before the pass is over.
    if (auto* img = barricadeImg.Get()) s.Insert(3.0f - d, Linear(engine::TweenFade(*img, 0.f, 0.5f)));
    s.InsertCallback(4.5f - d, [] {});  // the closing pause
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level20::Create() {
    NewbieGuideBasePanel::Create();
    // The second line aims at shooterDestPos2 with 8 fixed dots, from about 0.19 to 0.81 of the
    // way. It is laid here because Show would shrink the positions.
    if (shooterGo.Live() && lineTrans2.Live())
        GenerateLineCustom(*shooterGo.Get(), *lineTrans2.Get(), 8, shooterPos, PosOf(shooterDestPos2), 0.3f);
}

void NewbieGuide_Level20::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    // Only the first line is visible at the start of a pass; the swap at 0.6 is undone here.
    SetActiveAt(s, 0.f, lineTran, true);
    SetActiveAt(s, 0.f, lineTrans2, false);
    if (engine::GameObject* finger = fingerTran.Get()) {
        engine::Transform& ft = finger->GetTransform();
        // The first leg moves along x alone and keeps the finger's height; the second leg, from
        // 0.75 to 1.5, goes straight to the second target.
        s.Insert(0.f, Linear(engine::TweenMoveX(ft, fingerDestPos.x, 0.75f)));
        s.Insert(0.75f, Linear(engine::TweenMove(ft, PosOf(fingerDestPos2), 0.75f)));
        s.InsertCallback(1.3f, [this] { Tap(); });
        s.Insert(1.5f, FingerFade(0.f, 0.4f));
        const Vec3 local = fingerDestPos2.Get() ? fingerDestPos2->GetTransform().LocalPosition() : Vec3{};
        // The finger slides off to the lower right while it fades. The marker's local position is
        // used as the finger's own, so the two must share a parent space for the spots to match.
        s.Insert(1.5f, Linear(engine::TweenLocalMove(ft, local + Vec3{20.f, -20.f, 0.f}, 0.4f)));
    }
    if (auto* line = lineTran.Get()) s.Insert(0.f, Linear(engine::TweenLocalRotate(line->GetTransform(), {0.f, 0.f, 50.f}, 0.75f)));
    // The lines change over while the first is still turning towards 50 degrees, a turn that would
    // end at 0.75.
    SetActiveAt(s, 0.6f, lineTran, false);
    SetActiveAt(s, 0.6f, lineTrans2, true);
    if (auto* line2 = lineTrans2.Get()) {
        if (auto* g = line2->GetComponent<engine::CanvasGroup>()) {
            // The new dots start almost opaque, so the change of lines is softened by a short fade
            // from 0.9 to 1 and not by a visible gap.
            g->SetAlpha(0.9f);
            s.Insert(0.6f, Linear(engine::TweenFade(*g, 1.f, 0.15f)));
        }
        s.Insert(1.5f, GroupFade(line2, 0.f, 0.5f));
    }
    if (auto* sh = shooterGo.Get()) {
        const Vec3 local = shooterDestPos2.Get() ? shooterDestPos2->GetTransform().LocalPosition() : Vec3{};
        // As with the finger, a local position is used as the target here. The shot leaves at 1.5
        // and lands at 2.0.
        s.Insert(1.5f, Linear(engine::TweenLocalMove(sh->GetTransform(), local, 0.5f)));
        s.Insert(2.0f, GroupFade(sh, 0.f, 0.2f));
    }
    PlayFxAt(s, 2.0f, fx);
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    engine::Ref<BubblesDrop> drop = bubblesDrop;
    // This level places its own bubble actions, as its shot lands at 2.0 and the shared helper
    // uses 1.5 and 1.9.
    s.InsertCallback(2.0f, [broken] {
        if (auto* b = broken.Get()) b->Play();
    });
    s.InsertCallback(2.2f, [drop] {
        if (auto* d = drop.Get()) d->Play();
    });
    // A default fall from 2.2 ends at 3.2, so the fallen state rests for half a second before the
    // reset.
    InsertResets(s, 3.7f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level23::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    Vec3 shot = shooterDestPos;
    // The shot goes to a point 129 units along the launcher bubble's own y axis, turned into world
    // space. It therefore follows that bubble's rotation and scale; shooterDestPos is only used
    // when there is no launcher.
    if (auto* sh = shooterGo.Get()) shot = sh->GetTransform().TransformPoint({0.f, 129.f, 0.f});
    InsertOpening(s, shot);
    PlayFxAt(s, 1.2f, fx);
    if (auto* sh = shooterGo.Get()) {
        // The shot bursts where it lands, growing while it fades.
        s.Insert(1.2f, Linear(engine::TweenScale(sh->GetTransform(), 1.2f, 0.2f)));
        s.Insert(1.2f, GroupFade(sh, 0.f, 0.2f));
    }
    // The background goes off just as the electric bubble leaves its place, and the last callback
    // puts it back.
    SetActiveAt(s, 1.5f, electricBg, false);
    if (auto* e = electricBubble.Get()) {
        // The bubble swells from 1.2 to 1.4, travels from 1.5 to 1.8 and vanishes by 1.9.
        s.Insert(1.2f, Linear(engine::TweenScale(e->GetTransform(), 1.2f, 0.2f)));
        s.Insert(1.5f, Linear(engine::TweenMove(e->GetTransform(), PosOf(electricDest), 0.3f)));
        s.Insert(1.8f, GroupFade(e, 0.f, 0.1f));
    }
    // The same effect is played a second time, now for the arrival of the electric bubble, which
    // also sets off the break below.
    PlayFxAt(s, 1.8f, fx);
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    engine::Ref<BubblesDrop> drop = bubblesDrop;
    s.InsertCallback(1.8f, [broken] {
        if (auto* b = broken.Get()) b->Play();
    });
    s.InsertCallback(1.9f, [drop] {
        if (auto* d = drop.Get()) d->Play();
    });
    engine::Ref<engine::GameObject> bg = electricBg;
    // A default fall started at 1.9 has just ended at 2.9. Both groups and the background return
    // together, so the next pass opens on the whole picture.
    s.InsertCallback(2.9f, [broken, drop, bg] {
        if (auto* b = broken.Get()) b->Reset();
        engine::SetActive(bg, true);
        if (auto* d = drop.Get()) d->Reset();
    });
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level28::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    // Only the finger part of the opening is used, since the launcher bubble does not fly in this
    // guide; it fades where it stands at 0.7.
    InsertFingerTap(s, fingerStartPos);
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    engine::Ref<engine::ParticleSystem> effect = fx;
    s.InsertCallback(0.7f, [broken, effect] {
        // Masks are taken off before the break starts, so the bubbles are seen breaking without
        // them.
        if (auto* b = broken.Get()) b->HideBubbleMask();
        if (auto* p = effect.Get()) p->Play();
        if (auto* b = broken.Get()) b->Play();
    });
    s.Insert(0.7f, GroupFade(shooterGo.Get(), 0.f, 0.1f));
    s.Insert(0.7f, GroupFade(lineTran.Get(), 0.f, 0.1f));
    // With the default animTime, bubble k is done 0.1 * k + 0.2 s after the start at 0.7, so up to
    // 14 bubbles finish before this reset. The masks come back with them for the next pass.
    s.InsertCallback(2.2f, [broken] {
        if (auto* b = broken.Get()) {
            b->Reset();
            b->ShowBubbleMask();
        }
    });
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level36::PlayGuide() {
    newbieSeq.Kill();
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    // Masks start hidden and are shown only from 0.7 to 1.2, while the shot is in the air.
    if (auto* b = broken.Get()) b->HideBubbleMask();
    Sequence s = Sequence::Create().SetLink(*this);
    // The finger withdraws to a fixed point in the panel's own space rather than to
    // fingerStartPos. It is converted to world space because the helper moves it by world
    // position.
    InsertFingerTap(s, GetTransform().TransformPoint({0.f, -332.f, -10.f}));
    // The dots turn to 40 degrees between 0.5 and 0.7 and start to fade as the shot leaves.
    if (auto* line = lineTran.Get()) s.Insert(0.5f, Linear(engine::TweenLocalRotate(line->GetTransform(), {0.f, 0.f, 40.f}, 0.2f)));
    s.InsertCallback(0.7f, [broken] {
        if (auto* b = broken.Get()) b->ShowBubbleMask();
    });
    if (auto* sh = shooterGo.Get()) s.Insert(0.7f, Linear(engine::TweenMove(sh->GetTransform(), PosOf(shooterDest2), 0.5f)));
    s.Insert(0.7f, GroupFade(lineTran.Get(), 0.f, 0.2f));
    engine::Ref<engine::ParticleSystem> effect = fx;
    s.InsertCallback(1.2f, [broken, effect] {
        if (auto* p = effect.Get()) p->Play();
        if (auto* b = broken.Get()) b->HideBubbleMask();
    });
    s.Insert(1.2f, GroupFade(GoOf(effectedGroup), 0.f, 0.5f));
    // All bubbles break together, so with the default animTime this is over at 1.7, and the empty
    // picture stays until 2.7.
    s.InsertCallback(1.5f, [broken] {
        if (auto* b = broken.Get()) b->PlaySync();
    });
    s.InsertCallback(2.7f, [broken] {
        if (auto* b = broken.Get()) b->Reset();
    });
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level41::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    // The shorter fade of 0.4 s has the finger gone at 1.1, when the shot lands.
    InsertFingerTap(s, fingerStartPos, 0.4f);
    if (auto* sh = shooterGo.Get())
        s.Insert(0.7f, engine::TweenLocalMove(sh->GetTransform(), {0.f, -41.f, 0.f}, 0.4f).SetEase(Ease::InExpo));
    s.Insert(0.7f, GroupFade(lineTran.Get(), 0.f, 0.2f));
    // The hit is shown at 1.2, a tenth of a second after the shot's fast finish.
    PlayFxAt(s, 1.2f, fx);
    s.Insert(1.2f, GroupFade(GoOf(effectedGroup), 0.f, 0.5f));
    // The shake belongs to the effect, so without one it is left out. This is decided once, when
    // the schedule is built.
    if (fx.Live()) {
        if (auto* stone = stoneTrans.Get()) {
            // A y-only scale shake that dies out; the stone ends at its own scale.
            engine::Ref<engine::GameObject> ref = stone;
            const Vec3 base = stone->GetTransform().LocalScale();
            s.Insert(1.2f, Linear(Tween::Value(0.f, 1.f, 0.3f, [ref, base](float u) {
                                      if (auto* g = ref.Get()) {
                                          // Three full waves in 0.3 s. At u = 1/12 the sine is 1
                                          // and y is about 0.183 above its base; at u = 1 the
                                          // factor 1 - u is 0, so the scale ends exactly at base.
                                          const float wave = std::sin(u * 3.14159265f * 2.f * 3.f);
                                          g->GetTransform().SetLocalScale({base.x, base.y + 0.2f * (1.f - u) * wave, base.z});
                                      }
                                  }).SetTarget(*stone)));
        }
    }
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    // The break waits for the group fade to end at 1.2 + 0.5.
    s.InsertCallback(1.7f, [broken] {
        if (auto* b = broken.Get()) b->Play();
    });
    s.InsertCallback(2.7f, [broken] {
        if (auto* b = broken.Get()) b->Reset();
    });
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level18::PlayGuide() {
    newbieSeq.Kill();
    Sequence s = Sequence::Create().SetLink(*this);
    InsertOpening(s, shooterDestPos);
    s.Insert(1.2f, GroupFade(GoOf(effectedGroup), 0.f, 0.5f));
    if (auto* m = mars.Get()) {
        // Waypoints keep the order of path, and missing entries are skipped. If none is left there
        // is no movement, but the fade at 2.5 still takes place.
        std::vector<Vec3> points;
        for (const auto& p : path)
            if (auto* g = p.Get()) points.push_back(g->GetTransform().Position());
        if (!points.empty()) s.Insert(1.7f, Linear(engine::TweenPath(m->GetTransform(), points, 0.8f)));
        s.Insert(2.5f, GroupFade(m, 0.f, 0.5f));
    }
    // The group's own Play is not used in this level. Its children are rows holding the bubbles,
    // and their falls are put straight into the panel's sequence.
    if (auto* drop = bubblesDrop.Get()) {
        engine::Transform& d = drop->GetTransform();
        // Heights are drawn on the first run and kept, so a later run lands each bubble where it
        // landed before.
        const bool draw = dropHeights_.empty();
        size_t n = 0;
        for (int i = 0; i < d.ChildCount(); ++i) {
            engine::Transform& row = d.GetChild(i);
            // The index n runs on across rows, which gives every bubble its own entry in
            // dropHeights_.
            for (int j = 0; j < row.ChildCount(); ++j, ++n) {
                // This is a world height between about -2.4 and -2.1, slightly different per
                // bubble so that they do not settle in a straight line.
                if (draw) dropHeights_.push_back(-2.3f + engine::Random::Range(-0.1f, 0.2f));
                // On a later run, bubbles beyond the stored heights have no target and are passed
                // over.
                if (n >= dropHeights_.size()) continue;
                engine::Transform& b = row.GetChild(j);
                // The fall starts fast and slows down, while the fade does the reverse, so a
                // bubble stays visible for most of its way.
                s.Insert(2.5f, engine::TweenMoveY(b, dropHeights_[n], 0.8f).SetEase(Ease::OutQuart));
                s.Insert(2.5f, GroupFade(&b.GetGameObject(), 0.f, 0.8f).SetEase(Ease::InQuart));
            }
        }
    }
    engine::Ref<BubblesBroken> broken = bubblesBroken;
    // The falls end at 3.3; this callback stretches the pass by another second.
    s.InsertCallback(4.3f, [broken] {
        if (auto* b = broken.Get()) b->Reset();
    });
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

// The child b of effectedGroup's first child, or null.
static engine::GameObject* EffectedChild(const engine::Ref<engine::CanvasGroup>& group, int b) {
    engine::CanvasGroup* g = group.Get();
    // Null is returned when the group is gone, has no children or has too few of them, so callers
    // only test the result.
    if (!g || g->GetTransform().ChildCount() == 0) return nullptr;
    engine::Transform& first = g->GetTransform().GetChild(0);
    return b < first.ChildCount() ? &first.GetChild(b).GetGameObject() : nullptr;
}

void NewbieGuide_Level2::PlayGuide() {
    newbieSeq.Kill();
    // Both places are read before any tween is built, as each bubble's path ends at the other
    // one's start.
    firstBubblePos = PosOf(shooterRedTrans);
    secondBubblePos = PosOf(shooterBlueTrans);
    // No aim dots are wanted in this guide, and nothing in the schedule turns them on again.
    engine::SetActive(lineTran, false);
    Sequence s = Sequence::Create().SetLink(*this);
    if (engine::GameObject* finger = fingerTran.Get()) {
        engine::Transform& ft = finger->GetTransform();
        s.Insert(0.f, FingerFade(1.f, 0.2f));
        s.Insert(0.2f, Linear(engine::TweenMove(ft, fingerDestPos, 0.5f)));
        // The first tap starts the colour swap at 0.7; the second, at 1.5, leads to the shot at
        // 1.7.
        s.InsertCallback(0.5f, [this] { Tap(); });
        s.Insert(0.7f, Linear(engine::TweenMove(ft, fingerStartPos, 0.5f)));
        s.Insert(1.2f, Linear(engine::TweenMove(ft, PosOf(fingerSecondDestTrans), 0.5f)));
        s.InsertCallback(1.5f, [this] { Tap(); });
        s.Insert(1.7f, FingerFade(0.f, 0.4f));
        s.Insert(1.7f, Linear(engine::TweenMove(ft, fingerStartPos, 0.5f)));
    }
    // The two bubbles change places over the same half second. Each passes a waypoint of its own,
    // so they curve around each other.
    if (auto* blue = shooterBlueTrans.Get())
        s.Insert(0.7f, engine::TweenPath(blue->GetTransform(), {PosOf(secondToFirstTrans), firstBubblePos}, 0.5f)
                           .SetEase(Ease::InOutCirc));
    if (auto* red = shooterRedTrans.Get())
        s.Insert(0.7f, engine::TweenPath(red->GetTransform(), {PosOf(firstToSecondTrans), secondBubblePos}, 0.5f)
                           .SetEase(Ease::InOutCirc));
    if (auto* sh = shooterGo.Get()) {
        // The shot leaves only after the swap has ended at 1.2, and it fades on landing at 2.2.
        s.Insert(1.7f, Linear(engine::TweenMove(sh->GetTransform(), shooterDestPos, 0.5f)));
        s.Insert(2.2f, GroupFade(sh, 0.f, 0.2f));
    }
    // The hit spreads outwards from child 0 at 2.2: children 1 and 2 follow at 2.3, children 3 and
    // 4 at 2.4.
    const struct {
        int child;
        float at;
    } fades[] = {{0, 2.2f}, {1, 2.3f}, {2, 2.3f}, {3, 2.4f}, {4, 2.4f}};
    for (const auto& f : fades)
        if (engine::GameObject* go = EffectedChild(effectedGroup, f.child)) s.Insert(f.at, GroupFade(go, 0.f, 0.2f));
    InsertBubbleGroups(s);
    // The last of these fades ends at 2.6, a second before the reset.
    InsertResets(s, 3.6f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level3::PlayGuide() {
    newbieSeq.Kill();
    // The finger is put back in case an earlier run was stopped while it was away from its start.
    if (auto* f = fingerTran.Get()) f->GetTransform().SetPosition(fingerStartPos);
    const Vec3 secondStart = PosOf(lineSecondStartTrans);
    // The second line's dots are made here and not in Create. The test for children stops a
    // repeated call from adding a second set. The 4 dots sit at 0.26, 0.42, 0.58 and 0.74 of the
    // way.
    if (shooterGo.Live() && lineSecondTrans.Live() && lineSecondTrans->GetTransform().ChildCount() == 0)
        GenerateLineCustom(*shooterGo.Get(), *lineSecondTrans.Get(), 4, secondStart, PosOf(lineSecondEndTrans), 0.3f);
    Sequence s = Sequence::Create().SetLink(*this);
    if (engine::GameObject* finger = fingerTran.Get()) {
        engine::Transform& ft = finger->GetTransform();
        s.Insert(0.f, FingerFade(1.f, 0.2f));
        // This is a drag without a tap: out from 0.2 to 0.7, held for 0.2 s and back by 1.4. Both
        // lines below use the same times, so they seem to follow the finger.
        s.Insert(0.2f, Linear(engine::TweenMove(ft, fingerDestPos, 0.5f)));
        s.Insert(0.9f, Linear(engine::TweenMove(ft, fingerStartPos, 0.5f)));
    }
    if (auto* second = lineSecondTrans.Get()) {
        // The dots are children of this object, so the whole line shifts with it.
        s.Insert(0.2f, Linear(engine::TweenMove(second->GetTransform(), PosOf(lineSecondTargetTrans), 0.5f)));
        s.Insert(0.9f, Linear(engine::TweenMove(second->GetTransform(), secondStart, 0.5f)));
    }
    if (auto* line = lineTran.Get()) {
        s.Insert(0.2f, Linear(engine::TweenRotate(line->GetTransform(), {0.f, 0.f, -targetAngle}, 0.5f)));
        s.Insert(0.9f, Linear(engine::TweenRotate(line->GetTransform(), {0.f, 0.f, 0.f}, 0.5f)));
    }
    engine::Ref<engine::CanvasGroup> group = effectedGroup;
    // Switches the first child of every bubble under the group's first child. It takes the group
    // by weak handle because it runs on each pass.
    auto marks = [group](bool on) {
        engine::CanvasGroup* g = group.Get();
        if (!g || g->GetTransform().ChildCount() == 0) return;
        engine::Transform& first = g->GetTransform().GetChild(0);
        for (int i = 0; i < first.ChildCount(); ++i) {
            engine::Transform& bubble = first.GetChild(i);
            if (bubble.ChildCount() > 0) bubble.GetChild(0).GetGameObject().SetActive(on);
        }
    };
    // The marks go on shortly before the drag reaches its end and off during the way back.
    s.InsertCallback(0.5f, [marks] { marks(true); });
    s.InsertCallback(1.2f, [marks] { marks(false); });
    // The drag is over at 1.4, so without bubble groups the pass ends at 1.9; with only a breaking
    // group it ends at 2.0.
    const float last = std::max(1.4f, InsertBubbleGroups(s));
    InsertResets(s, last + 0.5f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

void NewbieGuide_Level5::PlayGuide() {
    newbieSeq.Kill();
    // The second bubble, and later the charged shot, both move into the first bubble's place, so
    // it is recorded before that bubble leaves.
    firstPos = PosOf(firstBubbleTrans);
    secondPos = PosOf(secondBubbleTrans);
    if (auto* r = rotateFx.Get()) r->GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
    Sequence s = Sequence::Create().SetLink(*this);
    engine::Ref<engine::Animator> anim = powerAnim;
    engine::Ref<engine::Text> text = processText;
    // The animator state and the text are changed by callbacks later in the pass, and the loop
    // does not rewind those, so each pass starts by setting them again.
    s.InsertCallback(0.f, [anim, text] {
        if (auto* a = anim.Get()) a->Play("New State", 0, 0.f);
        engine::SetText(text, "50%");
    });
    if (engine::GameObject* finger = fingerTran.Get()) {
        engine::Transform& ft = finger->GetTransform();
        s.Insert(0.f, FingerFade(1.f, 0.2f));
        s.Insert(0.2f, Linear(engine::TweenMove(ft, fingerDestPos, 0.3f)));
        // Three taps drive the story: 0.3 and 1.3 each send a bubble to the power spot, and 2.6
        // fires the charged shot.
        s.InsertCallback(0.3f, [this] { Tap(); });
        s.Insert(0.5f, Linear(engine::TweenMove(ft, fingerStartPos, 0.3f)));
        s.Insert(1.1f, Linear(engine::TweenMove(ft, fingerDestPos, 0.3f)));
        s.InsertCallback(1.3f, [this] { Tap(); });
        s.Insert(1.4f, Linear(engine::TweenMove(ft, fingerStartPos, 0.3f)));
        s.Insert(1.9f, Linear(engine::TweenMove(ft, PosOf(fingerSecondDest), 0.5f)));
        s.InsertCallback(2.6f, [this] { Tap(); });
        s.Insert(2.8f, Linear(engine::TweenMove(ft, PosOf(fingerLastDest), 0.4f)));
        s.Insert(2.8f, FingerFade(0.f, 0.2f));
    }
    const Vec3 power = PosOf(powerTrans);
    if (auto* first = firstBubbleTrans.Get()) {
        // The bubble reaches the power spot at 0.8 and is fully faded at that same moment, as if
        // absorbed.
        s.Insert(0.5f, Linear(engine::TweenMove(first->GetTransform(), power, 0.3f)));
        s.Insert(0.6f, GroupFade(first, 0.f, 0.2f));
    }
    if (auto* second = secondBubbleTrans.Get()) {
        // Once the first bubble is gone, the second curves into its place by 1.1, then makes the
        // same trip to the power spot at 1.4.
        s.Insert(0.8f, engine::TweenPath(second->GetTransform(), {PosOf(secondToFirstTrans), firstPos}, 0.3f)
                           .SetEase(Ease::OutCirc));
        s.Insert(1.4f, Linear(engine::TweenMove(second->GetTransform(), power, 0.3f)));
        s.Insert(1.4f, GroupFade(second, 0.f, 0.2f));
    }
    if (auto* r = rotateFx.Get()) {
        engine::Transform& rt = r->GetTransform();
        // Two whole turns each time, from wherever the last turn ended.
        s.Insert(0.5f, Linear(engine::TweenLocalRotate(rt, {0.f, 0.f, 720.f}, 0.3f, engine::RotateMode::LocalAxisAdd)));
        s.Insert(1.4f, Linear(engine::TweenLocalRotate(rt, {0.f, 0.f, 720.f}, 0.3f, engine::RotateMode::LocalAxisAdd)));
        // On its second showing the effect also shrinks, from the 1.5 set above to 0.5.
        s.Insert(1.4f, Linear(engine::TweenScale(rt, 0.5f, 0.3f)));
    }
    // The effect is visible only during its two turns, 0.5 to 0.8 and 1.4 to 1.7.
    SetActiveAt(s, 0.5f, rotateFx, true);
    SetActiveAt(s, 0.8f, rotateFx, false);
    SetActiveAt(s, 1.4f, rotateFx, true);
    SetActiveAt(s, 1.7f, rotateFx, false);
    // The text jumps to the same value that the fill below climbs to, so 82% and 0.82 have to be
    // changed together.
    s.InsertCallback(0.8f, [text] {
        engine::SetText(text, "82%");
    });
    if (auto* water = powerWater.Get()) {
        s.Insert(0.8f, engine::TweenFillAmount(*water, 0.82f, 0.3f).SetEase(Ease::OutExpo));
        // The meter empties from 1.7 to 1.9, and the charged shot appears as it runs dry.
        s.Insert(1.7f, engine::TweenFillAmount(*water, 0.f, 0.2f).SetEase(Ease::OutExpo));
    }
    s.InsertCallback(1.7f, [anim] {
        if (auto* a = anim.Get()) a->Play("CollectionPower", 0, 0.f);
    });
    // The shot is switched off again at 3.2, so later passes begin without it.
    SetActiveAt(s, 1.9f, shooterGo, true);
    if (auto* sh = shooterGo.Get()) {
        // It curves into the launch place by 2.6, waits for the last tap and flies from 2.8 to
        // 3.2.
        s.Insert(2.1f, Linear(engine::TweenPath(sh->GetTransform(), {PosOf(powerToFirstTrans), firstPos}, 0.5f)));
        s.Insert(2.8f, Linear(engine::TweenMove(sh->GetTransform(), shooterDestPos, 0.4f)));
    }
    SetActiveAt(s, 3.2f, shooterGo, false);
    PlayFxAt(s, 3.2f, bombFx);
    // The same spread as a plain hit, child 0 first and then two pairs, counted from the landing
    // at 3.2.
    const struct {
        int child;
        float at;
    } fades[] = {{0, 3.2f}, {1, 3.3f}, {2, 3.3f}, {3, 3.4f}, {4, 3.4f}};
    for (const auto& f : fades)
        if (engine::GameObject* go = EffectedChild(effectedGroup, f.child)) s.Insert(f.at, GroupFade(go, 0.f, 0.2f));
    InsertBubbleGroups(s);
    // The fades end at 3.6, which leaves half a second before everything is restored.
    InsertResets(s, 4.1f);
    s.SetLoops(-1, engine::LoopType::Restart);
    newbieSeq = s;
}

}  // namespace Battle

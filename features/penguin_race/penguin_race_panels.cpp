/*
 * Drives two panels over the rules in PenguinRace. The entry panel waits out the lock, lets its
 * start button pop in, starts the race, plays a count of rivals and then opens the race panel. The
 * race panel places floes and penguins by the stored progress; for a lost race it plays the fall
 * instead, from Init through PlayFall and FallOff to PenguinRaceFail, each step begun by the end
 * of the one before. In both panels generation_ cancels waiting tasks: a task keeps the number it
 * began with and stops once the panel has moved on to another.
 */
#include "features/penguin_race/penguin_race_panels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ads/base_ads_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "engine/object/world.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/daily_common/daily_panel_kit.h"
#include "features/penguin_race/penguin_race.h"
#include "ui/view_copy.h"
#include "ui/ami.h"
#include "ui/panel_manager.h"
#include "ui/reward_services.h"
#include "ui/util.h"

namespace UI::Panel {

using Manager::PenguinRace;

// ---- the entry panel ----

void PenguinComeHomePanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    // No closing while the matching overlay is up: the race has started by then, and the way on is
    // the Continue button.
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] {
        if (!Matching()) Hide();
    });
    // The start button gets its action once it has popped in (BtnAddEvent).
    if (engine::ui::Bind(startBtn, root, "Popup/Start")) btnList.push_back(startBtn);
    Common::BindButton(continueBtn, *this, "Matching/Continue", [this] { OnContinue(); });
    Common::BindButton(helpBtn, *this, "Popup/Help", [this] { engine::SetActive(helpPanel, true); });
    Common::BindButton(helpCloseBtn, *this, "HelpPanel/Close", [this] { engine::SetActive(helpPanel, false); });
    engine::ui::Bind(countdownText, root, "Popup/Countdown");
    engine::ui::Bind(waitText, root, "Popup/Wait");
    engine::ui::Bind(penguinMatchingPanel, root, "Matching");
    engine::ui::Bind(matchText, root, "Matching/Count");
    engine::ui::Bind(line, root, "Matching/Bar/Fill");
    engine::ui::Bind(helpPanel, root, "HelpPanel");
}

// The overlay's own active flag is the only record of the matching state, so whoever hides the
// overlay also frees the close button.
bool PenguinComeHomePanel::Matching() const {
    const engine::GameObject* m = penguinMatchingPanel.Get();
    return m && m->IsActiveSelf();
}

// Overlays left open by an earlier showing are put away first; a matching overlay still active
// would block the close button.
void PenguinComeHomePanel::Show() {
    engine::SetActive(helpPanel, false);
    engine::SetActive(penguinMatchingPanel, false);
    Common::Panel::Show();
}

// Under a lock, Tick counts down and shows the button at the end; otherwise it comes at once. Both
// branches raise the number, so a Tick or AmiShow left from an earlier opening stops.
void PenguinComeHomePanel::OnEnable() {
    UpdateCountdownText();
    if (PenguinRace::IsLocked(engine::WallClock::Now())) {
        engine::Spawn(*this, Tick(++generation_));
    } else {
        ++generation_;
        ShowAction();
    }
}

engine::Task<> PenguinComeHomePanel::Tick(int generation) {
    while (generation == generation_ && PenguinRace::IsLocked(engine::WallClock::Now())) {
        // The wait runs in real time because the lock is measured on the wall clock.
        co_await engine::DelayRealtime(1000);
        UpdateCountdownText();
    }
    // The loop also ends when the panel was opened anew; then the newer run shows the button, not
    // this one.
    if (generation == generation_) ShowAction();
}

// Hides the buttons now and leaves AmiShow to bring them back after the pop-in. Without an Ami
// object both steps fall back to plain switching on and off.
void PenguinComeHomePanel::ShowAction() {
    std::vector<engine::Button*> buttons;
    for (auto& b : btnList)
        if (engine::Button* button = b.Get()) buttons.push_back(button);
    if (Common::Ami* ami = Common::Global::Object::ami.Get()) {
        ami->ButtonHide(buttons);
    } else {
        for (engine::Button* b : buttons) b->GetGameObject().SetActive(false);
    }
    engine::Spawn(*this, AmiShow()).Forget();
}

engine::Task<> PenguinComeHomePanel::AmiShow() {
    const int generation = generation_;
    // The panel's own Duration counts when it is above 0, otherwise the shared default. A value of
    // 0.5 waits 500 ms.
    const float popIn = Duration > 0.f ? Duration : Common::Panel::duration;
    co_await engine::Delay(static_cast<int>(popIn * 1000.f));
    // The panel was opened again during the wait; the newer run brings its buttons in itself.
    if (generation != generation_) co_return;
    std::vector<engine::Button*> buttons;
    for (auto& b : btnList)
        if (engine::Button* button = b.Get()) buttons.push_back(button);
    if (Common::Ami* ami = Common::Global::Object::ami.Get()) {
        ami->ButtonAmp(buttons);
    } else {
        for (engine::Button* b : buttons) b->GetGameObject().SetActive(true);
    }
    BtnAddEvent(0);
}

// The click action is attached only now, after the pop-in. Old listeners go first, because this
// runs at every opening and a second OnStart on the button would otherwise pile up.
void PenguinComeHomePanel::BtnAddEvent(int /*currentLevel*/) {
    for (auto& b : btnList)
        if (engine::Button* button = b.Get()) button->onClick.RemoveAllListeners();
    if (!btnList.empty()) Common::WireButton(btnList.front(), *this, [this] { OnStart(); });
}

void PenguinComeHomePanel::UpdateCountdownText() {
    // Below zero once the lock has passed, and also when no lock was ever stored, as the date then
    // reads as the minimum. Both hide the countdown and free the button.
    const engine::TimeSpan left = PenguinRace::GetFailEndTime() - engine::WallClock::Now();
    const bool locked = left.Ticks() > 0;
    if (engine::Text* t = countdownText.Get()) {
        t->SetText(PenguinRace::CountdownText(left));
        t->GetGameObject().SetActive(locked);
    }
    engine::SetActive(waitText, locked);
    if (engine::Button* b = startBtn.Get()) b->SetInteractable(!locked);
}

void PenguinComeHomePanel::OnStart() {
    // A refused start, under a lock, in a running race or with a prize still due, leaves the panel
    // as it is.
    if (!PenguinRace::Start(engine::WallClock::Now())) return;
    engine::GameObject* matching = penguinMatchingPanel.Get();
    // Without the overlay there is no count to watch and no Continue button to press, so the race
    // panel opens directly.
    if (!matching) {
        OnContinue();
        return;
    }
    matching->SetActive(true);
    engine::SetActive(continueBtn, false);
    engine::Ref<PenguinComeHomePanel> self(this);
    // The tween reads and writes this number after OnStart has returned, so both of its functions
    // share ownership of it.
    auto counted = std::make_shared<float>(0.f);
    engine::Tween count = engine::Tween::To([counted] { return *counted; },
                                            [self, counted](float v) {
                                                *counted = v;
                                                PenguinComeHomePanel* p = self.Get();
                                                if (!p) return;
                                                // The cast cuts decimals: v = 25.7 shows 25/50 with
                                                // the bar at 0.514. 50/50 appears only when the
                                                // count is complete.
                                                if (engine::Text* t = p->matchText.Get())
                                                    t->SetText(std::to_string(static_cast<int>(v)) + "/50");
                                                if (engine::ui::Image* i = p->line.Get()) i->SetFillAmount(v / 50.f);
                                            },
                                            50.f, kMatchSeconds);
    // The count runs fast at first and slows towards 50. Continue appears only at its end, so the
    // overlay cannot be left earlier.
    count.SetEase(engine::Ease::OutCirc).SetTarget(*matching).OnComplete([self] {
        if (PenguinComeHomePanel* p = self.Get())
            engine::SetActive(p->continueBtn, true);
    });
}

// Reached only after a successful Start, so the race panel finds a running race, and the menu's
// button is set up again to match it.
void PenguinComeHomePanel::OnContinue() {
    engine::SetActive(penguinMatchingPanel, false);
    Hide();
    Common::PanelManager::Instance().Show<PenguinRacePanel>(PenguinRaceParam{});
    Common::Services::Get<UI::IMainMenuTargets>().InitPenguinComeHomeBtn();
}

// ---- the race panel ----

void PenguinRacePanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    // Inert while a fall is playing; PenguinRaceFail gives the button a new action when the fall
    // is over.
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] {
        if (!IsPenguinRaceFail) Hide();
    });
    Common::BindButton(helpBtn, *this, "Popup/Help", [this] { engine::SetActive(helpPanel, true); });
    Common::BindButton(helpCloseBtn, *this, "HelpPanel/Close", [this] { engine::SetActive(helpPanel, false); });
    engine::ui::Bind(countdownText, root, "Popup/Countdown");
    engine::ui::Bind(levelText, root, "Popup/Level");
    engine::ui::Bind(penguinText, root, "Popup/Penguins");
    engine::ui::Bind(floes, root, "Popup/Floes");
    engine::ui::Bind(rivals, root, "Popup/Rivals");
    engine::ui::Bind(player, root, "Popup/Player");
    engine::ui::Bind(helpPanel, root, "HelpPanel");
    if (engine::GameObject* r = rivals.Get())
        for (int i = 0; i < r->GetTransform().ChildCount(); ++i) allPenguin.emplace_back(&r->GetTransform().GetChild(i).GetGameObject());
}

engine::GameObject* PenguinRacePanel::Floe(int k) const {
    engine::GameObject* f = floes.Get();
    if (!f || k < 0 || k >= f->GetTransform().ChildCount()) return nullptr;
    return &f->GetTransform().GetChild(k).GetGameObject();
}

engine::GameObject* PenguinRacePanel::Rival(int i) const {
    if (i < 0 || i >= static_cast<int>(allPenguin.size())) return nullptr;
    return allPenguin[static_cast<size_t>(i)].Get();
}

// World position of a marker, a child of the floe. Rivals take the markers from 0 up and the
// player takes 5. A missing floe or marker gives the zero vector, so callers need no check of
// their own.
engine::Vec3 PenguinRacePanel::GetTargetPos(int level, int index) const {
    engine::GameObject* floe = Floe(level);
    if (!floe || index < 0 || index > 6 || index >= floe->GetTransform().ChildCount()) return {};
    return floe->GetTransform().GetChild(index).Position();
}

// The average of the rivals' markers. FallOff uses it as the point the penguins jump away from.
engine::Vec3 PenguinRacePanel::GetMidpointPos(int level) const {
    engine::Vec3 sum{};
    for (int i = 0; i < kRivals; ++i) sum = sum + GetTargetPos(level, i);
    return sum * (1.f / kRivals);
}

void PenguinRacePanel::Init(const PenguinRaceParam& param) {
    engine::SetActive(helpPanel, false);
    IsPenguinRaceFail = false;
    fallDone_ = false;
    // A lost race has already been reset; its floe comes with the parameter.
    const int p = param.showResult ? std::clamp(param.floe, 0, PenguinRace::Floes) : PenguinRace::GetProcess();
    // Three sources in order: the stored count for a race in progress, the count in the parameter
    // when it is above 0, and otherwise the count kept at the last give-up, since the stored one
    // is back at 50 by then.
    const int n = !param.showResult ? PenguinRace::GetPenguins()
                  : param.penguins > 0 ? param.penguins
                                       : PenguinRace::LastLostPenguins();
    engine::SetText(levelText, std::to_string(p) + "/7");
    engine::SetText(penguinText, std::to_string(n) + "/50");
    // Floes already passed are hidden: with p = 3, floes 0 to 2 go and floe 3, where the penguins
    // stand, stays.
    for (int k = 0; k < kFloes; ++k)
        if (engine::GameObject* f = Floe(k)) f->SetActive(k >= p);
    // Penguins look one way on even floes and are mirrored on odd ones, by the sign of the x
    // scale.
    const float face = p % 2 == 0 ? 1.f : -1.f;
    for (int i = 0; i < kRivals; ++i) {
        if (engine::GameObject* r = Rival(i)) {
            r->GetTransform().SetPosition(GetTargetPos(p, i));
            r->GetTransform().SetLocalScale({face, 1.f, 1.f});
        }
    }
    if (engine::GameObject* pl = player.Get()) {
        pl->GetTransform().SetPosition(GetTargetPos(p, 5));
        pl->GetTransform().SetLocalScale({face, 1.f, 1.f});
        // The fall ends with the player shrunk to nothing, so the scale above and the active flag
        // are both set again at each Init.
        pl->SetActive(true);
    }
    // The failure is marked before the animation starts. From then on the close button is inert
    // and OnEnable leaves the dashes in the countdown alone.
    if (param.showResult && !param.won) {
        SetPenguinRaceFail();
        PlayFall(p);
    }
}

// The first half of the fall: copies of the rivals jump ahead while the originals stay behind to
// fall with the player in FallOff. On the last floe there is no next one, so the copies land on
// the same floe.
void PenguinRacePanel::PlayFall(int floe) {
    // Five rivals made from the ones shown jump on to the next floe, one after the other.
    const int next = std::min(floe + 1, kFloes - 1);
    const float nextFace = next % 2 == 0 ? 1.f : -1.f;
    engine::Transform* holder = rivals ? &rivals->GetTransform() : nullptr;
    winPenguin.clear();
    // Shared by all landing callbacks, which run after this method has returned.
    auto jumped = std::make_shared<int>(0);
    engine::Ref<PenguinRacePanel> self(this);
    for (int i = 0; i < kRivals && !allPenguin.empty(); ++i) {
        // Drawn with repeats, so one rival can be copied twice; fewer than kRivals shown still
        // fill every place.
        engine::GameObject* source = Rival(engine::Random::Range(0, static_cast<int>(allPenguin.size())));
        if (!source) continue;
        engine::GameObject& copy = UI::CopyView(*source, holder ? &holder->GetGameObject() : nullptr);
        copy.SetName("Rival" + std::to_string(i));
        copy.SetActive(true);
        copy.GetTransform().SetPosition(GetTargetPos(floe, i));
        winPenguin.emplace_back(&copy);
    }
    // Taken from the copies really made, since a destroyed source is skipped above. Waiting for
    // kRivals landings could then wait forever.
    const int count = static_cast<int>(winPenguin.size());
    // No copies means no landing callback, so the second half has to be started here.
    if (count == 0) {
        FallOff(floe);
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* copy = winPenguin[static_cast<size_t>(i)].Get();
        engine::Ref<engine::GameObject> ref(copy);
        // Each jump lasts 1 s and starts 0.1 s after the one before: the fifth starts at 0.4 s and
        // lands at 1.4 s.
        engine::TweenJump(copy->GetTransform(), GetTargetPos(next, i), 0.5f * kUnit, 1, 1.f)
            .SetDelay(0.1f * static_cast<float>(i))
            .SetTarget(*copy)
            .SetLink(*this)
            .OnComplete([self, ref, jumped, count, floe, nextFace] {
                if (engine::GameObject* c = ref.Get()) {
                    // The source may already be mirrored, so the size is taken without its sign
                    // and the direction comes from nextFace alone: -1 becomes 1 on an even floe.
                    const engine::Vec3 scale = c->GetTransform().LocalScale();
                    c->GetTransform().SetLocalScale({nextFace * std::abs(scale.x), scale.y, scale.z});
                }
                // Only the last landing starts FallOff, and so it runs once.
                if (++*jumped == count)
                    if (PenguinRacePanel* p = self.Get()) p->FallOff(floe);
            });
    }
}

void PenguinRacePanel::FallOff(int floe) {
    // The old rivals and the player's penguin shrink while they jump off the floe, away from
    // its middle; the floe melts away.
    engine::Ref<PenguinRacePanel> self(this);
    const engine::Vec3 mid = GetMidpointPos(floe);
    for (auto& ref : allPenguin) {
        engine::GameObject* r = ref.Get();
        if (!r) continue;
        engine::Transform& t = r->GetTransform();
        // Doubles the distance from the middle: with the middle at x = 10, a rival at 8 lands at
        // 6.
        const engine::Vec3 away = t.Position() + (t.Position() - mid);
        // Shrinking ends at 0.2 + 0.8 = 1.0 s, before the 1.1 s jump below ends and destroys the
        // rival.
        engine::TweenScale(t, 0.f, 0.8f).SetDelay(0.2f).SetTarget(*r);
        engine::Ref<engine::GameObject> gone(r);
        engine::TweenJump(t, away, 0.2f * kUnit, 1, 1.1f).SetTarget(*r).OnComplete([gone] {
            if (engine::GameObject* g = gone.Get()) engine::Destroy(*g);
        });
    }
    // The copies on the next floe become the panel's rivals. This must come after the loop above,
    // which still needs the old ones; those are destroyed when their jumps end.
    allPenguin = winPenguin;
    winPenguin.clear();
    if (engine::GameObject* f = Floe(floe)) {
        if (auto* img = f->GetComponent<engine::ui::Image>()) {
            engine::Ref<engine::GameObject> floeRef(f);
            // The colour's alpha is put back once the floe is hidden. Init only switches floes on
            // again, so a floe left at 0 would stay invisible in the next race.
            const float alpha = img->GetColor().a;
            engine::TweenFade(*img, 0.f, 1.f).SetTarget(*f).OnComplete([floeRef, alpha] {
                engine::GameObject* g = floeRef.Get();
                if (!g) return;
                g->SetActive(false);
                if (auto* i = g->GetComponent<engine::ui::Image>()) {
                    engine::Color c = i->GetColor();
                    c.a = alpha;
                    i->SetColor(c);
                }
            });
        }
    }
    engine::GameObject* pl = player.Get();
    // Without a player there is no last jump to end the sequence, and the close button would stay
    // inert.
    if (!pl) {
        PenguinRaceFail();
        return;
    }
    engine::Transform& t = pl->GetTransform();
    const engine::Vec3 away = t.Position() + (t.Position() - mid);
    engine::TweenScale(t, 0.f, 0.8f).SetDelay(0.2f).SetTarget(*pl);
    engine::TweenJump(t, away, 0.5f * kUnit, 1, 1.f).SetTarget(*pl).OnComplete([self] {
        if (PenguinRacePanel* p = self.Get()) p->PenguinRaceFail();
    });
}

// Marks the start of the failure. Raising the number stops a running Tick, which would otherwise
// write the time over the dashes.
void PenguinRacePanel::SetPenguinRaceFail() {
    IsPenguinRaceFail = true;
    ++generation_;
    engine::SetText(countdownText, "--:--:--");
}

void PenguinRacePanel::PenguinRaceFail() {
    // If Init has set the panel up again meanwhile, the flag is off and a late end of the old fall
    // changes nothing.
    if (!IsPenguinRaceFail) return;
    fallDone_ = true;
    ++generation_;
    engine::SetText(countdownText, "--:--:--");
    if (engine::Button* b = closeBtn.Get()) {
        // The race is over, so closing now also loads the main scene, where the first action did
        // nothing during the fall.
        Common::RewireButton(b, *this, [this] {
            Hide();
            Common::Util::LoadMain(true);
        });
    }
}

void PenguinRacePanel::OnEnable() {
    if (IsPenguinRaceFail) return;
    UpdateCountdownText();
    if (PenguinRace::IsRunning(engine::WallClock::Now())) {
        BaseAdsManager::INSTANCE.Get().HideBanner();
        // Noted so that OnDisable brings back only what was hidden here; without a running race
        // the banner is not touched.
        bannerHidden_ = true;
        engine::Spawn(*this, Tick(++generation_));
    }
}

void PenguinRacePanel::OnDisable() {
    // Ends the Tick of this showing; the next OnEnable starts one with a new number.
    ++generation_;
    // Only a banner this panel hid comes back.
    if (bannerHidden_) BaseAdsManager::INSTANCE.Get().ShowBanner();
    bannerHidden_ = false;
}

engine::Task<> PenguinRacePanel::Tick(int generation) {
    while (generation == generation_ && PenguinRace::IsRunning(engine::WallClock::Now())) {
        co_await engine::DelayRealtime(1000);
        // The panel may have been closed or the race lost during the second of waiting, and the
        // text must then stay as it is.
        if (generation != generation_) co_return;
        UpdateCountdownText();
    }
}

void PenguinRacePanel::UpdateCountdownText() {
    if (engine::Text* t = countdownText.Get())
        t->SetText(PenguinRace::CountdownText(PenguinRace::GetEndTime() - engine::WallClock::Now()));
}

}  // namespace UI::Panel

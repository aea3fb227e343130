/*
 * Drives the frame around the level map: it fills and wires the bars, slides them out and back,
 * and lends the coin display to another parent. Show has to come before any slide, because it
 * records the resting places from which MoveTo works out its targets. FrontMove sends the frame
 * out and ReverseMove brings it back, with IsMove and isFront deciding whether a slide may begin.
 * This class sets isFront but does not clear it, so the frame returns only after outside code has
 * done so. From Start on, account changes swap the sign-in and sign-out buttons.
 */
#include "shell/menu/static_ui.h"

#include <string>

#include "core/audio_manager.h"
#include "core/banner_strip.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "ui/coins_view.h"
#include "ui/panel.h"
#include "ui/util.h"

namespace {

engine::RectTransform* RectOf(const engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* go = ref.Get();
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void StaticUI::Show() {
    // The coin label follows every change of the coin total.
    if (engine::Text* t = coinText.Get()) {
        // An existing view is reused, so a label does not end up with two of them.
        UI::CoinsView* view = t->GetComponent<UI::CoinsView>();
        if (!view) view = &t->GetGameObject().AddComponent<UI::CoinsView>();
        view->coinsText = t;
    }
    UpdateCoinText(Common::Global::Config::save.coin);
    UpdateLevelText(Common::Util::GetCurrentLevelId());
    Common::WireButton(levelBtn, *this, [] {
        Common::Services::Get<Shell::IMenuFeatures>().OpenLevel(Common::Util::GetCurrentLevelId());
    });
    Common::WireButton(settingBtn, *this, [] {
        // The menu is looked up at the press, so the handler holds no pointer to a Main that may
        // have gone.
        if (::Main* main = Common::Global::Object::main.Get()) main->OpenSettings();
    });
    Common::WireButton(gardenBtn, *this, [] {
        if (!Common::Services::Get<Shell::IMenuFeatures>().Open(Shell::MenuFeature::Garden)) Main::FeatureMissing();
    });
    Shell::IAccount& account = Common::Services::Get<Shell::IAccount>();
    engine::SetActive(loginBtn, !account.AuthState());
    if (engine::Button* b = loginBtn.Get()) {
        Common::RewireButton(b, *this, [] {
            Shell::IAccount& a = Common::Services::Get<Shell::IAccount>();
            // The state may have changed since the wiring, so it is asked again at the press.
            if (!a.AuthState()) a.GoogleLogin();
        });
    }
    engine::SetActive(loginOutBtn, account.AuthState());
    if (engine::Button* b = loginOutBtn.Get()) {
        Common::RewireButton(b, *this, [] {
            engine::Log::Info("Start LoginOut");
            Shell::IAccount& a = Common::Services::Get<Shell::IAccount>();
            if (a.AuthState()) {
                a.Logout();
                engine::Log::Info("Start LoginOuted");
            }
        });
    }
    InitPos();
}

// Records where the bars and columns rest. Entry i of each position list belongs to entry i of its
// object list, so a dead object or one without a rect still gets a zero entry; skipping it would
// shift the places of those after it.
void StaticUI::InitPos() {
    upObjPos.clear();
    downObjPos.clear();
    for (size_t i = 0; i < upObj.size(); ++i) {
        engine::RectTransform* r = RectOf(upObj[i]);
        const engine::Vec2 p = r ? r->AnchoredPosition() : engine::Vec2{};
        upObjPos.push_back(p);
        engine::Log::Info("upObjPos[" + std::to_string(i) + "]=(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
    }
    for (const auto& ref : downObj) {
        engine::RectTransform* r = RectOf(ref);
        engine::Vec2 p = r ? r->AnchoredPosition() : engine::Vec2{};
        // The place the look gives, under any lift over a banner shown already.
        if (auto* keep = ref ? ref->GetComponent<Common::KeepClearOfBanner>() : nullptr) p.y -= keep->Lift();
        // A bar found at y 150 with a lift of 50 is stored as 100. MoveTo adds the lift of its own
        // moment, which may differ.
        downObjPos.push_back(p);
    }
    if (engine::RectTransform* r = RectOf(left)) leftPos = r->AnchoredPosition();
    if (engine::RectTransform* r = RectOf(right)) rightPos = r->AnchoredPosition();
}

void StaticUI::UpdateCoinText(int coins) {
    engine::SetText(coinText, std::to_string(coins));
}

void StaticUI::UpdateLevelText(int level) {
    if (engine::Text* t = levelText.Get()) {
        // A localized label is given just the number and keeps its own text; a plain one gets the
        // finished "Level" string.
        if (auto* localized = t->GetComponent<engine::LocalizedText>()) {
            localized->SetArgs({std::to_string(level)});
        } else {
            t->SetText(engine::Localization::Get("Level", {std::to_string(level)}));
        }
    }
}

// Slides the frame out or back. Targets come from the recorded places and not from the current
// ones, so a slide that starts from halfway still ends in the right spot and repeated slides do
// not drift. The tweens are linked to this component, and their callbacks go through checked
// handles.
void StaticUI::MoveTo(bool out) {
    engine::Ref<StaticUI> self(this);
    auto clearMove = [self] {
        if (StaticUI* me = self.Get()) me->IsMove = false;
    };
    for (size_t i = 0; i < upObj.size() && i < upObjPos.size(); ++i) {
        if (engine::RectTransform* r = RectOf(upObj[i])) {
            // With the default lengh of 400, a top bar resting at y -60 goes out to 340 and comes
            // back to -60.
            const float y = upObjPos[i].y + (out ? lengh : 0.f);
            engine::TweenAnchorPosY(*r, y, move).SetEase(engine::Ease::OutQuad).OnComplete(clearMove).SetLink(*this);
        }
    }
    for (size_t i = 0; i < downObj.size() && i < downObjPos.size(); ++i) {
        if (engine::RectTransform* r = RectOf(downObj[i])) {
            // A bar lifted over a banner keeps its lift through the slide and takes up
            // following the banner again once it is back.
            auto* keep = downObj[i]->GetComponent<Common::KeepClearOfBanner>();
            const float lift = keep ? keep->Lift() : 0.f;
            // Switched off so that it does not set the position while the tween does. Only a
            // finished slide back turns it on again, so it stays off while the bar is out.
            if (keep) keep->SetEnabled(false);
            // A bar stored at 100 with a lift of 50 goes out to 100 + 50 - 400 = -250 and comes
            // back to 150.
            const float y = downObjPos[i].y + lift - (out ? lengh : 0.f);
            engine::Ref<engine::GameObject> bar = downObj[i];
            engine::TweenAnchorPosY(*r, y, move)
                .SetEase(engine::Ease::OutQuad)
                .OnComplete([bar, out] {
                    if (engine::GameObject* go = bar.Get(); go && !out)
                        if (auto* k = go->GetComponent<Common::KeepClearOfBanner>()) k->SetEnabled(true);
                })
                .SetLink(*this);
        }
    }
    // The columns leave by their own width past where they rest and come back to it.
    if (engine::RectTransform* r = RectOf(left))
        engine::TweenAnchorPosX(*r, leftPos.x - (out ? r->Size().x : 0.f), move).SetEase(engine::Ease::OutQuad).SetLink(*this);
    if (engine::RectTransform* r = RectOf(right))
        engine::TweenAnchorPosX(*r, rightPos.x + (out ? r->Size().x : 0.f), move).SetEase(engine::Ease::OutQuad).SetLink(*this);
    // IsMove is cleared by the top bars' tweens. With no top bars none would do it, and
    // ReverseMove would stay blocked.
    if (upObj.empty()) IsMove = false;
}

void StaticUI::FrontMove() {
    // Further calls while the frame is out do nothing, so a drag may call this repeatedly.
    if (isFront) return;
    IsMove = true;
    isFront = true;
    MoveTo(true);
    engine::Ref<StaticUI> self(this);
    // With the default move of 0.3 this runs after 0.5 seconds, when the slide out has had time to
    // finish and clear IsMove. If isFront is still set then, ReverseMove returns at once and has
    // to be called again later.
    engine::Tween::DelayedCall(move + 0.2f, [self] {
        if (StaticUI* me = self.Get()) me->ReverseMove();
    }).SetLink(*this);
}

void StaticUI::ReverseMove() {
    if (IsMove || isFront) return;
    IsMove = true;
    MoveTo(false);
}

void StaticUI::HighlightCoinObj(engine::GameObject& targetParent) {
    engine::GameObject* coins = coinObj.Get();
    if (!coins) return;
    // The place is taken before the change of parent, so RestoreHighlightCoinObj can put the
    // display back exactly there.
    prePos = coins->GetTransform().Position();
    coins->GetTransform().SetParent(&targetParent.GetTransform(), true);
}

void StaticUI::RestoreHighlightCoinObj() {
    engine::GameObject* coins = coinObj.Get();
    engine::GameObject* home = top.Get();
    if (!coins || !home) return;
    // If the display is already at home nothing was lent, and prePos may be unset or left from an
    // earlier loan, so it must not be applied.
    if (coins->GetTransform().Parent() == &home->GetTransform()) return;
    coins->GetTransform().SetParent(&home->GetTransform(), true);
    coins->GetTransform().SetPosition(prePos);
}

void StaticUI::LoginSuccessCallback() {
    engine::SetActive(loginBtn, false);
    engine::SetActive(loginOutBtn, true);
}

void StaticUI::LoginoutSuccessCallback() {
    engine::SetActive(loginBtn, true);
    engine::SetActive(loginOutBtn, false);
}

void StaticUI::Start() {
    // The listener hears changes from here on; the state at opening is drawn by Show.
    Common::Services::Get<Shell::IAccount>().AddListener(*this, [this](bool signedIn) {
        if (signedIn) LoginSuccessCallback();
        else LoginoutSuccessCallback();
    });
}

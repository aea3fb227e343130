/*
 * Starts the menu side's button, coin and item motions as tweens and finishes them in delayed
 * callbacks. Awake publishes the component through Global::Object::ami and OnDestroy withdraws it.
 * Callbacks run later, when a button, label or copy may be gone, so they hold engine::Ref handles
 * and test them before use. ButtonAmp with targets fills btnList and btnTarget, which ButtonMove
 * reads about a second after the pop ends. A coin flight passes its callback from ButtonCoinAmi
 * through CoinTextAmi to TextAmi, which runs it once the count is done.
 */
#include "ui/ami.h"

#include <charconv>
#include <limits>
#include <memory>

#include "core/global.h"
#include "engine/anim/particle_system.h"
#include "engine/base/log.h"
#include "engine/object/templates.h"
#include "engine/tween/tween.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "ui/view_copy.h"

namespace Common {

namespace {

// Sum clamped to int, so a huge count-up cannot overflow.
int SafeAdd(int a, int b) {
    // The addition is done in 64 bits so the range tests see the true sum: 2147483000 + 1000 comes
    // back as 2147483647.
    long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

// Switches off each direct child as well as the object itself, so code that shows the object again
// has to see to the children too.
void HideWithChildren(engine::GameObject& object) {
    engine::Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i).GetGameObject().SetActive(false);
    object.SetActive(false);
}

}  // namespace

void Ami::Awake() { Global::Object::ami = this; }

void Ami::OnDestroy() {
    // Another Ami may have registered itself before this one is destroyed; its entry must not be
    // cleared.
    if (Global::Object::ami.Get() == this) Global::Object::ami = nullptr;
}

engine::GameObject& Ami::MakeFlyCopy(engine::GameObject& source, engine::GameObject& parent) {
    // The whole view flies (an icon with its amount), not only its picture.
    engine::GameObject& copy = UI::CopyView(source, &parent);
    copy.SetName(source.Name() + "(fly)");
    // The copy hangs under a different parent, so it is placed where the source is for the flight
    // to start there.
    copy.GetTransform().SetPosition(source.GetTransform().Position());
    return copy;
}

void Ami::ButtonHide(const std::vector<engine::Button*>& buttons) {
    for (engine::Button* b : buttons)
        if (b) b->GetGameObject().SetActive(false);
}

void Ami::ButtonAmp(const std::vector<engine::Button*>& buttons) {
    btnList.assign(buttons.begin(), buttons.end());
    engine::Log::Info("ButtonAmp: " + std::to_string(buttons.size()) + " buttons");
    for (engine::Button* b : buttons) {
        if (!b) continue;
        b->GetGameObject().SetActive(true);
        engine::Transform& t = b->GetTransform();
        // Starts from zero scale so the button grows into view; with the default times the pop
        // takes 0.35 s.
        t.SetLocalScale({0.f, 0.f, 0.f});
        engine::TweenScale(t, 1.f, buttonAmp + buttonReduce).SetEase(engine::Ease::OutBack).SetLink(*this);
    }
}

void Ami::ButtonAmp(const std::vector<engine::Button*>& buttons, const std::vector<engine::GameObject*>& targets) {
    // The sizes are tested before the elements, so the indexing stays in range. Null targets are
    // let through here, and ButtonMove skips them.
    if (buttons.size() < 2 || targets.size() < buttons.size() || !buttons[0] || !buttons[1]) {
        engine::Log::Error("ButtonAmp: needs two buttons and a target for each");
        return;
    }
    btnList.assign(buttons.begin(), buttons.end());
    btnTarget.assign(targets.begin(), targets.end());
    engine::Log::Info("ButtonAmp: " + std::to_string(buttons.size()) + " buttons with targets");
    engine::Button& second = *buttons[1];
    second.GetGameObject().SetActive(true);
    second.SetInteractable(true);
    engine::Transform& t = second.GetTransform();
    t.SetLocalScale({0.f, 0.f, 0.f});
    engine::Ref<engine::Button> secondRef(&second);
    // Grows to 1.1, a little past full size; the completion step then sets the scale to exactly 1
    // before the pulse starts.
    engine::TweenScale(t, 1.1f, buttonAmp + buttonReduce)
        .SetEase(engine::Ease::OutBack)
        .SetLink(*this)
        .OnComplete([this, secondRef] {
            engine::Button* b = secondRef.Get();
            if (!b) return;
            b->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
            // Each leg of the endless pulse takes half a second, so the call one second later
            // finds the button back near scale 1 after one full swing.
            engine::TweenScale(b->GetTransform(), 1.15f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
            engine::Tween::DelayedCall(1.f, [this, secondRef] {
                engine::Button* pulsing = secondRef.Get();
                if (!pulsing) return;
                // The pulse never ends by itself and has to be stopped before the slide. The
                // button then stays unclickable until ButtonMove's completion enables it.
                engine::KillTweens(pulsing->GetTransform());
                pulsing->SetInteractable(false);
                if (!btnList.empty())
                    engine::SetActive(btnList[0], true);
                ButtonMove();
            }).SetLink(*this);
        });
}

void Ami::ButtonMove() {
    // Buttons and targets pair up by index, and the shorter list sets the end. A pair with either
    // side null or gone is skipped.
    for (size_t i = 0; i < btnList.size() && i < btnTarget.size(); ++i) {
        engine::Button* b = btnList[i].Get();
        engine::GameObject* target = btnTarget[i].Get();
        if (!b || !target) continue;
        engine::KillTweens(b->GetTransform());
        engine::Ref<engine::Button> ref(b);
        // The target's position is read once, so a target that moves during the slide is not
        // followed.
        engine::TweenMove(b->GetTransform(), target->GetTransform().Position(), buttonMove)
            .SetEase(engine::Ease::InOutElastic)
            .SetLink(*this)
            .OnComplete([ref] {
                if (auto* button = ref.Get()) button->SetInteractable(true);
            });
    }
}

void Ami::ButtonCoinAmi(engine::GameObject& coinStart, engine::GameObject& coinTarget, engine::Text& text, int addCount,
                        std::function<void()> callback) {
    HideWithChildren(coinStart);
    engine::Vec3 start = coinStart.GetTransform().Position();
    engine::Vec3 end = coinTarget.GetTransform().Position();
    // The midpoint is pushed one unit along x so the coins fly in a curve: from x = 0 to x = 4 it
    // lies at x = 3, not 2.
    engine::Vec3 mid{(start.x + end.x) * 0.5f + 1.f, (start.y + end.y) * 0.5f, (start.z + end.z) * 0.5f};
    std::vector<engine::Vec3> path{start, mid, end};
    for (int k = 0; k < kCoinCount; ++k) {
        engine::GameObject* coin = engine::Templates::Has(coinPrefab)
                                       ? engine::Templates::Instantiate(coinPrefab, &GetGameObject())
                                       : nullptr;
        if (!coin) coin = &engine::GameObject::Create("FlyCoin", &GetGameObject());
        coin->GetTransform().SetPosition(start);
        engine::Ref<engine::GameObject> coinRef(coin);
        // Coin k leaves k * 0.05 s late. With the default times the sixth starts at 0.25 s and
        // lands at 0.55 s.
        engine::TweenPath(coin->GetTransform(), path, addCoinbutton, engine::PathType::CatmullRom, 10)
            .SetEase(engine::Ease::OutQuad)
            .SetDelay(static_cast<float>(k) * kCoinStagger)
            .SetLink(*this)
            .OnComplete([coinRef] {
                if (auto* c = coinRef.Get()) engine::Destroy(*c);
            });
    }
    engine::Ref<engine::Text> label(&text);
    // Counting starts at 0.6 s, just after the last coin lands. The 0.3 s margin has to cover
    // (kCoinCount - 1) * kCoinStagger, or the label moves while coins are still in the air. The
    // lambda is mutable so callback can be moved out of it; if the label is gone by then, callback
    // does not run.
    engine::Tween::DelayedCall(addCoinbutton + 0.3f, [this, label, addCount, callback = std::move(callback)]() mutable {
        if (auto* t = label.Get()) CoinTextAmi(*t, addCount, addCoinbutton, std::move(callback));
    }).SetLink(*this);
}

void Ami::TextAmi(engine::Text& text, int addCount, float coinAdd, std::function<void()> callback) {
    const std::string& shown = text.GetText();
    int start = 0;
    auto [ptr, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), start);
    // The whole label must be a number. For "12a" the parse stops at the 'a' with 12 already
    // stored, which is why start is set back to 0 below.
    if (ec != std::errc{} || ptr != shown.data() + shown.size()) {
        engine::Log::Error("TextAmi: label \"" + shown + "\" is not a number; counting from 0");
        start = 0;
    }
    engine::Ref<engine::Text> label(&text);
    auto tween = engine::Tween::Value<int>(start, SafeAdd(start, addCount), coinAdd, [label](int v) {
        engine::SetText(label, std::to_string(v));
    });
    tween.SetLink(*this);
    if (callback) tween.OnComplete(std::move(callback));
}

void Ami::CoinTextAmi(engine::Text& text, int addCount, float coinAdd, std::function<void()> callback) {
    // The saved total already contains addCount, so it is taken off again: with 150 saved and 50
    // added, the label runs from 100 to 150.
    int start = SafeAdd(Global::Config::save.coin, -addCount);
    engine::Log::Info("currentCoins: " + std::to_string(start));
    // Must come before TextAmi, which reads its starting value from the label.
    text.SetText(std::to_string(start));
    TextAmi(text, addCount, coinAdd, std::move(callback));
}

void Ami::ItemFlyAnim(const std::vector<engine::GameObject*>& objs, engine::GameObject& end, std::function<void()> callback,
                      bool isScale) {
    // An empty list also means callback is not run. A list holding only nulls still plays the
    // timeline and runs it.
    if (objs.empty()) return;
    auto* rect = end.GetComponent<engine::RectTransform>();
    // Puts the target at its shown place just long enough to read where the copies must land.
    // Reading the position after the move to y = 100 below would send them to the hidden place.
    if (rect) rect->SetAnchoredPosition({0.f, -100.f});
    engine::Vec3 target = end.GetTransform().Position();
    engine::Vec3 endScale = end.GetTransform().LocalScale();
    if (rect) {
        rect->SetAnchoredPosition({0.f, 100.f});
        engine::TweenAnchorPosY(*rect, -100.f, 0.2f).SetLink(*this);
    }
    const float flight = addCoinbutton + 0.3f;
    for (engine::GameObject* source : objs) {
        if (!source) continue;
        engine::GameObject& copy = MakeFlyCopy(*source, GetGameObject());
        // Switched on explicitly, as the source may have been inactive when copied.
        copy.SetActive(true);
        source->SetActive(false);
        engine::Ref<engine::GameObject> copyRef(&copy);
        engine::TweenMove(copy.GetTransform(), target, flight).SetEase(engine::Ease::OutQuad).SetLink(*this).OnComplete([copyRef] {
            if (auto* c = copyRef.Get()) engine::Destroy(*c);
        });
        // Scaling takes 0.3 s of the 0.6 s flight by default, so a shrinking copy reaches half
        // size midway.
        engine::TweenScale(copy.GetTransform(), isScale ? 0.5f : 1.f, addCoinbutton).SetLink(*this);
    }
    engine::Ref<engine::GameObject> endRef(&end);
    auto seq = engine::Sequence::Create();
    // Timed to the moment the copies land. The bounce returns to endScale, read before any motion,
    // and by default ends at 0.95 s, well before the slide out at 1.6 s.
    seq.InsertCallback(flight, [this, endRef, endScale] {
        auto* e = endRef.Get();
        if (!e) return;
        engine::Transform& t = e->GetTransform();
        // The target's own effect marks the arrival.
        if (t.ChildCount() > 0) {
            if (auto* fx = t.GetChild(0).GetGameObject().GetComponent<engine::ParticleSystem>()) fx->Play();
        }
        auto bounce = engine::Sequence::Create();
        bounce.Append(engine::TweenScale(t, endScale * 1.2f, buttonZoom).SetEase(engine::Ease::InOutQuad));
        bounce.Append(engine::TweenScale(t, endScale, buttonReduce));
        bounce.SetLink(*this);
    });
    seq.InsertCallback(1.6f, [this, endRef] {
        auto* e = endRef.Get();
        if (auto* r = e ? e->GetComponent<engine::RectTransform>() : nullptr) engine::TweenAnchorPosY(*r, 100.f, 0.2f).SetLink(*this);
    });
    // The slide out takes 0.2 s from 1.6 s, so this is its end; the position is set outright to
    // leave the target exactly at y = 100. Callback runs even when the target is gone.
    seq.InsertCallback(1.8f, [endRef, callback = std::move(callback)] {
        auto* e = endRef.Get();
        if (auto* r = e ? e->GetComponent<engine::RectTransform>() : nullptr) r->SetAnchoredPosition({0.f, 100.f});
        if (callback) callback();
    });
    seq.SetLink(*this);
}

void Ami::GardenItemFlyAnim(engine::GameObject& obj, engine::GameObject& end, std::function<void()> callback) {
    // Here the copy is made a child of end, not of this object as in ItemFlyAnim.
    engine::GameObject& copy = MakeFlyCopy(obj, end);
    copy.SetActive(true);
    obj.SetActive(false);
    engine::Ref<engine::GameObject> copyRef(&copy);
    const float flight = addCoinbutton + 0.3f;
    engine::TweenMove(copy.GetTransform(), end.GetTransform().Position(), flight)
        .SetEase(engine::Ease::OutQuad)
        .SetLink(*this)
        .OnComplete([copyRef] {
            if (auto* c = copyRef.Get()) engine::Destroy(*c);
        });
    engine::TweenScale(copy.GetTransform(), 0.5f, addCoinbutton).SetLink(*this);
    // A separate timer of the same length as the flight, so callback does not depend on the copy
    // lasting until it lands.
    if (callback) engine::Tween::DelayedCall(flight, std::move(callback)).SetLink(*this);
}

void Ami::FloatUpAndDown(engine::GameObject& obj) {
    engine::Transform& t = obj.GetTransform();
    // Any running float is stopped before the position is read; otherwise two endless tweens would
    // pull on the same y. A restart at y = 30 then floats between 30 and 80 by default, so the
    // base shifts when a float is cut off midway.
    engine::KillTweens(t);
    engine::Vec3 pos = t.LocalPosition();
    engine::Log::Info("pos=(" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " + std::to_string(pos.z) + ")");
    engine::TweenLocalMoveY(t, pos.y + floatDistance, floatDuration)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetLink(*this);
}

}  // namespace Common

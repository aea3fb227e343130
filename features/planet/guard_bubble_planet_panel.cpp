/*
 * Runs the UFO fight screen: it spends stars on a shot, takes the damage off the UFO and pays out
 * a drop. TryFire or TestMethod takes the canFire lock and spawns Fire, which moves the bullet,
 * changes the hit points through the manager, waits for a new UFO when the old one fell, and pays
 * the drop before it gives the lock back. DropItem changes the counts first and lets the labels
 * roll afterwards, so the Refresh that follows paints the true numbers. Show must have run Init
 * before the lookup maps, the bar and the console commands work.
 */
#include "features/planet/guard_bubble_planet_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/audio_manager.h"
#include "core/banner_strip.h"
#include "core/coin_notice.h"
#include "core/counters.h"
#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "engine/console/debug_console.h"
#include "engine/object/world.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "features/daily_common/daily_panel_kit.h"
#include "features/planet/guard_bubble_planet_manager.h"
#include "ui/view_copy.h"

namespace UI::Panel {

namespace {

using Manager::GuardBubblePlanetConfig;
using Manager::GuardBubblePlanetManager;
using Manager::ItemType;

// The order fixes which type each numbered node gets: BindLook gives entry 0 to Item1 and Gen1,
// entry 3 to Item4 and Gen4.
constexpr ItemType kTypes[] = {ItemType::Rocket, ItemType::Lightning, ItemType::Laser, ItemType::UniversalColor};
// OnDestroy unregisters by this list, so a command added in RegisterCommands needs its name here
// too, or it stays behind after the panel.
constexpr const char* kCommands[] = {"fire", "change", "ufo", "addstar", "addwrench"};
// Caps the copies one flight makes. A payout of 30 flies 20 icons and rolls its label by 20; the
// Refresh that ends DropItem then writes the full amount.
constexpr int kMostIcons = 20;
// The UFO's idle loop: a slow bob of its body.
constexpr float kClipSeconds = 2.f;
constexpr float kClipHeight = 14.f;

GuardBubblePlanetManager& Planet() { return GuardBubblePlanetManager::Instance(); }

void PlaySound(Common::MusicName name) {
    if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(name);
}

int* ItemCounter(ItemType type) {
    Common::Save& save = Common::Global::Config::save;
    switch (type) {
    case ItemType::Rocket: return &save.rocketItemCount;
    case ItemType::Lightning: return &save.lightningCount;
    case ItemType::Laser: return &save.laserCount;
    case ItemType::UniversalColor: return &save.universalColorCount;
    default: return nullptr;
    }
}

// Argument i of a console command (the command's name is not among them).
int ToInt(const std::vector<std::string>& args, size_t i) {
    if (args.size() <= i) return 0;
    try {
        return std::stoi(args[i]);
    } catch (const std::exception&) {
        return 0;
    }
}

// The number a label shows (0 when it shows none).
int LabelNumber(const engine::Text& label) {
    try {
        return std::stoi(label.GetText());
    } catch (const std::exception&) {
        return 0;
    }
}

// value as text while it rolls towards final: the digits it shares with final from the
// left stay, the others scramble.
std::string Scrambled(int value, int final) {
    // Rolling to 1250, a value of 1234 keeps 12 and gets two random digits, while 95 on the way to
    // 105 shares no leading digit and is scrambled whole.
    std::string shown = std::to_string(value);
    if (value == final) return shown;
    const std::string goal = std::to_string(final);
    size_t same = 0;
    while (same < shown.size() && same < goal.size() && shown[same] == goal[same]) ++same;
    for (size_t i = same; i < shown.size(); ++i)
        if (shown[i] >= '0' && shown[i] <= '9') shown[i] = static_cast<char>('0' + engine::Random::Range(0, 10));
    return shown;
}

}  // namespace

void GuardBubblePlanetPanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    Common::KeepClear(engine::ui::FindNode(root, "Popup"));
    engine::ui::Bind(wrenchText, root, "Popup/Wrench/Text");
    engine::ui::Bind(coinText, root, "Popup/Coin/Text");
    engine::ui::Bind(starText, root, "Popup/Star/Text");
    engine::ui::Bind(starImage, root, "Popup/Star/Icon");
    engine::ui::Bind(wrenchRect, root, "Popup/Wrench/Icon");
    engine::ui::Bind(coinRect, root, "Popup/Coin/Icon");
    engine::ui::Bind(ufoHpText, root, "Popup/Hp/Text");
    engine::ui::Bind(ufoHpBarRect, root, "Popup/Hp/Fill");
    engine::ui::Bind(ufoTransform, root, "Popup/Ufo");
    engine::ui::Bind(ufoRect, root, "Popup/Ufo");
    engine::ui::Bind(ufoImage, root, "Popup/Ufo/Body");
    engine::ui::Bind(firePointRect, root, "Popup/FirePoint");
    engine::ui::Bind(wrenchTemp, root, "Popup/Flights/Wrench");
    engine::ui::Bind(coinTemp, root, "Popup/Flights/Coin");
    engine::ui::Bind(itemTemp, root, "Popup/Flights/Item");
    engine::ui::Bind(tipPanel, root, "Tip");
    engine::Ref<engine::GameObject> node;
    if (engine::ui::Bind(node, root, "Popup/Bullet")) {
        bullet = &Common::AttachView<GuardBulletView>(*node);
    }
    if (engine::ui::Bind(node, root, "Pop")) {
        auto& pop = node->AddComponent<GuardPopPanel>();
        pop.Bind(*this);
        guardPopPanel = &pop;
    }
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        const std::string n = std::to_string(i + 1);
        if (engine::ui::Bind(node, root, "Popup/Items/Item" + n)) {
            auto& view = node->AddComponent<GuardBubblePlanetItemView>();
            view.Bind(kTypes[i]);
            itemViews.emplace_back(&view);
        }
        if (engine::ui::Bind(node, root, "Popup/Gens/Gen" + n)) {
            auto& view = node->AddComponent<GenItemView>();
            view.Bind(kTypes[i]);
            genItemViews.emplace_back(&view);
        }
    }
    // HurtLook swaps the picture only while the body shows ufoNormalSprite, so the name given here
    // must match the sprite the body starts with.
    if (auto* values = root.GetComponent<engine::ui::LookValues>()) {
        ufoNormalSprite = values->String("ufoNormalSprite", ufoNormalSprite);
        ufoHurtSprite = values->String("ufoHurtSprite", ufoHurtSprite);
    }
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] {
        if (!canFire) return;
        PlaySound(Common::MusicName::Button);
        Hide();
    });
    Common::BindButton(fireBtn, *this, "Popup/Fire", [this] { TryFire(0); });
    Common::BindButton(tipBtn, *this, "Tip/Button", [this] {
        // The tip goes first, then the press is passed to the close button, so leaving from the
        // tip obeys the same shot lock.
        engine::SetActive(tipPanel, false);
        if (engine::Button* close = closeBtn.Get()) close->Click();
    });
    PlayUfoClip(0.f);
}

void GuardBubblePlanetPanel::Init() {
    RegisterCommands();
    // The fill slides inside its parent, whose width is what an empty bar must be moved by, so
    // without a parent the bar stays still.
    if (engine::RectTransform* fill = ufoHpBarRect.Get())
        if (engine::Transform* parent = fill->GetTransform().Parent())
            ufoHpBarParentRect = parent->GetGameObject().GetComponent<engine::RectTransform>();
    engine::Ref<GuardPopPanel> pop = guardPopPanel;
    for (auto& ref : genItemViews)
        if (GenItemView* view = ref.Get())
            view->SetUpOnClickAction([pop](ItemType type, ItemState state) {
                if (GuardPopPanel* p = pop.Get()) p->ShowPopupPanel(type, state);
            });
    genItemViewsDict.clear();
    for (auto& ref : genItemViews)
        if (GenItemView* view = ref.Get()) genItemViewsDict[view->itemType] = ref;
    itemViewsDict.clear();
    for (auto& ref : itemViews)
        if (GuardBubblePlanetItemView* view = ref.Get()) itemViewsDict[view->itemType] = ref;
    Refresh();
}

void GuardBubblePlanetPanel::RegisterCommands() {
    if (commands_) return;
    commands_ = true;
    engine::Ref<GuardBubblePlanetPanel> self(this);
    engine::DebugConsole::Register("fire", "damage", [self](const std::vector<std::string>& a) {
        if (GuardBubblePlanetPanel* p = self.Get()) p->TestMethod(ToInt(a, 0));
    });
    engine::DebugConsole::Register("change", "[1 rocket/2 lightning/3 laser/4 universalColor] seconds",
                                   [self](const std::vector<std::string>& a) {
                                       GuardBubblePlanetPanel* p = self.Get();
                                       if (!p) return;
                                       // The pointer is null for a type without a generator, and
                                       // then only the Refresh happens. The command "change 2 30"
                                       // makes the generator of value 2 ready 30 seconds from now;
                                       // with no seconds given it is ready at once.
                                       if (int64_t* ready = Planet().ReadyTime(static_cast<ItemType>(ToInt(a, 0))))
                                           *ready = engine::WallClock::Now().AddSeconds(ToInt(a, 1)).Ticks();
                                       p->Refresh();
                                   });
    engine::DebugConsole::Register("ufo", "refresh ufo", [self](const std::vector<std::string>&) {
        if (GuardBubblePlanetPanel* p = self.Get()) engine::Spawn(*p, p->RefreshBoss()).Forget();
    });
    engine::DebugConsole::Register("addstar", "addstar", [self](const std::vector<std::string>& a) {
        GuardBubblePlanetPanel* p = self.Get();
        if (!p || !Planet().PlayerInfo) return;
        Common::AddTo(Planet().PlayerInfo->star, ToInt(a, 0));
        p->Refresh();
    });
    engine::DebugConsole::Register("addwrench", "addwrench", [self](const std::vector<std::string>& a) {
        GuardBubblePlanetPanel* p = self.Get();
        if (!p || !Planet().PlayerInfo) return;
        Common::AddTo(Planet().PlayerInfo->wrench, ToInt(a, 0));
        p->Refresh();
    });
}

void GuardBubblePlanetPanel::OnDestroy() {
    if (!commands_) return;
    for (const char* name : kCommands) engine::DebugConsole::Unregister(name);
}

void GuardBubblePlanetPanel::Show() {
    // The manager's data has to exist before Init, because Refresh returns early without it and
    // the labels would keep their old text.
    if (!Planet().PlayerInfo) Planet().Init();
    engine::SetActive(tipPanel, false);
    engine::SetActive(guardPopPanel, false);
    engine::SetActive(bullet, false);
    Init();
    Common::Panel::Show();
}

void GuardBubblePlanetPanel::Hide() {
    if (!canFire) return;
    Common::Panel::Hide();
}

void GuardBubblePlanetPanel::ShowBar(float ratio) {
    engine::RectTransform* fill = ufoHpBarRect.Get();
    engine::RectTransform* parent = ufoHpBarParentRect.Get();
    if (!fill || !parent) return;
    // A full bar sits at x 0 and an empty one a whole parent width to the left. With a width of
    // 400 and a ratio of 0.25 the fill goes to -300.
    fill->SetAnchoredPosition({-(parent->Size().x * (1.f - ratio)), fill->AnchoredPosition().y});
}

void GuardBubblePlanetPanel::HurtLook(int currentHP, int maxHP) {
    engine::ui::Image* image = ufoImage.Get();
    // The half is an integer division: of 101 points it is 50, so 51 left still looks normal and
    // 50 looks hurt. The swap goes one way only; UfoArrival puts the normal sprite back.
    if (image && maxHP / 2 >= currentHP && image->Sprite() == ufoNormalSprite) image->SetSprite(ufoHurtSprite);
}

void GuardBubblePlanetPanel::Refresh() {
    if (!Planet().PlayerInfo) return;
    const auto wc = Planet().GetWrenchAndCoin();
    engine::SetText(wrenchText, std::to_string(wc.wrench));
    engine::SetText(coinText, std::to_string(wc.coin));
    const auto hp = Planet().GetUfoHp();
    engine::SetText(ufoHpText, std::to_string(hp.currentHP) + "/" + std::to_string(hp.maxHP));
    HurtLook(hp.currentHP, hp.maxHP);
    // The casts keep the fraction that integer division would drop, and a maximum of 0 gives an
    // empty bar instead of a division by zero.
    ShowBar(hp.maxHP > 0 ? std::clamp(static_cast<float>(hp.currentHP) / static_cast<float>(hp.maxHP), 0.f, 1.f) : 0.f);
    engine::SetText(starText, std::to_string(Planet().GetStar()));
    for (auto& ref : itemViews)
        if (GuardBubblePlanetItemView* view = ref.Get()) view->Refresh();
    for (auto& ref : genItemViews)
        if (GenItemView* view = ref.Get()) view->Refresh();
}

GuardBubblePlanetPanel::ItemState GuardBubblePlanetPanel::GeneratorState(ItemType type) {
    const auto info = Planet().GetGenInfoByItemType(type);
    // This test comes before the time, so a generator at level 0 is never offered for claiming,
    // whatever its ready time says.
    if (info.locked || info.genlevel <= 0) return ItemState::Locked;
    return Planet().GetRemainingTime(type) <= 0 ? ItemState::Claim : ItemState::Wait;
}

void GuardBubblePlanetPanel::ShowPopupPanel(ItemType type, ItemState state) {
    if (GuardPopPanel* p = guardPopPanel.Get()) p->ShowPopupPanel(type, state);
}

// The state is worked out again from the data, not taken from how the pop-up was opened, so a wait
// that has run out meanwhile is claimed. For a generator still waiting nothing happens.
void GuardBubblePlanetPanel::PopupAction() {
    GuardPopPanel* pop = guardPopPanel.Get();
    if (!pop || !Planet().PlayerInfo) return;
    const ItemType type = pop->ShownType();
    switch (GeneratorState(type)) {
    case ItemState::Claim: pop->Claim(type); break;
    case ItemState::Locked: pop->Repair(type); break;
    default: break;
    }
}

void GuardBubblePlanetPanel::PopupUpgrade() {
    GuardPopPanel* pop = guardPopPanel.Get();
    if (pop && Planet().PlayerInfo) pop->Upgrade(pop->ShownType());
}

bool GuardBubblePlanetPanel::TryFire(int testDamage) {
    if (!canFire || !Planet().PlayerInfo) return false;
    const int stars = Planet().GetStar();
    if (stars < GuardBubblePlanetConfig::EveryShotExpendsStars) {
        engine::SetActive(tipPanel, true);
        return false;
    }
    // Set before Fire is spawned, so a second press cannot start another shot and charge the stars
    // twice.
    canFire = false;
    PlaySound(Common::MusicName::Lightning);
    if (engine::GameObject* star = starImage.Get()) {
        // A punch left from the last shot is ended first, or two tweens would pull at the same
        // scale.
        engine::KillTweens(star->GetTransform(), true);
        engine::TweenPunchScale(star->GetTransform(), {0.8f, 0.8f, 0.8f}, 1.f, 4, 1.f).SetTarget(*star);
    }
    if (engine::Text* label = starText.Get()) {
        engine::Ref<engine::Text> ref(label);
        engine::Tween::Value<int>(stars, stars - GuardBubblePlanetConfig::EveryShotExpendsStars, 1.f, [ref](int v) {
            engine::SetText(ref, std::to_string(v));
        }).SetTarget(label->GetGameObject());
    }
    engine::Spawn(*this, Fire(testDamage)).Forget();
    return true;
}

bool GuardBubblePlanetPanel::TestMethod(int damage) {
    if (!canFire || !Planet().PlayerInfo) return false;
    canFire = false;
    engine::Spawn(*this, Fire(damage)).Forget();
    return true;
}

// TryFire and TestMethod take the lock and check PlayerInfo, which is read here without a test.
// The lock is released only on the last line, so an early return added in between must set canFire
// too, or the panel could neither fire nor close.
engine::Task<> GuardBubblePlanetPanel::Fire(int testDamage) {
    Common::GuardBubblePlanetInfo& info = *Planet().PlayerInfo;
    // The console's shot skips the star test; the count never goes below 0.
    info.star = std::max(0, info.star - GuardBubblePlanetConfig::EveryShotExpendsStars);
    engine::SetText(starText, std::to_string(info.star));
    const int damage = testDamage > 0 ? testDamage : Planet().GetAttack();
    if (GuardBulletView* b = bullet.Get()) {
        engine::Transform& t = b->GetTransform();
        if (engine::GameObject* from = firePointRect.Get()) t.SetPosition(from->GetTransform().Position());
        b->GetGameObject().SetActive(true);
        b->Init(std::to_string(damage));
        const engine::Vec3 to = ufoRect ? ufoRect->GetTransform().Position() : t.Position();
        co_await engine::TweenMove(t, to, 1.1f).SetEase(engine::Ease::InOutSine).SetTarget(b->GetGameObject());
    }
    const auto hp = Planet().ChangeHp(-damage);
    engine::SetText(ufoHpText, std::to_string(hp.currentHP) + "/" + std::to_string(hp.maxHP));
    if (engine::RectTransform* fill = ufoHpBarRect.Get(); fill && ufoHpBarParentRect) {
        const float ratio = hp.maxHP > 0 ? std::clamp(static_cast<float>(hp.currentHP) / static_cast<float>(hp.maxHP), 0.f, 1.f) : 0.f;
        // Same target as ShowBar, reached in half a second. Nothing waits for it here, but the 0.9
        // seconds of delays below outlast it, so the later Refresh does not cut the slide short.
        engine::TweenAnchorPosX(*fill, -(ufoHpBarParentRect->Size().x * (1.f - ratio)), 0.5f)
            .SetEase(engine::Ease::InOutSine)
            .SetTarget(fill->GetGameObject());
    }
    HurtLook(hp.currentHP, hp.maxHP);
    PlaySound(Common::MusicName::MissileBomb);
    co_await engine::Delay(200);
    engine::Task<> arrival;
    if (hp.currentHP == 0) {
        Planet().AlienLevelUp();
        arrival = engine::Spawn(*this, RefreshBoss());
    }
    // The arrival is already running during this delay. Its 1.5 seconds and the 0.7 overlap, so a
    // beaten UFO costs about 1.5 seconds, not 2.2.
    co_await engine::Delay(700);
    co_await arrival;
    // Rolled now: against the hit points after the hit, or the new UFO's full ones.
    co_await DropItem();
    Common::Global::Config::save.WriteData();
    engine::SetActive(bullet, false);
    canFire = true;
}

engine::Task<> GuardBubblePlanetPanel::RefreshBoss() {
    // A second call while the UFO arrives waits for that arrival rather than start another.
    if (arrival_.IsDone()) arrival_ = engine::Spawn(*this, UfoArrival());
    // A copy is awaited because the member may be given a newer arrival before this wait resumes.
    engine::Task<> running = arrival_;
    co_await running;
}

engine::Task<> GuardBubblePlanetPanel::UfoArrival() {
    engine::GameObject* ufo = ufoTransform.Get();
    if (!ufo) {
        Refresh();
        co_return;
    }
    const float clipAt = StopUfoClip();
    engine::Transform& t = ufo->GetTransform();
    // Read before anything moves, and right only if no other arrival is under way: during a drop
    // this would take a point in mid-air as home. RefreshBoss keeps the arrivals apart.
    const engine::Vec3 home = t.Position();
    co_await engine::TweenScale(t, 0.f, 0.5f).SetEase(engine::Ease::OutCirc).SetTarget(*ufo);
    // The jump to 400 canvas units above home, 4 times kUnit, happens at scale 0 and so is not
    // seen.
    t.SetPosition({home.x, home.y + 4.f * kUnit, home.z});
    // Also rearms HurtLook, which acts only on the normal sprite.
    if (engine::ui::Image* image = ufoImage.Get()) image->SetSprite(ufoNormalSprite);
    t.SetLocalScale({1.f, 1.f, 1.f});
    co_await engine::TweenMove(t, home, 1.f).SetEase(engine::Ease::OutCirc).SetTarget(*ufo);
    PlayUfoClip(clipAt);
    Refresh();
}

float GuardBubblePlanetPanel::UfoClipTime() const {
    if (!ufoClip_.IsActive()) return ufoClipOffset_;
    // A loop started at 1.5 that has run for 0.8 seconds is at 2.3, which wraps to 0.3.
    return std::fmod(ufoClip_.Elapsed() + ufoClipOffset_, kClipSeconds);
}

float GuardBubblePlanetPanel::StopUfoClip() {
    // Must be read before the kill, since a stopped clip reports only the stored offset.
    const float at = UfoClipTime();
    if (ufoClip_.IsActive()) ufoClip_.Kill();
    ufoClipOffset_ = at;
    return at;
}

void GuardBubblePlanetPanel::PlayUfoClip(float atSeconds) {
    engine::ui::Image* image = ufoImage.Get();
    if (!image) return;
    if (ufoClip_.IsActive()) ufoClip_.Kill();
    ufoClipOffset_ = std::fmod(std::max(0.f, atSeconds), kClipSeconds);
    engine::Ref<engine::ui::Image> body(image);
    const float offset = ufoClipOffset_;
    // The value runs evenly from 0 to 2 in 2 seconds, so it reads as seconds into the loop, and
    // the offset only shifts the phase. A sine is equal at both ends, so the restart shows no
    // jump.
    ufoClip_ = engine::Tween::Value<float>(0.f, kClipSeconds, kClipSeconds, [body, offset](float s) {
                   engine::ui::Image* b = body.Get();
                   if (!b) return;
                   const float phase = std::fmod(s + offset, kClipSeconds) / kClipSeconds;
                   engine::Transform& bt = b->GetTransform();
                   const engine::Vec3 p = bt.LocalPosition();
                   // A quarter of the loop gives the top, 14 units, and three quarters the bottom,
                   // -14. The height is set outright, so the bob is centred on local y 0 and
                   // overrides the layout's own.
                   bt.SetLocalPosition({p.x, kClipHeight * std::sin(6.2831853f * phase), p.z});
               })
                   .SetEase(engine::Ease::Linear)
                   .SetLoops(-1, engine::LoopType::Restart)
                   .SetTarget(image->GetGameObject());
}

// Every amount is added to the data before its icons fly, so a missing icon or counter node costs
// the player only the animation.
engine::Task<> GuardBubblePlanetPanel::DropItem() {
    Common::GuardBubblePlanetInfo& info = *Planet().PlayerInfo;
    const auto drop = Planet().CalcDropItem();
    std::vector<engine::Task<>> flights;
    const int w = drop.isCrit ? drop.wrench * 3 : drop.wrench;
    Common::AddTo(info.wrench, w);
    if (wrenchTemp && wrenchRect)
        flights.push_back(
            engine::Spawn(*this, DoAnimation(w, *wrenchTemp, *wrenchRect, false, wrenchText.Get(), 1, {}, false)));
    // Coins and an item exclude each other: the item type counts only when the coin amount is 0.
    if (drop.coin != 0) {
        const int c = drop.isCrit ? drop.coin * 3 : drop.coin;
        Common::AddTo(Common::Global::Config::save.coin, c);
        if (coinTemp && coinRect)
            flights.push_back(
                engine::Spawn(*this, DoAnimation(c, *coinTemp, *coinRect, false, coinText.Get(), 2, {}, false)));
    } else if (int* counter = ItemCounter(drop.itemType)) {
        const int n = drop.isCrit ? 3 : 1;
        Common::AddTo(*counter, n);
        const auto view = itemViewsDict.find(drop.itemType);
        GuardBubblePlanetItemView* target = view != itemViewsDict.end() ? view->second.Get() : nullptr;
        if (itemTemp && target && target->unlockGo)
            flights.push_back(engine::Spawn(
                *this, DoAnimation(n, *itemTemp, *target->unlockGo, true, target->countText.Get(), 3, {}, false)));
    }
    co_await engine::WhenAll(std::move(flights));
    if (drop.coin != 0) Common::AnnounceCoins();
    // Replaces the rolled digits with the real counts, which differ when a payout passed the icon
    // cap.
    Refresh();
}

engine::Task<> GuardBubblePlanetPanel::DoAnimation(int count, engine::GameObject& iconTemplate,
                                                   engine::GameObject& target, bool /*isItem*/, engine::Text* label,
                                                   int type, engine::Vec3 startPos, bool notSizeAndImage) {
    const int icons = std::clamp(count, 0, kMostIcons);
    PlaySound(Common::MusicName::CollectStar);
    const engine::Vec3 start = startPos == engine::Vec3{} ? iconTemplate.GetTransform().Position() : startPos;
    const engine::Vec3 end = target.GetTransform().Position();
    engine::Transform* parentTransform = iconTemplate.GetTransform().Parent();
    engine::GameObject* parent = parentTransform ? &parentTransform->GetGameObject() : nullptr;
    const engine::ui::Image* look = target.GetComponent<engine::ui::Image>();
    const engine::RectTransform* lookRect = target.GetComponent<engine::RectTransform>();
    const Common::MusicName arrival = type == 2 ? Common::MusicName::Coin : Common::MusicName::GetProp;
    for (int i = 0; i < icons; ++i) {
        engine::GameObject& icon = UI::CopyView(iconTemplate, parent);
        icon.SetName("FlyIcon");
        // Skipped for upgrades, where the target is a generator and the flying copies must go on
        // looking like wrenches.
        if (!notSizeAndImage) {
            if (auto* image = icon.GetComponent<engine::ui::Image>(); image && look) image->SetSprite(look->Sprite());
            if (auto* rect = icon.GetComponent<engine::RectTransform>(); rect && lookRect) rect->SetSizeDelta(lookRect->Size());
        }
        icon.SetActive(true);
        engine::Transform& t = icon.GetTransform();
        t.SetPosition(start);
        const float angle = engine::Random::Range(0.f, 360.f) * 3.14159265f / 180.f;
        // With the default 0.8 this gives 40 to 80 canvas units; the lower half is left out so no
        // icon stays on the starting point.
        const float radius = engine::Random::Range(spreadRadius * 0.5f, spreadRadius) * kUnit;
        const engine::Vec3 spread{start.x + std::cos(angle) * radius, start.y + std::sin(angle) * radius, start.z};
        engine::Ref<engine::GameObject> ref(&icon);
        engine::Sequence flight = engine::Sequence::Create();
        flight.AppendInterval(delayBetweenCoins * static_cast<float>(i));
        flight.Append(engine::TweenMove(t, spread, moveTime).SetEase(engine::Ease::InOutSine));
        flight.Append(engine::TweenMove(t, end, 1.f).SetEase(engine::Ease::InOutSine));
        flight.AppendCallback([ref, arrival] {
            engine::GameObject* g = ref.Get();
            if (!g) return;
            PlaySound(arrival);
            engine::TweenPunchScale(g->GetTransform(), {0.5f, 0.5f, 0.5f}, 0.2f, 1, 1.f).SetTarget(*g);
            // A little longer than the punch's 0.2 seconds, so the icon finishes it before it
            // goes.
            engine::Destroy(*g, 0.25f);
        });
        flight.SetTarget(icon).SetLink(*this);
    }
    if (label) {
        // The start is taken from the label because the counter already holds the new amount.
        const int from = LabelNumber(*label);
        const int to = from + icons;
        engine::Ref<engine::Text> ref(label);
        // The roll waits until the first icon lands, at 1.2 seconds, and then spends 0.05 seconds
        // per icon, keeping pace with the landings.
        const float rollSeconds = delayBetweenCoins * static_cast<float>(icons);
        engine::Tween::Value<int>(from, to, rollSeconds, [ref, to](int v) {
            engine::SetText(ref, Scrambled(v, to));
        })
            .SetDelay(moveTime + 1.f)
            .SetTarget(label->GetGameObject());
    }
    // Ends together with the roll. For 12 icons that is 0.2 + 1 + 0.6 seconds, rounded to 1800
    // milliseconds; the last icon lands at 1.75.
    co_await engine::Delay(static_cast<int>(std::lround((moveTime + 1.f + delayBetweenCoins * static_cast<float>(icons)) * 1000.f)));
}

void GuardBubblePlanetPanel::DoAnimationUpgrade(ItemType itemType) {
    const auto view = genItemViewsDict.find(itemType);
    GenItemView* target = view != genItemViewsDict.end() ? view->second.Get() : nullptr;
    if (!target || !wrenchTemp || !wrenchRect) return;
    const engine::Vec3 from = wrenchRect->GetTransform().Position();
    // Always asks for 10 wrenches, whatever was paid, and rolls no label, because ClosePanel has
    // already refreshed the count. Nothing waits for this flight.
    engine::Spawn(*this, DoAnimation(10, *wrenchTemp, target->GetGameObject(), false, nullptr, 1, from, true)).Forget();
}

}  // namespace UI::Panel

#include "features/planet/guard_bubble_planet_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/audio_manager.h"
#include "core/banner_strip.h"
#include "core/coin_notice.h"
#include "core/counters.h"
#include "core/global.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/console/debug_console.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "features/planet/guard_bubble_planet_manager.h"

namespace UI::Panel {

namespace {

using Manager::GuardBubblePlanetConfig;
using Manager::GuardBubblePlanetManager;
using Manager::ItemType;

constexpr std::array<ItemType, 4> kTypes = {ItemType::Rocket, ItemType::Lightning, ItemType::Laser,
                                            ItemType::UniversalColor};
constexpr const char* kIcons[] = {"icon_rocket", "icon_lightning", "icon_laser", "icon_brush"};
constexpr const char* kCommands[] = {"fire", "change", "ufo", "addstar", "addwrench"};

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

std::string Clock(int64_t ticks) {
    const int64_t s = std::max<int64_t>(0, ticks / engine::TimeSpan::kTicksPerSecond);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

const char* LevelName(int level) {
    static const char* const names[] = {"0", "I", "II", "III", "IV"};
    return level >= 0 && level <= 4 ? names[level] : nullptr;
}

int ToInt(const std::vector<std::string>& args, size_t i) {
    if (args.size() <= i) return 0;
    try {
        return std::stoi(args[i]);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void GuardBubblePlanetPanel::BindLook() {
    engine::GameObject& root = GetGameObject();
    Common::KeepClear(engine::ui::FindNode(root, "Popup"));
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] {
        if (canFire) Hide();
    });
    Common::BindButton(fireBtn, *this, "Popup/Fire", [this] { TryFire(0); });
    Common::BindButton(tipBtn, *this, "Tip/Button", [this] {
        if (engine::GameObject* t = tipPanel.Get()) t->SetActive(false);
        if (canFire) Hide();
    });
    Common::BindButton(popCloseBtn, *this, "Pop/Frame/Close", [this] { ClosePopup(); });
    Common::BindButton(popActionBtn, *this, "Pop/Frame/Action", [this] { PopupAction(); });
    Common::BindButton(popUpgradeBtn, *this, "Pop/Frame/Upgrade", [this] { PopupUpgrade(); });
    engine::ui::Bind(popUpgradeText, root, "Pop/Frame/Upgrade/Text");
    engine::ui::Bind(popTitle, root, "Pop/Frame/Title");
    engine::ui::Bind(popText, root, "Pop/Frame/Action/Text");
    engine::ui::Bind(popup_, root, "Pop");
    engine::ui::Bind(wrenchText, root, "Popup/Wrench/Text");
    engine::ui::Bind(coinText, root, "Popup/Coin/Text");
    engine::ui::Bind(starText, root, "Popup/Star/Text");
    engine::ui::Bind(ufoHpText, root, "Popup/Hp/Text");
    engine::ui::Bind(hpFill, root, "Popup/Hp/Fill");
    engine::ui::Bind(ufo, root, "Popup/Ufo");
    engine::ui::Bind(bullet, root, "Popup/Bullet");
    engine::ui::Bind(bulletText, root, "Popup/Bullet/Text");
    engine::ui::Bind(tipPanel, root, "Tip");
    for (int i = 0; i < 4; ++i) {
        engine::Ref<engine::Button> gen;
        const ItemType type = kTypes[static_cast<size_t>(i)];
        Common::BindButton(gen, *this, "Popup/Gens/Gen" + std::to_string(i + 1), [this, type] {
            ShowPopupPanel(type, GeneratorState(type));
        });
    }
}

void GuardBubblePlanetPanel::RegisterCommands() {
    if (commands_) return;
    commands_ = true;
    engine::Ref<GuardBubblePlanetPanel> self(this);
    // The console's shot keeps the fire button's guards: enough stars, one shot at a time.
    engine::DebugConsole::Register("fire", "damage", [self](const std::vector<std::string>& a) {
        if (GuardBubblePlanetPanel* p = self.Get()) p->TryFire(ToInt(a, 1));
    });
    engine::DebugConsole::Register("change", "[1 rocket/2 lightning/3 laser/4 universalColor] seconds",
                                   [self](const std::vector<std::string>& a) {
                                       GuardBubblePlanetPanel* p = self.Get();
                                       if (!p) return;
                                       if (int64_t* ready = Planet().ReadyTime(static_cast<ItemType>(ToInt(a, 1))))
                                           *ready = engine::WallClock::Now().AddSeconds(ToInt(a, 2)).Ticks();
                                       p->Refresh();
                                   });
    engine::DebugConsole::Register("ufo", "refresh ufo", [self](const std::vector<std::string>&) {
        if (GuardBubblePlanetPanel* p = self.Get()) p->Refresh();
    });
    engine::DebugConsole::Register("addstar", "addstar", [self](const std::vector<std::string>& a) {
        GuardBubblePlanetPanel* p = self.Get();
        if (!p || !Planet().PlayerInfo) return;
        Common::AddTo(Planet().PlayerInfo->star, ToInt(a, 1));
        p->Refresh();
    });
    engine::DebugConsole::Register("addwrench", "addwrench", [self](const std::vector<std::string>& a) {
        GuardBubblePlanetPanel* p = self.Get();
        if (!p || !Planet().PlayerInfo) return;
        Common::AddTo(Planet().PlayerInfo->wrench, ToInt(a, 1));
        p->Refresh();
    });
}

void GuardBubblePlanetPanel::OnDestroy() {
    if (!commands_) return;
    for (const char* name : kCommands) engine::DebugConsole::Unregister(name);
}

void GuardBubblePlanetPanel::Show() {
    if (!Planet().PlayerInfo) Planet().Init();
    RegisterCommands();
    if (engine::GameObject* t = tipPanel.Get()) t->SetActive(false);
    if (engine::GameObject* p = popup_.Get()) p->SetActive(false);
    if (engine::GameObject* b = bullet.Get()) b->SetActive(false);
    Refresh();
    Common::Panel::Show();
}

void GuardBubblePlanetPanel::Hide() {
    if (!canFire) return;
    Common::Panel::Hide();
}

void GuardBubblePlanetPanel::Refresh() {
    const auto wc = Planet().GetWrenchAndCoin();
    if (engine::Text* t = wrenchText.Get()) t->SetText(std::to_string(wc.wrench));
    if (engine::Text* t = coinText.Get()) t->SetText(std::to_string(wc.coin));
    const auto hp = Planet().GetUfoHp();
    if (engine::Text* t = ufoHpText.Get()) t->SetText(std::to_string(hp.currentHP) + "/" + std::to_string(hp.maxHP));
    if (engine::GameObject* f = hpFill.Get())
        if (auto* img = f->GetComponent<engine::ui::Image>())
            img->SetFillAmount(hp.maxHP > 0 ? std::clamp(static_cast<float>(hp.currentHP) / hp.maxHP, 0.f, 1.f) : 0.f);
    if (engine::GameObject* u = ufo.Get())
        if (auto* img = u->GetComponent<engine::ui::Image>())
            img->SetColor(hp.maxHP / 2 >= hp.currentHP ? engine::Color::FromHex(0xF0433A) : engine::Color::White());
    if (engine::Text* t = starText.Get()) t->SetText(std::to_string(Planet().GetStar()));
    for (int i = 0; i < 4; ++i) RefreshGenerator(i);
}

void GuardBubblePlanetPanel::RefreshGenerator(int index) {
    const ItemType type = kTypes[static_cast<size_t>(index)];
    engine::GameObject& root = GetGameObject();
    const std::string item = "Popup/Items/Item" + std::to_string(index + 1);
    const auto unlock = Planet().IsUnlockProp(type);
    if (engine::GameObject* n = engine::ui::FindNode(root, item + "/Count"))
        if (auto* t = n->GetComponent<engine::Text>()) t->SetText(std::to_string(unlock.count));
    if (engine::GameObject* n = engine::ui::FindNode(root, item + "/Lock")) n->SetActive(unlock.isLock);
    const std::string gen = "Popup/Gens/Gen" + std::to_string(index + 1);
    const auto info = Planet().GetGenInfoByItemType(type);
    const ItemState state = GeneratorState(type);
    if (engine::GameObject* n = engine::ui::FindNode(root, gen + "/Level")) {
        if (auto* t = n->GetComponent<engine::Text>()) {
            const char* name = LevelName(info.genlevel);
            t->SetText(info.locked ? "Lv" + std::to_string(info.unlockLevel)
                                   : name ? std::string(name) : engine::Localization::Get("Max"));
        }
    }
    if (engine::GameObject* n = engine::ui::FindNode(root, gen + "/Icon")) {
        n->SetActive(!info.locked && info.genlevel > 0);
        if (auto* img = n->GetComponent<engine::ui::Image>()) img->SetColor(engine::Color(1.f, 1.f, 1.f, state == ItemState::Wait ? 0.45f : 1.f));
    }
    if (engine::GameObject* n = engine::ui::FindNode(root, gen + "/Broken")) n->SetActive(!info.locked && info.genlevel == 0);
    if (engine::GameObject* n = engine::ui::FindNode(root, gen + "/Ready")) n->SetActive(state == ItemState::Claim);
    if (engine::GameObject* n = engine::ui::FindNode(root, gen))
        if (auto* b = n->GetComponent<engine::Button>()) b->SetInteractable(!info.locked);
}

GuardBubblePlanetPanel::ItemState GuardBubblePlanetPanel::GeneratorState(ItemType type) {
    const auto info = Planet().GetGenInfoByItemType(type);
    if (info.locked || info.genlevel <= 0) return ItemState::Locked;
    return Planet().GetRemainingTime(type) <= 0 ? ItemState::Claim : ItemState::Wait;
}

void GuardBubblePlanetPanel::Update() {
    refreshTimer_ += engine::Time::DeltaTime();
    if (refreshTimer_ < 1.f) return;
    refreshTimer_ = 0.f;
    for (int i = 0; i < 4; ++i) RefreshGenerator(i);
    if (popType_ != ItemType::None && popup_.Live() && popup_->IsActiveSelf()) ShowPopupPanel(popType_, GeneratorState(popType_));
}

bool GuardBubblePlanetPanel::TryFire(int testDamage) {
    if (!canFire || !Planet().PlayerInfo) return false;
    if (Planet().GetStar() < GuardBubblePlanetConfig::EveryShotExpendsStars) {
        if (engine::GameObject* t = tipPanel.Get()) t->SetActive(true);
        return false;
    }
    canFire = false;
    PlaySound(Common::MusicName::Lightning);
    engine::Spawn(*this, Fire(testDamage));
    return true;
}

engine::Task<> GuardBubblePlanetPanel::Fire(int testDamage) {
    Common::GuardBubblePlanetInfo& info = *Planet().PlayerInfo;
    info.star -= GuardBubblePlanetConfig::EveryShotExpendsStars;
    if (engine::Text* t = starText.Get()) t->SetText(std::to_string(info.star));
    const int damage = testDamage > 0 ? testDamage : Planet().GetAttack();
    if (engine::GameObject* b = bullet.Get()) {
        b->SetActive(true);
        if (engine::Text* t = bulletText.Get()) t->SetText(std::to_string(damage));
        engine::Transform& t = b->GetTransform();
        t.SetLocalPosition({0.f, -250.f, 0.f});
        co_await engine::TweenLocalMove(t, {0.f, 300.f, 0.f}, 1.1f).SetEase(engine::Ease::InOutSine).SetTarget(*b);
    }
    const auto hp = Planet().ChangeHp(-damage);
    Refresh();
    PlaySound(Common::MusicName::MissileBomb);
    co_await engine::Delay(200);
    if (hp.currentHP == 0) {
        Planet().AlienLevelUp();
        if (engine::GameObject* u = ufo.Get()) {
            u->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
            engine::TweenScale(u->GetTransform(), 1.f, 0.8f).SetEase(engine::Ease::OutCirc).SetTarget(*u);
        }
    }
    co_await engine::Delay(700);
    // The drop is rolled against the hit points after the hit (a new UFO's full ones).
    const auto drop = Planet().CalcDropItem();
    const int mult = drop.isCrit ? 3 : 1;
    Common::AddTo(info.wrench, static_cast<long long>(drop.wrench) * mult);
    if (drop.coin != 0) {
        Common::AddTo(Common::Global::Config::save.coin, static_cast<long long>(drop.coin) * mult);
    } else if (int* counter = ItemCounter(drop.itemType)) {
        Common::AddTo(*counter, mult);
    }
    Common::Global::Config::save.WriteData();
    if (drop.coin != 0) Common::AnnounceCoins();
    Refresh();
    if (engine::GameObject* b = bullet.Get()) b->SetActive(false);
    canFire = true;
}

void GuardBubblePlanetPanel::ShowPopupPanel(ItemType type, ItemState state) {
    engine::GameObject* pop = popup_.Get();
    if (!pop) return;
    pop->SetActive(true);
    popType_ = type;
    const int level = Planet().GetItemGenLevel(type);
    const auto wc = Planet().GetWrenchAndCoin();
    const size_t index = static_cast<size_t>(std::clamp(static_cast<int>(type), 1, 4) - 1);
    if (engine::GameObject* icon = engine::ui::FindNode(*pop, "Frame/Icon"))
        if (auto* img = icon->GetComponent<engine::ui::Image>()) img->SetSprite(kIcons[index]);
    std::string title, action;
    bool actionOn = false;
    switch (state) {
    case ItemState::Locked:
        title = engine::Localization::Get("Repair");
        action = "100";
        actionOn = wc.wrench >= 100;
        break;
    case ItemState::Claim:
        title = engine::Localization::Get("ATK") + " +" + std::to_string(level * GuardBubblePlanetConfig::GeneratorAttackAdd);
        action = "x" + std::to_string(level);
        actionOn = true;
        break;
    case ItemState::Wait:
    case ItemState::Upgrade:
        title = engine::Localization::Get("to generate", {"[" + Clock(Planet().GetRemainingTime(type)) + "]", "x" + std::to_string(level)});
        action = "x" + std::to_string(level);
        break;
    }
    if (engine::Text* t = popTitle.Get()) t->SetText(title);
    if (engine::Text* t = popText.Get()) t->SetText(action);
    if (engine::Button* b = popActionBtn.Get()) b->SetInteractable(actionOn);
    const bool upgradable = level >= 1 && level <= 4;
    if (engine::Button* b = popUpgradeBtn.Get()) {
        b->GetGameObject().SetActive(upgradable);
        const auto cost = GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.find(level);
        const int price = cost != GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.end() ? cost->second : 0;
        b->SetInteractable(upgradable && wc.wrench >= price);
        if (engine::Text* t = popUpgradeText.Get()) t->SetText(std::to_string(price));
    }
}

void GuardBubblePlanetPanel::PopupAction() {
    if (!Planet().PlayerInfo) return;
    const ItemType type = popType_;
    int* level = Planet().GeneratorLevel(type);
    int64_t* ready = Planet().ReadyTime(type);
    if (!level || !ready) return;
    const int64_t next = engine::WallClock::Now().AddHours(GuardBubblePlanetConfig::GeneratorSpawnItemHour).Ticks();
    switch (GeneratorState(type)) {
    case ItemState::Claim: {
        PlaySound(Common::MusicName::GetProp);
        const auto count = GuardBubblePlanetConfig::GeneratorSpawnItemCountConfig.find(*level);
        if (int* counter = ItemCounter(type); counter && count != GuardBubblePlanetConfig::GeneratorSpawnItemCountConfig.end())
            Common::AddTo(*counter, count->second);
        *ready = next;
        break;
    }
    case ItemState::Locked:
        if (Planet().PlayerInfo->wrench < 100 || Planet().GetGenInfoByItemType(type).locked) return;
        PlaySound(Common::MusicName::UseProp);
        Planet().PlayerInfo->wrench -= 100;
        *level = 1;
        *ready = next;
        break;
    default: return;
    }
    ClosePopup();
}

void GuardBubblePlanetPanel::PopupUpgrade() {
    if (!Planet().PlayerInfo) return;
    int* level = Planet().GeneratorLevel(popType_);
    if (!level || *level < 1 || *level > 4) return;
    const int price = GuardBubblePlanetConfig::GeneratorLevelUpgradeConfig.at(*level);
    if (Planet().PlayerInfo->wrench < price) return;
    PlaySound(Common::MusicName::GameStar1);
    Planet().PlayerInfo->wrench -= price;
    ++*level;
    ClosePopup();
}

void GuardBubblePlanetPanel::ClosePopup() {
    popType_ = ItemType::None;
    Refresh();
    Common::Global::Config::save.WriteData();
    if (engine::GameObject* p = popup_.Get()) p->SetActive(false);
}

}  // namespace UI::Panel

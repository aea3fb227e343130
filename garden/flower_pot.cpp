/*
 * Runs one garden pot as a small state machine, locked, empty, growing or in bloom, and draws the
 * flower in it. Init works out the state from the player's level and the planting records, and
 * StateChange then resets the pot's look and wires its single button for that state. Planting,
 * feeding and harvesting each change and write the save first and enter the new state afterwards,
 * so a reload finds the same pot. The screen reference leads to the bag, the tip and the newbie
 * guide; the Flower class handles only the picture and its animations.
 */
#include "garden/flower_pot.h"

#include "core/ad_service.h"
#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "garden/bag_panel.h"
#include "garden/garden_art.h"
#include "garden/garden_newbie_guide.h"
#include "garden/garden_rules.h"
#include "garden/garden_services.h"
#include "garden/nurturing_main_panel.h"
#include "platform/analytics.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"

namespace UI::NurturingSystem {

namespace {

using Config::FlowerPotState;
const engine::Color kGray{0.5f, 0.5f, 0.5f, 1.f};

Common::Save& SaveData() { return Common::Global::Config::save; }
const Config::NurturingConfigTable& Table() { return Common::Global::Config::nurturingConfigTable; }

std::string Tr(std::string_view key) { return engine::Localization::Get(key); }

}  // namespace

// Shows either a seed that grows in or a flower that opens. The same picture serves both, so what
// an earlier call left running must be stopped before anything is set.
void Flower::Init(int flowerId, bool isBloom) {
    engine::ui::Image* image = flower.Get();
    if (!image) return;
    engine::Transform& t = image->GetTransform();
    engine::KillTweens(t);
    DropSeedCopy();
    if (!isBloom) {
        image->SetSprite(SeedSprite());
        image->SetColor(engine::Color::White());
        // Starts at nothing and reaches full size in 0.6 seconds.
        t.SetLocalScale({0.f, 0.f, 1.f});
        engine::TweenScale(t, 1.f, 0.6f).SetLink(*this);
    } else {
        image->SetSprite(FlowerSprite(flowerId));
        t.SetLocalScale({1.f, 1.f, 1.f});
        // The seed swells and fades away on top while the flower fades in under it.
        engine::GameObject& copy = engine::GameObject::Create("SeedCopy", image->GetGameObject().GetTransform().Parent()
                                                                            ? &image->GetGameObject().GetTransform().Parent()->GetGameObject()
                                                                            : nullptr);
        // The copy takes over the picture's anchors, position and size so that it covers it
        // exactly.
        if (auto* src = image->GetComponent<engine::RectTransform>()) {
            auto& rt = copy.AddComponent<engine::RectTransform>();
            rt.SetAnchors(src->AnchorMin(), src->AnchorMax());
            rt.SetAnchoredPosition(src->AnchoredPosition());
            rt.SetSizeDelta(src->SizeDelta());
        }
        auto& seed = copy.AddComponent<engine::ui::Image>();
        seed.SetSprite(SeedSprite());
        // The copy is only decoration and must not catch presses meant for what lies under it.
        seed.SetRaycastTarget(false);
        // Remembered so that DropSeedCopy can remove the copy when the animation is cut short.
        seedCopy_ = &copy;
        engine::Ref<engine::GameObject> copyRef(&copy);
        // The flower starts transparent for its fade-in; DropSeedCopy makes it opaque again if the
        // fade is stopped halfway.
        image->SetColor(engine::Color::White().WithAlpha(0.f));
        // Two seconds in all: the seed swells to 1.2 during the first, then in the second it fades
        // out while the joined tween fades the flower in, and the callback destroys the copy.
        bloom_ = engine::Sequence::Create();
        bloom_
            .Append(engine::TweenScale(copy.GetTransform(), 1.2f, 1.f))
            .Append(engine::TweenFade(seed, 0.f, 1.f).SetEase(engine::Ease::OutCirc))
            .Join(engine::TweenFade(*image, 1.f, 1.f).SetEase(engine::Ease::InCirc))
            .AppendCallback([copyRef] {
                if (auto* c = copyRef.Get()) engine::Destroy(*c);
            })
            .SetLink(*this);
    }
    // Clear leaves the picture inactive, so it has to be switched on again here.
    image->GetGameObject().SetActive(true);
}

void Flower::Clear() {
    DropSeedCopy();
    if (auto* image = flower.Get()) {
        engine::KillTweens(image->GetTransform());
        image->GetGameObject().SetActive(false);
    }
}

void Flower::DropSeedCopy() {
    // The sequence stops before the copy it animates is destroyed.
    bloom_.Kill();
    if (auto* copy = seedCopy_.Get()) engine::Destroy(*copy);
    seedCopy_.Reset();
    // A stopped bloom can leave the picture partly transparent, so its colour goes back to opaque
    // white.
    if (auto* image = flower.Get()) image->SetColor(engine::Color::White());
}

void FlowerPot::BindLook() {
    using engine::ui::Bind;
    Bind(icon, *this, "Icon");
    Bind(text, *this, "Text");
    Bind(stateBtn, *this, "StateBtn");
    Bind(stateBtnText, *this, "StateBtn/Text");
    Bind(stateBtnAdsIcon, *this, "StateBtn/AdsIcon");
    Bind(stateBtnFertilizerIconIcon, *this, "StateBtn/FertilizerIcon");
    Bind(feed, *this, "Feed");
    Bind(locked, *this, "Locked");
    Bind(feedAnim, *this, "FeedAnim");
    engine::Ref<engine::ui::Image> picture;
    if (Bind(picture, *this, "Flower")) {
        // The Flower component is added only when the picture does not carry one already, so
        // binding does not double it.
        auto* f = picture->GetComponent<Flower>();
        if (!f) f = &picture->GetGameObject().AddComponent<Flower>();
        f->flower = picture;
        flower = f;
    }
}

// Derives the pot's state from the save. A pot not yet unlocked is settled first and its planting
// records are not looked at; otherwise the pot is empty unless a usable record says more.
void FlowerPot::Init() {
    graphics_.clear();
    originalColors_.clear();
    for (engine::Graphic* g : GetGameObject().GetComponentsInChildren<engine::Graphic>(true)) {
        // The two lists grow together: the colour at index i belongs to the graphic at index i,
        // and Recover relies on that.
        graphics_.emplace_back(g);
        originalColors_.push_back(g->GetColor());
    }
    Common::Save& save = SaveData();
    if (!Table().IsUnlockFlowerPot(flowerPotId, save.curLevelId)) {
        // Must be set before StateChange, because Lock prints this level and compares it.
        if (const auto* row = Table().GetFlowerPotData(flowerPotId)) unlockLevel = row->unlockLevel;
        StateChange(FlowerPotState::Lock, 0);
        return;
    }
    FlowerPotState state = FlowerPotState::Empty;
    int id = 0;
    for (Common::PlantingData& record : save.plantingList) {
        // Records of other pots and records without a flower do not count.
        if (record.id != flowerPotId || record.flowerId <= 0) continue;
        const Config::FlowerData* row = Table().GetFlowerDataById(record.flowerId);
        if (!row) {
            engine::Log::Error("[Garden] pot " + std::to_string(flowerPotId) + " holds flower " +
                               std::to_string(record.flowerId) + " that has no row; the record is skipped");
            continue;
        }
        maturityTime = row->maturityTime;
        const engine::DateTime planted = ReadPlantingTime(record);
        // Two ways to bloom: the record says so, as after feeding, or enough time has passed since
        // planting, as when a flower ripens while the player is away.
        const bool bloom = record.flowerState == static_cast<int>(FlowerPotState::Bloom) || IsBloom(planted, maturityTime);
        state = bloom ? FlowerPotState::Bloom : FlowerPotState::Seed;
        id = record.flowerId;
    }
    StateChange(state, id);
}

// The single way into a state. It first undoes what the previous state showed, then the state's
// own method switches on what it needs. A value outside Lock to Bloom is logged and changes
// nothing.
void FlowerPot::StateChange(FlowerPotState state, int id) {
    const int value = static_cast<int>(state);
    if (value < static_cast<int>(FlowerPotState::Lock) || value > static_cast<int>(FlowerPotState::Bloom)) {
        engine::Log::Error("[Garden] pot " + std::to_string(flowerPotId) + ": state " + std::to_string(value) +
                           " is out of range; the pot stays as it was");
        return;
    }
    if (auto* i = icon.Get()) {
        i->SetColor(engine::Color::White());
        i->SetSprite(PotSprite(state));
    }
    // Without this the previous state's action would stay on the button beside the new one, and a
    // press could run both.
    if (auto* b = stateBtn.Get()) b->onClick.RemoveAllListeners();
    // Set before the dispatch below, so the pot already holds its new state and flower while that
    // state is drawn.
    potState = state;
    flowerId = id;
    if (auto* f = flower.Get()) f->Clear();
    engine::SetText(text, "");
    engine::SetActive(stateBtnAdsIcon, false);
    engine::SetActive(stateBtnFertilizerIconIcon, false);
    engine::SetActive(locked, false);
    switch (state) {
        case FlowerPotState::Lock: Lock(); break;
        case FlowerPotState::Empty: Empty(); break;
        case FlowerPotState::Seed: Growing(id); break;
        case FlowerPotState::Bloom: Bloom(id); break;
    }
}

// Draws a locked pot in one of two ways: the pot that unlocks next offers the way into the levels,
// while later pots only give a hint.
void FlowerPot::Lock() {
    if (auto* i = icon.Get()) i->SetColor(kGray);
    engine::SetActive(locked, true);
    engine::SetText(stateBtnText, Tr("Lock"));
    engine::SetText(text, engine::Localization::Get("Unlock after lv{0}", {std::to_string(unlockLevel)}));
    // If the next unlock is at level 10, a pot for level 10 gets the level entry and a pot for
    // level 20 gets the tip.
    const int next = NextUnlockLevel(Table(), SaveData().curLevelId);
    if (unlockLevel > next) {
        // A later pot: only a hint.
        engine::SetText(stateBtnText, Tr("UnLock"));
        SetGray();
        Common::WireButton(stateBtn, *this, [this] { ShowScreenTip(); });
        return;
    }
    Common::WireButton(stateBtn, *this, [this] {
        // The garden screen closes before the level entry opens.
        if (auto* s = screen.Get()) s->Hide();
        Common::Services::Get<IGardenLevelEntry>().OpenLevelEntry();
    });
}

void FlowerPot::Empty() {
    engine::SetText(stateBtnText, Tr("PotPlant"));
    Common::WireButton(stateBtn, *this, [this] { OpenBag(); });
}

// Shows the seed and offers one way to speed it up: a fertiliser when the bag has one, otherwise a
// rewarded ad. Both end in MatureDirectly.
void FlowerPot::Growing(int id) {
    if (auto* f = flower.Get()) f->Init(id, false);
    if (HasFertilizer(SaveData())) {
        engine::SetText(stateBtnText, "* 1");
        engine::SetActive(stateBtnFertilizerIconIcon, true);
        Common::WireButton(stateBtn, *this, [this, id] {
            UseFertilizer();
            platform::Analytics::LogEvent("Feed_" + std::to_string(id));
        });
        return;
    }
    engine::SetText(stateBtnText, Tr("Feed"));
    engine::SetActive(stateBtnAdsIcon, true);
    Common::WireButton(stateBtn, *this, [this, id] {
        Common::IAdService& ads = Common::Services::Get<Common::IAdService>();
        // With no ad ready the press does nothing and the plant keeps growing.
        if (!ads.RewardedAdsIsReady()) return;
        // The reward arrives after the ad, when this pot may no longer exist, so the callback goes
        // through a reference.
        engine::Ref<FlowerPot> self(this);
        ads.ShowRewardAds(Common::AdRewardType::GetPowerBubble, [self, id] {
            FlowerPot* pot = self.Get();
            if (!pot) return;
            platform::Analytics::LogEvent("Speed_Up_" + std::to_string(id));
            platform::Analytics::LogEvent("Feed_" + std::to_string(id));
            pot->MatureDirectly();
        });
    });
}

// Shows the flower with its name and rarity. Without a table row the label is empty, but the
// harvest button still works.
void FlowerPot::Bloom(int id) {
    if (auto* f = flower.Get()) f->Init(id, true);
    engine::SetText(stateBtnText, Tr("Harvest"));
    const Config::FlowerData* row = Table().GetFlowerDataById(id);
    std::string label = row ? Tr(row->name) : std::string();
    if (row) {
        // Rate 2, for example, appends the word for Rare in light blue; a rate outside 1 to 3 adds
        // nothing to the name.
        switch (row->rate) {
            case 1: label += " <color=#77E941>(" + Tr("Ordinary") + ")</color>"; break;
            case 2: label += " <color=#56DBFF>(" + Tr("Rare") + ")</color>"; break;
            case 3: label += " <color=#8000C2>(" + Tr("Legend") + ")</color>"; break;
            default: break;
        }
    }
    engine::SetText(text, label);
    Common::WireButton(stateBtn, *this, [this, id] { OnHarvest(id); });
}

// Books the harvest in the save and writes it before the popup is shown, so the reward does not
// depend on the popup being closed.
void FlowerPot::OnHarvest(int id) {
    Common::Save& save = SaveData();
    if (Harvest(save, flowerPotId, id)) Common::Global::Misc::firstHarvestFlowerId = id;
    save.WriteData();
    platform::Analytics::LogEvent("Collect_" + std::to_string(id));
    Config::RewardData data;
    // The reward uses the flower's id shifted by 1000: flower 7 goes in as 1007, with a count of
    // one.
    data.SetSlot(1, 1000 + id, 1);
    Config::RewardParam param(Common::RewardType::Garden, data, false, "", true, true, {});
    NurturingMainPanel::ShowRewardPopup(param);
    StateChange(FlowerPotState::Empty, 0);
}

// Expects the seed to have left the bag already, as BagItem does before calling. It replaces all
// records of this pot with a single new one and then shows the seed.
void FlowerPot::Planting(int id) {
    Common::Save& save = SaveData();
    // A record this pot could not be built from would shadow the new one.
    std::erase_if(save.plantingList, [this](const Common::PlantingData& p) { return p.id == flowerPotId; });
    Common::PlantingData record;
    record.id = flowerPotId;
    record.flowerId = id;
    record.flowerState = static_cast<int>(FlowerPotState::Seed);
    // The time is kept as text; Init reads it back to work out whether the flower has ripened.
    record.plantingTime = engine::WallClock::Now().ToString();
    save.plantingList.push_back(record);
    save.WriteData();
    if (const auto* row = Table().GetFlowerDataById(id)) maturityTime = row->maturityTime;
    StateChange(FlowerPotState::Seed, id);
    platform::Analytics::LogEvent("Plant_" + std::to_string(id));
}

void FlowerPot::OpenBag() {
    NurturingMainPanel* s = screen.Get();
    BagPanel* bag = s ? s->bagPanel.Get() : nullptr;
    if (!bag) return;
    // The true flag puts the bag in planting mode, where its seed cells can be pressed. This pot
    // goes along as the target.
    bag->Open(engine::Ref<FlowerPot>(this), true);
}

void FlowerPot::UseFertilizer() {
    Common::Save& save = SaveData();
    Common::BagItemData* item = FindBagItem(save, Common::BagItemData::kFertilizer);
    if (!item) return;
    // The table row must exist before the fertiliser is spent.
    if (!Table().GetFertilizerData(item->id)) return;
    // The item may point into the bag that this call changes, so its id is passed here and the
    // pointer is not used afterwards.
    TakeBagItem(save, item->id, Common::BagItemData::kFertilizer);
    save.WriteData();
    MatureDirectly();
}

// Brings the pot's plant into bloom at once, for a fertiliser or a watched ad. The save changes
// immediately, while the pot itself changes only after the feeding animation. Without a record for
// this pot nothing happens.
void FlowerPot::MatureDirectly() {
    Common::Save& save = SaveData();
    Common::PlantingData* record = nullptr;
    for (Common::PlantingData& p : save.plantingList) {
        if (p.id == flowerPotId) {
            record = &p;
            break;
        }
    }
    if (!record) return;
    // The button still carries the growing state's action, so it stays off during the animation to
    // keep the plant from being fed twice.
    if (auto* b = stateBtn.Get()) b->SetInteractable(false);
    record->flowerState = static_cast<int>(FlowerPotState::Bloom);
    // The result replaces the stored id, so the flower shown now is also the one found after a
    // reload and the one harvested.
    record->flowerId = ResolveRandomSeed(record->flowerId);
    const int id = record->flowerId;
    // Written before the animation, so leaving the garden halfway through still finds the pot in
    // bloom.
    save.WriteData();
    engine::SetActive(feedAnim, true);
    feedTween_.Kill();
    // The id is captured as a value, because the record pointer may not be valid any more when the
    // delay ends.
    feedTween_ = engine::Tween::DelayedCall(kFeedAnimSeconds, [this, id] {
        engine::SetActive(feedAnim, false);
        if (auto* b = stateBtn.Get()) b->SetInteractable(true);
        StateChange(FlowerPotState::Bloom, id);
        // The hint that a pot can be fed goes for good once this pot has been fed.
        engine::SetActive(feed, false);
        NurturingMainPanel* s = screen.Get();
        GardenNewbieGuide* guide = s ? s->newbieGuide.Get() : nullptr;
        // The guide moves on only if it has lifted this very pot. It comes after StateChange, so
        // the button it receives already carries the harvest action.
        if (guide && guide->IsLifted(GetGameObject())) guide->ClickBloomAfterFeed(stateBtn.Get());
    });
    // Ties the delayed call to this pot, which its callback uses directly.
    feedTween_.SetLink(*this);
}

// Greys all the graphics Init collected, not only the pot's icon; those destroyed since are passed
// over.
void FlowerPot::SetGray() {
    for (auto& g : graphics_)
        if (auto* graphic = g.Get()) graphic->SetColor(kGray);
}

// Puts back the colours Init recorded, graphic by graphic, skipping those that no longer exist.
void FlowerPot::Recover() {
    for (size_t i = 0; i < graphics_.size(); ++i)
        if (auto* graphic = graphics_[i].Get()) graphic->SetColor(originalColors_[i]);
}

void FlowerPot::ShowScreenTip() {
    if (auto* s = screen.Get()) s->ShowTip();
}

}  // namespace UI::NurturingSystem

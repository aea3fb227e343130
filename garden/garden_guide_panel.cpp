/*
 * Builds the flower collection grid and keeps it in step with the save. The panel's Init makes one
 * cell per table row and wires the filter toggles; it has to run before Show, because saved counts
 * find their cell by position. A cell click goes back through the cell's panel reference, which
 * moves the selection mark and opens the description. Showing takes two stages, a refresh now and
 * the pop-in at the end of the frame, and a serial number shared with Hide cancels a stale second
 * stage.
 */
#include "garden/garden_guide_panel.h"

#include "core/audio_manager.h"
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "garden/garden_art.h"
#include "garden/garden_rules.h"

namespace UI::NurturingSystem {

namespace {
// Name colours by rarity, index rate - 1.
const engine::Color kQualityColors[3] = {engine::Color::FromHex(0x3C9A2E), engine::Color::FromHex(0x1F86C8),
                                         engine::Color::FromHex(0x8000C2)};
}  // namespace

void GardenGuideItem::BindLook() {
    using engine::ui::Bind;
    Bind(qualityImage, GetGameObject(), "");
    Bind(icon, *this, "Icon");
    Bind(nameText, *this, "Name");
    Bind(numberText, *this, "Number");
    Bind(reddot, *this, "RedDot");
    Bind(locked, *this, "Locked");
    Bind(selected, *this, "Selected");
    Bind(button, GetGameObject(), "");
}

// The cell starts locked with a count of 0. The save's numbers come later through UnlockGuide, so
// a flower without a save entry keeps this state.
void GardenGuideItem::Init(const Config::FlowerData& row) {
    if (auto* i = icon.Get()) i->SetSprite(FlowerSprite(row.id));
    engine::SetText(nameText, engine::Localization::Get(row.name));
    flowerId = row.id;
    engine::SetText(numberText, "0");
    engine::SetActive(locked, true);
    engine::SetActive(selected, false);
    quality = row.rate;
    // Rates count from 1 and the arrays from 0, so rate 3 reads index 2. Any other rate is logged
    // and leaves the look's own colour and frame; such a cell shows only under the "All" toggle.
    if (row.rate >= 1 && row.rate <= 3) {
        if (auto* t = nameText.Get()) t->SetColor(kQualityColors[row.rate - 1]);
        if (auto* i = qualityImage.Get()) i->SetSprite(kQualitySprites[row.rate - 1]);
    } else {
        engine::Log::Error("flowerData.rate is error");
    }
    // Clearing first keeps a repeated Init from running the click twice.
    if (auto* b = button.Get()) b->onClick.RemoveAllListeners();
    const int id = row.id;
    // The id is copied because row refers to a table entry, while the lock is read at click time,
    // so a flower unlocked since Init shows its description.
    Common::WireButton(button, *this, [this, id] {
        GardenGuidePanel* p = panel.Get();
        if (!p) return;
        p->SeletItem(*this);
        if (auto* dot = reddot.Get(); dot && dot->IsActiveSelf()) HideRedDot();
        p->ShowFlowerLanguage(IsLocked(), id);
    });
}

// The lock picture itself holds the state, so no separate flag can drift from it. A cell without
// that object counts as unlocked.
bool GardenGuideItem::IsLocked() const {
    const engine::GameObject* o = locked.Get();
    return o && o->IsActiveSelf();
}

void GardenGuideItem::UnlockGuide(const Common::GardenGuideInfo& info) {
    engine::SetActive(locked, info.owendNumber <= 0);
    engine::SetText(numberText, std::to_string(info.owendNumber));
}

void GardenGuideItem::SetRedDot() {
    engine::GameObject* dot = reddot.Get();
    if (!dot) return;
    // An earlier pulse is stopped first, or two endless tweens would drive one scale. The dot then
    // swings between 0.9 and 1.2, half a second each way.
    dotTween_.Kill();
    dot->SetActive(true);
    dot->GetTransform().SetLocalScale({0.9f, 0.9f, 1.f});
    dotTween_ = engine::TweenScale(dot->GetTransform(), 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
}

void GardenGuideItem::HideRedDot() {
    dotTween_.Kill();
    engine::SetActive(reddot, false);
}

void GardenGuideItem::Selected(bool on) {
    engine::SetActive(selected, on);
}

void GardenGuidePanel::BindLook() {
    using engine::ui::Bind;
    Bind(container, *this, "Popup/Scroll/Viewport/Content");
    Bind(scrollRect, *this, "Popup/Scroll");
    Bind(flowerLanguage, *this, "Popup/Language");
    Bind(flowerTitleText, *this, "Popup/Language/Title");
    Bind(flowerLanguageText, *this, "Popup/Language/Text");
    Bind(flowerBottomText, *this, "Popup/Language/Bottom");
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
    // A toggle is pushed even if its node was not bound, so the position in this list stays equal
    // to the rate it filters.
    toggles.clear();
    for (int k = 0; k < kToggles; ++k) {
        engine::Ref<engine::Toggle> toggle;
        Bind(toggle, *this, "Popup/Filter/Toggle" + std::to_string(k));
        toggles.push_back(toggle);
    }
}

void GardenGuidePanel::Init() {
    const Config::NurturingConfigTable& table = Common::Global::Config::nurturingConfigTable;
    for (auto& cell : gardenGuideItems)
        if (GardenGuideItem* c = cell.Get()) engine::Destroy(c->GetGameObject());
    gardenGuideItems.clear();
    // ItemOf takes id - 1 as the position, so the table has to list its flowers as 1, 2, 3 and so
    // on.
    for (const Config::FlowerData& row : table.flowerDataList) {
        GardenGuideItem* cell = container.Get() ? Common::CreateView<GardenGuideItem>(container.Get()) : nullptr;
        if (!cell) continue;
        cell->panel = this;
        cell->Init(row);
        gardenGuideItems.emplace_back(cell);
    }
    const RarityCounts counts = CountByRarity(table);
    // Label, count and filter share the index k: toggle 2 shows the "Rare" label with counts[2]
    // and filters to rate 2.
    for (int k = 0; k < static_cast<int>(toggles.size()); ++k) {
        engine::Toggle* toggle = toggles[static_cast<size_t>(k)].Get();
        if (!toggle) continue;
        if (auto* label = toggle->GetGameObject().GetComponentInChildren<engine::Text>(true)) {
            static constexpr const char* kLabels[kToggles] = {"All", "Ordinary", "Rare", "Legend"};
            label->SetText(engine::Localization::Get(kLabels[k]) + "(" + std::to_string(counts.counts[k]) + ")");
        }
        toggle->onValueChanged.RemoveAllListeners();
        toggle->onValueChanged.AddListener(*this, [this, k](bool on) {
            if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::Button);
            if (on) Filter(k);
        });
    }
}

// Cells are only hidden, not removed, so positions in the list still match flower ids under a
// filter.
void GardenGuidePanel::Filter(int rate) {
    for (auto& cell : gardenGuideItems) {
        GardenGuideItem* c = cell.Get();
        if (c) c->GetGameObject().SetActive(rate == 0 || c->quality == rate);
    }
}

GardenGuideItem* GardenGuidePanel::ItemOf(int flowerId) const {
    if (flowerId < 1 || flowerId > static_cast<int>(gardenGuideItems.size())) {
        engine::Log::Error("[Garden] no collection cell for flower " + std::to_string(flowerId) + "; skipped");
        return nullptr;
    }
    return gardenGuideItems[static_cast<size_t>(flowerId - 1)].Get();
}

void GardenGuidePanel::Show() {
    for (const Common::GardenGuideInfo& info : Common::Global::Config::save.gardenGuideList) {
        if (GardenGuideItem* cell = ItemOf(info.id)) cell->UnlockGuide(info);
    }
    // ShowAfterLayout gives up on an inactive object, so activation comes before the wait starts.
    GetGameObject().SetActive(true);
    // The cells' counts change their sizes; the grid settles before the panel pops in.
    StartRoutine(ShowAfterLayout(++showSerial_));
}

// Each call holds the serial of its own show. If Show sets it to 1 and Hide raises it to 2 in the
// same frame, the waiting routine still holds 1 and stops.
engine::Task<> GardenGuidePanel::ShowAfterLayout(int serial) {
    co_await engine::EndOfFrame();
    // A hide or a newer show in between wins.
    if (serial != showSerial_ || !GetGameObject().IsActiveInHierarchy()) co_return;
    if (engine::ScrollRect* scroll = scrollRect.Get())
        if (engine::Canvas* canvas = scroll->GetComponentInParent<engine::Canvas>()) canvas->UpdateLayout();
    // The base version is named outright, since this class's own Show would start another wait.
    Common::Panel::Show();
}

void GardenGuidePanel::Hide() {
    ++showSerial_;
    Common::Panel::Hide();
}

void GardenGuidePanel::SetRedDot(int firstHarvestFlowerId) {
    for (auto& cell : gardenGuideItems) {
        GardenGuideItem* c = cell.Get();
        if (c && c->flowerId == firstHarvestFlowerId) {
            c->SetRedDot();
            return;
        }
    }
}

// The old cell is switched off before the new one goes on, so choosing the same cell twice leaves
// it selected.
void GardenGuidePanel::SeletItem(GardenGuideItem& item) {
    if (GardenGuideItem* pre = preGardenGuideItem.Get()) pre->Selected(false);
    item.Selected(true);
    preGardenGuideItem = &item;
}

// The locked texts are the default, and an unlocked id with no table row keeps them too.
void GardenGuidePanel::ShowFlowerLanguage(bool isLock, int flowerid) {
    std::string title = engine::Localization::Get("Locked!");
    std::string text = engine::Localization::Get("This flower has not been discovered yet");
    if (!isLock) {
        if (const Config::FlowerData* row = Common::Global::Config::nurturingConfigTable.GetFlowerDataById(flowerid)) {
            title = engine::Localization::Get(row->name);
            text = engine::Localization::Get(row->description);
        }
    }
    engine::SetText(flowerTitleText, title);
    engine::SetText(flowerLanguageText, text);
    engine::SetText(flowerBottomText, "");
    engine::SetActive(flowerLanguage, true);
}

}  // namespace UI::NurturingSystem

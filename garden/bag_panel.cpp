/*
 * Builds one cell for each entry of the save's bag, sorts the cells into a seed tab and an item
 * tab, and turns a confirmed seed into a planting. Open runs Init and then Show; the pot and the
 * planting flag pass through Init into each cell. Only a seed cell in planting mode gets a click
 * handler, which asks for confirmation, takes the seed from the save, closes the bag and calls the
 * pot's Planting. Cells are copies of the save's entries, so they show the stock as it was at the
 * last Init.
 */
#include "garden/bag_panel.h"

#include <algorithm>

#include "core/global.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"
#include "garden/flower_pot.h"
#include "garden/garden_art.h"
#include "garden/garden_rules.h"
#include "garden/nurturing_main_panel.h"
#include "ui/tip_manager.h"

namespace UI::NurturingSystem {

namespace {
const Config::NurturingConfigTable& Table() { return Common::Global::Config::nurturingConfigTable; }
// The confirm dialog shows its picture by name.
std::shared_ptr<const engine::Sprite> SpriteOf(std::string name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    return sprite;
}
}  // namespace

void BagItem::BindLook() {
    using engine::ui::Bind;
    Bind(bagBtn, GetGameObject(), "");
    Bind(icon, *this, "Icon");
    Bind(nameText, *this, "Name");
    Bind(numberText, *this, "Number");
}

// Fills the cell from a copy of the entry. A seed or fertiliser without a table row still gets its
// cell and number, but its name stays blank.
void BagItem::Init(engine::Ref<FlowerPot> flowerPot, const Common::BagItemData& entry, bool isPlanting) {
    data = entry;
    const bool seed = entry.itemType == Common::BagItemData::kSeed;
    std::string name;
    if (seed) {
        const Config::FlowerData* row = Table().GetFlowerDataById(entry.id);
        if (row) name = engine::Localization::Get(row->name);
        if (auto* i = icon.Get()) i->SetSprite(FlowerSprite(entry.id));
    } else if (const Config::FertilizerData* row = Table().GetFertilizerData(entry.id)) {
        name = engine::Localization::Get(row->name);
    }
    engine::SetText(nameText, name);
    engine::SetText(numberText, std::to_string(entry.number));
    // Cleared before the early return below, so a cell that may not plant has no click handler
    // left on it.
    if (auto* b = bagBtn.Get()) b->onClick.RemoveAllListeners();
    if (!isPlanting || !seed) return;
    // The captures are copies, the entry included, so the handler does not depend on the save's
    // list, which may have changed by the time of the press.
    Common::WireButton(bagBtn, *this, [this, flowerPot, entry, name] {
        NurturingMainPanel* screen = nullptr;
        // The dialog hangs under the garden screen when the pot still has one; otherwise its
        // parent reference is empty.
        if (FlowerPot* pot = flowerPot.Get()) screen = pot->screen.Get();
        engine::Ref<engine::GameObject> parent(screen ? &screen->GetGameObject() : nullptr);
        // The dialog may be answered after this cell is gone, so its callback holds a reference
        // and tests it instead of using this.
        engine::Ref<BagItem> self(this);
        Common::TipManager::Instance().ShowSecondaryConfirm(
            engine::Localization::Get("Use Seed [{0}]", {name}), parent,
            SpriteOf(FlowerSprite(entry.id)), [self, flowerPot, entry] {
                if (BagItem* item = self.Get()) item->ShowSecondaryConfirmation(flowerPot, entry);
            });
    });
}

void BagItem::ShowSecondaryConfirmation(engine::Ref<FlowerPot> flowerPot, const Common::BagItemData& entry) {
    Common::Save& save = Common::Global::Config::save;
    // Exactly this stack: a seed and a fertiliser can share an id.
    if (!TakeBagItem(save, entry.id, Common::BagItemData::kSeed)) {
        engine::Log::Error("[Garden] the bag holds no seed " + std::to_string(entry.id) + " any more");
        return;
    }
    // Judged after the take, on the save itself: the cell disappears only when no seed entry with
    // this id is left. A fertiliser with the same id does not keep it visible.
    const bool emptied = std::none_of(save.bagItems.begin(), save.bagItems.end(), [&](const Common::BagItemData& b) {
        return b.id == entry.id && b.itemType == Common::BagItemData::kSeed;
    });
    if (emptied) GetGameObject().SetActive(false);
    // The shorter bag is stored before the pot is touched; Planting then writes the save again
    // with its own record.
    save.WriteData();
    FlowerPot* pot = flowerPot.Get();
    if (pot) {
        if (NurturingMainPanel* screen = pot->screen.Get()) screen->CloseBag();
        pot->Planting(entry.id);
    }
}

void BagPanel::BindLook() {
    using engine::ui::Bind;
    Bind(seedContainer, *this, "Popup/Seeds");
    Bind(itemContainer, *this, "Popup/Items");
    Common::BindButton(itemBtn, *this, "Popup/ItemTab", [this] {
        engine::SetActive(itemContainer, true);
        engine::SetActive(seedContainer, false);
        // SelectedBtn takes references, so both buttons must exist before it is called; without
        // one of them the containers still switch.
        if (itemBtn.Get() && seedBtn.Get()) SelectedBtn(*itemBtn, *seedBtn);
    });
    Common::BindButton(seedBtn, *this, "Popup/SeedTab", [this] {
        engine::SetActive(seedContainer, true);
        engine::SetActive(itemContainer, false);
        if (itemBtn.Get() && seedBtn.Get()) SelectedBtn(*seedBtn, *itemBtn);
    });
    Common::BindButton(closeBtn, *this, "Popup/Close", [this] { Hide(); });
}

void BagPanel::Open(engine::Ref<FlowerPot> flowerPot, bool isPlanting) {
    // Init comes first so that the panel appears with its cells already built.
    Init(flowerPot, isPlanting);
    Show();
}

// Destroys the old cells and builds new ones from the save, keeping the bag's order within each
// tab. It always starts on the seed tab, whichever tab was open before.
void BagPanel::Init(engine::Ref<FlowerPot> flowerPot, bool isPlanting) {
    for (auto* list : {&seedBagItems, &itemBagItems}) {
        for (auto& cell : *list)
            if (BagItem* c = cell.Get()) engine::Destroy(c->GetGameObject());
        // The list is emptied along with the cells, so no reference to a destroyed cell stays
        // behind.
        list->clear();
    }
    for (const Common::BagItemData& entry : Common::Global::Config::save.bagItems) {
        const bool seed = entry.itemType == Common::BagItemData::kSeed;
        engine::GameObject* parent = seed ? seedContainer.Get() : itemContainer.Get();
        // An entry whose tab has no container is left out, and the others are still built.
        if (!parent) continue;
        BagItem* cell = Common::CreateView<BagItem>(parent);
        if (!cell) continue;
        cell->Init(flowerPot, entry, isPlanting);
        (seed ? seedBagItems : itemBagItems).emplace_back(cell);
    }
    engine::SetActive(seedContainer, true);
    engine::SetActive(itemContainer, false);
    if (auto* b = itemBtn.Get()) {
        if (auto* img = b->GetComponent<engine::ui::Image>()) img->SetSprite(unselectSprite);
    }
    if (auto* b = seedBtn.Get()) {
        if (auto* img = b->GetComponent<engine::ui::Image>()) img->SetSprite(selectedSprite);
    }
}

void BagPanel::SelectedBtn(engine::Button& selected, engine::Button& unselected) {
    if (auto* img = selected.GetComponent<engine::ui::Image>()) img->SetSprite(selectedSprite);
    if (auto* img = unselected.GetComponent<engine::ui::Image>()) img->SetSprite(unselectSprite);
    // Both tabs are 240 wide; the selected one stands 12 units taller, 108 against 96.
    if (auto* rt = selected.GetComponent<engine::RectTransform>()) rt->SetSizeDelta({240.f, 108.f});
    if (auto* rt = unselected.GetComponent<engine::RectTransform>()) rt->SetSizeDelta({240.f, 96.f});
}

}  // namespace UI::NurturingSystem

/*
 * Builds the garden screen hidden from its look and puts off the one-time start-up work until the
 * screen is first shown. Create binds the parts and adds pots, panels and guide while building_
 * keeps OnEnable idle. The first activation after that registers the screen as the garden target
 * and runs Build, which initialises the pots, wires the buttons and seeds the collection. From
 * then on Show and Hide only toggle the root object, and the buttons forward to panels held by
 * reference, each checked for null since any of them may have failed to load.
 */
#include "garden/nurturing_main_panel.h"

#include "core/banner_strip.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/object/templates.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_tweens.h"
#include "garden/bag_panel.h"
#include "garden/flower_pot.h"
#include "garden/garden_guide_panel.h"
#include "garden/garden_newbie_guide.h"
#include "garden/garden_rules.h"
#include "garden/garden_shop_panel.h"
#include "ui/panel.h"
#include "ui/reward_panel.h"

namespace UI::NurturingSystem {

NurturingMainPanel* NurturingMainPanel::Create(engine::GameObject& parent) {
    engine::GameObject* root = engine::Templates::Instantiate(kLook, &parent);
    if (!root) return nullptr;
    // The panels bind their looks as they wake, so the tree is built while active; the
    // screen itself starts hidden and builds its pots when it is first shown.
    root->SetActive(false);
    // The component is added while the root is inactive, so building_ is already set when the
    // activation below reaches OnEnable.
    NurturingMainPanel& screen = root->AddComponent<NurturingMainPanel>();
    screen.building_ = true;
    root->SetActive(true);
    using engine::ui::Bind;
    Bind(screen.potContainer, *root, "Pots");
    Bind(screen.bottom, *root, "Bottom");
    Common::KeepClear(screen.bottom.Get());
    Bind(screen.tip, *root, "Tip");
    if (auto* t = screen.tip.Get()) t->SetAlpha(0.f);
    Bind(screen.shopPanelBtn, *root, "Bottom/Shop");
    Bind(screen.guideBtn, *root, "Bottom/Collection");
    Bind(screen.bagBtn, *root, "Bottom/Bag");
    Bind(screen.closeBtn, *root, "Close");
    if (engine::GameObject* pots = screen.potContainer.Get()) {
        // Ids run from 1 to 6. A pot that cannot be created is skipped, so its neighbours keep
        // their ids but the list gets shorter: use flowerPotId, not the list index plus one.
        for (int id = 1; id <= kPotCount; ++id) {
            FlowerPot* pot = Common::CreateView<FlowerPot>(pots);
            if (!pot) continue;
            pot->GetGameObject().SetName("Pot" + std::to_string(id));
            pot->flowerPotId = id;
            pot->screen = &screen;
            screen.flowerPots.emplace_back(pot);
        }
    }
    // The panels lie over the screen, in the order they can stack.
    if (auto* bag = Common::CreatePanel<BagPanel>(root)) {
        bag->GetGameObject().SetActive(false);
        bag->screen = &screen;
        screen.bagPanel = bag;
    }
    if (auto* shop = Common::CreatePanel<GardenShopPanel>(root)) {
        shop->GetGameObject().SetActive(false);
        screen.shopPanel = shop;
    }
    if (auto* guide = Common::CreatePanel<GardenGuidePanel>(root)) {
        guide->GetGameObject().SetActive(false);
        screen.gardenGuidePanel = guide;
    }
    engine::Ref<engine::GameObject> guideNode;
    if (Bind(guideNode, *root, "NewbieGuide")) {
        // The panels were added to the root after the look's own nodes, so the guide has to move
        // behind them in sibling order to be drawn on top.
        guideNode->GetTransform().SetAsLastSibling();
        GardenNewbieGuide& guide = guideNode->AddComponent<GardenNewbieGuide>();
        Bind(guide.finger, *guideNode, "Finger");
        guide.screen = &screen;
        guideNode->SetActive(false);
        screen.newbieGuide = &guide;
    }
    root->SetActive(false);
    // Cleared only once the root is hidden again, so the next activation is a real showing and
    // does the start-up work.
    screen.building_ = false;
    return &screen;
}

// Runs at every activation; provided_ and built_ make sure the registration and Build each happen
// once.
void NurturingMainPanel::OnEnable() {
    if (building_) return;
    if (!provided_) {
        Common::Services::ProvideObject<UI::IGardenTargets>(*this);
        provided_ = true;
    }
    if (!built_) Build();
}

void NurturingMainPanel::Build() {
    // Set before the work starts, so IsBuilt already answers true to code called from the pots'
    // Init.
    built_ = true;
    for (auto& pot : flowerPots)
        if (FlowerPot* p = pot.Get()) p->Init();
    if (GardenGuidePanel* guide = gardenGuidePanel.Get()) guide->Init();
    Common::WireButton(shopPanelBtn, *this, [this] {
        if (auto* s = shopPanel.Get()) s->Show();
    });
    Common::WireButton(guideBtn, *this, [this] {
        if (auto* g = gardenGuidePanel.Get()) g->Show();
    });
    Common::WireButton(bagBtn, *this, [this] {
        if (auto* b = bagPanel.Get()) b->Open({}, false);
    });
    Common::WireButton(closeBtn, *this, [this] { GetGameObject().SetActive(false); });
    SeedCollection(Common::Global::Config::save, Common::Global::Config::nurturingConfigTable);
}

void NurturingMainPanel::Show() { GetGameObject().SetActive(true); }
void NurturingMainPanel::Hide() { GetGameObject().SetActive(false); }

void NurturingMainPanel::CloseBag() {
    if (auto* b = bagPanel.Get()) b->Hide();
}

void NurturingMainPanel::ShowTip() {
    engine::CanvasGroup* group = tip.Get();
    if (!group) return;
    // A tween still running from an earlier call would go on lowering the alpha that the next line
    // sets to 1.
    tipTween_.Kill();
    group->SetAlpha(1.f);
    // The first fade goes from 1 to 1 and so serves as the 2 s hold; the second takes 0.5 s, 2.5 s
    // in all.
    tipTween_ = engine::Sequence::Create()
                    .Append(engine::TweenFade(*group, 1.f, 2.f))
                    .Append(engine::TweenFade(*group, 0.f, 0.5f));
    tipTween_.SetLink(*this);
}

void NurturingMainPanel::ShowRewardPopup(const Config::RewardParam& param) {
    UI::Panel::RewardPanel* popup = UI::Panel::RewardPanel::LoadPanel();
    if (!popup) return;
    popup->GetTransform().SetAsLastSibling();
    popup->Show(param);
}

engine::GameObject* NurturingMainPanel::GardenTarget(bool isSeeds) {
    // Seeds and harvested flowers go into the bag; anything else to the close button.
    engine::Button* b = isSeeds ? bagBtn.Get() : closeBtn.Get();
    return b ? &b->GetGameObject() : nullptr;
}

void NurturingMainPanel::ShowGardenGuide(int flowerId) {
    GardenGuidePanel* guide = gardenGuidePanel.Get();
    if (!guide) return;
    // The flower is marked before the collection opens, so the dot is set by the time the panel
    // shows.
    guide->SetRedDot(flowerId);
    guide->Show();
}

}  // namespace UI::NurturingSystem

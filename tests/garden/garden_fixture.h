/*
 * Gives the garden tests a base class that builds everything under the screen, while the screen
 * itself waits for OpenGarden. In between, a test fills the global save with Plant or by hand. Pot
 * reads through the screen pointer, so it may be used only after OpenGarden. StepSeconds runs the
 * engine's frames, while the wall clock stays at kNow until a test advances it.
 */
#pragma once
// A headless garden: the shipped tables and looks, a fresh save in a private data folder, a
// stopped wall clock, a scripted ad service, and the garden screen built under a canvas.

#include <gtest/gtest.h>

#include "core/global.h"
#include "core/services.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "garden/bag_panel.h"
#include "garden/flower_pot.h"
#include "garden/garden_guide_panel.h"
#include "garden/garden_newbie_guide.h"
#include "garden/garden_shop_panel.h"
#include "garden/nurturing_main_panel.h"
#include "platform/analytics.h"
#include "tests/core/core_test_support.h"
#include "tests/core/fake_services.h"
#include "ui/ami.h"
#include "ui/panel_manager.h"
#include "ui/reward_panel.h"
#include "ui/tip_manager.h"
#include "ui/tip_panel.h"
#include "tests/support/test_world.h"

namespace garden_test {

using namespace UI::NurturingSystem;
using Common::BagItemData;
using Common::Global;
using Config::FlowerPotState;

// A fixed instant makes planting ages exact: kNow minus 30 minutes is 30 minutes old however long
// the test takes.
inline const engine::DateTime kNow{2026, 5, 10, 12, 0, 0};

class GardenFixture : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(kNow);
        auto table = Config::NurturingConfigTable::Load();
        // A table that fails to load ends SetUp here, before it is dereferenced and before any
        // object is made.
        ASSERT_TRUE(table.has_value());
        Global::Config::nurturingConfigTable = *table;
        engine::ui::RegisterLooks();
        canvas = &engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject::Create("Ami", canvas).AddComponent<Common::Ami>();
        Common::PanelManager::Instance().Init(*canvas);
    }
    // The table is this fixture's own; the world resets the rest.
    void TearDown() override { Global::Config::nurturingConfigTable = {}; }

    // The garden screen, shown (its pots built from the save as it stands now).
    NurturingMainPanel& OpenGarden() {
        // Overwrites the pointer to an earlier screen without destroying that screen, so a test
        // that reopens the garden destroys the old one first.
        screen = NurturingMainPanel::Create(*canvas);
        EXPECT_NE(screen, nullptr);
        // The reward popup exists from the start but is hidden, so a popup seen later was brought
        // up by a harvest.
        if (auto* popup = Common::CreatePanel<UI::Panel::RewardPanel>(canvas)) popup->GetGameObject().SetActive(false);
        screen->Show();
        eng.Step();
        return *screen;
    }
    // Counts from 0 while pot ids in the save count from 1: Plant(2, ...) shows up in Pot(1). An
    // index past the end throws.
    FlowerPot& Pot(int index) { return *screen->flowerPots.at(static_cast<size_t>(index)).Get(); }
    static void Click(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        b->Click();
    }
    static void Click(const engine::Ref<engine::Button>& b) { Click(b.Get()); }
    // A pot without a caption object gives an empty string instead of a null access.
    static std::string Caption(FlowerPot& pot) { return pot.stateBtnText.Get() ? pot.stateBtnText->GetText() : ""; }
    // Returns the number of the first entry that matches both id and type, without adding up
    // further entries, and 0 if there is none.
    static int Count(int id, int itemType) {
        for (const BagItemData& b : Global::Config::save.bagItems)
            if (b.id == id && b.itemType == itemType) return b.number;
        return 0;
    }
    // Appends without looking for an earlier planting of the same pot. The default state 2 is a
    // growing seed, and the time is stored as text, the form the save uses.
    static void Plant(int potId, int flowerId, engine::DateTime at, int state = 2) {
        Common::PlantingData p;
        p.id = potId;
        p.flowerId = flowerId;
        p.flowerState = state;
        p.plantingTime = at.ToString();
        Global::Config::save.plantingList.push_back(p);
    }
    void StepSeconds(double seconds) { eng.StepMs(seconds * 1000.0); }
    UI::Panel::RewardPanel* Popup() { return UI::Panel::RewardPanel::Live(); }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    testing_support::FakeAdService ads;
    // Declared after ads, and so destroyed before it: the service registration ends while the fake
    // it refers to is still alive.
    Common::Services::Scope<Common::IAdService> adScope{ads};
    engine::GameObject* canvas = nullptr;
    NurturingMainPanel* screen = nullptr;
};

}  // namespace garden_test

// What the power bomb and the item bubbles do to the board when they land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/bubbles/bomb_bubble.h"
#include "battle/bubbles/laser_item_bubble.h"
#include "battle/bubbles/lightning_item_bubble.h"
#include "battle/bubbles/rocket_item_bubble.h"
#include "battle/bubbles/universal_color_item_bubble.h"
#include "tests/battle/shooting/shooting_fixture.h"

namespace shooting_test {
namespace {

using Battle::Bubble::BubbleColor;
using Battle::Bubble::BubbleState;

// Counts every hook the items call.
class Probe final : public BubbleT {
public:
    void OnMatched(BubbleT* t) override {
        ++matched;
        // Counting comes before the base call, which still runs, so the probe goes through the
        // ordinary bubble behaviour too.
        BubbleT::OnMatched(t);
    }
    void OnDestroyed(BubbleT* t) override {
        ++destroyed;
        BubbleT::OnDestroyed(t);
    }
    // The base is not called here, so a colour match leaves a tally and nothing else, and the
    // whole grid can be inspected afterwards.
    void OnColorMatched(BubbleT*) override { ++colorMatched; }
    int matched = 0, destroyed = 0, colorMatched = 0;
};

// Items are created beside the board and given a position, but they are not entered in the matrix.
// What a test counts is therefore the item's effect on the probes alone.
class ItemBubbles : public ShootingTest {
protected:
    // A full grid of probes; colour by (row + column) % 4 over blue, green, red, yellow.
    void Fill(int rows, std::vector<Battle::MapPos> holes = {}) {
        auto& m = Battle::BubbleMatrix::Instance();
        const BubbleColor colors[] = {BubbleColor::Blue, BubbleColor::Green, BubbleColor::Red, BubbleColor::Yellow};
        for (int r = 0; r < rows; ++r) {
            // Row widths depend on the row index, so the width has to be asked for each row.
            Battle::BubbleMatrix::BubbleRow row(Battle::BubbleMatrix::GetColumns(r));
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                // A skipped cell stays null in the row, which is how a test gets an empty landing
                // cell.
                if (std::find(holes.begin(), holes.end(), Battle::MapPos{r, c}) != holes.end()) continue;
                auto& go = engine::GameObject::Create("probe", &board->GetGameObject());
                auto& p = go.AddComponent<Probe>();
                p.Info.mapPos = {r, c};
                p.Info.bubbleColor = colors[(r + c) % 4];
                // Relies on these four colours having the same numbers in both enums.
                p.Info.bubbleType = static_cast<BubbleType>(p.Info.bubbleColor);
                row[c] = &p;
            }
            // Rows go in from 0 upwards, so that a probe's mapPos agrees with the place where the
            // matrix keeps it.
            m.AddRow(std::move(row));
        }
    }

    // The cast is unchecked: it holds just for cells that Fill made, and a hole comes back as
    // null.
    static Probe* P(int r, int c) { return static_cast<Probe*>(At(r, c)); }

    template <class Kind>
    Kind* Item(BubbleType type, Battle::MapPos pos) {
        engine::GameObject* go =
            engine::Templates::Instantiate("BubblePrefab/" + std::string(Battle::BubbleTypeName(type)));
        // A missing prefab, or one without the wanted component, gives null instead of a crash in
        // here.
        auto* k = go ? go->GetComponent<Kind>() : nullptr;
        if (k) k->Info.mapPos = pos;
        return k;
    }

    // Adds up one tally, chosen by member pointer, over the first rows of the grid; holes are
    // passed over.
    int Count(int rows, int Probe::*field) const {
        int n = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Battle::BubbleMatrix::GetColumns(r); ++c)
                if (Probe* p = P(r, c)) n += p->*field;
        return n;
    }
};

TEST_F(ItemBubbles, BombPopsTwoRingsOnceEach) {
    Fill(9, {{4, 5}});
    auto* bomb = Item<Battle::Bubble::BombBubbleBase>(BubbleType::Bomb, {4, 5});
    ASSERT_NE(bomb, nullptr);
    bomb->OnMatched(nullptr);
    bomb->OnMatched(nullptr);  // fires once
    // Six cells in the inner ring and twelve in the outer make 18. The second call must add
    // nothing, or the sum would grow.
    EXPECT_EQ(Count(9, &Probe::matched), 18);
    EXPECT_EQ(bomb->Info.TriggerTimes, 1);
    // The bomb's cell was a hole and stays one, since popping does not put the bomb into the
    // matrix.
    EXPECT_EQ(P(4, 5), nullptr);
}

TEST_F(ItemBubbles, RocketDestroysItsCellAndNeighbours) {
    Fill(9);
    auto* rocket = Item<Battle::Bubble::RocketItemBubbleBase>(BubbleType::RocketProp, {4, 5});
    ASSERT_NE(rocket, nullptr);
    rocket->OnMatched(nullptr);
    // Its own cell plus six neighbours; (4, 5) lies far enough inside the grid to have all six.
    EXPECT_EQ(Count(9, &Probe::destroyed), 7);
    EXPECT_EQ(P(4, 5)->destroyed, 1);
}

TEST_F(ItemBubbles, RocketOnAnEmptyCellStillHitsTheNeighbours) {
    Fill(9, {{4, 5}});
    auto* rocket = Item<Battle::Bubble::RocketItemBubbleBase>(BubbleType::RocketProp, {4, 5});
    rocket->OnMatched(nullptr);
    EXPECT_EQ(Count(9, &Probe::destroyed), 6);
}

TEST_F(ItemBubbles, LightningClearsItsRow) {
    Fill(6);
    auto* bolt = Item<Battle::Bubble::LightningItemBubbleBase>(BubbleType::LightningProp, {3, 2});
    bolt->OnMatched(nullptr);
    // The total equals the row's width and each cell of row 3 has exactly one hit, so together the
    // two checks rule out hits in other rows.
    EXPECT_EQ(Count(6, &Probe::destroyed), Battle::BubbleMatrix::GetColumns(3));
    for (int c = 0; c < Battle::BubbleMatrix::GetColumns(3); ++c) EXPECT_EQ(P(3, c)->destroyed, 1);
}

TEST_F(ItemBubbles, LaserDestroysWhatItIsHandedAtOnce) {
    Fill(4);
    auto* laser = Item<Battle::Bubble::LaserItemBubbleBase>(BubbleType::LaserProp, {0, 0});
    // The targets sit in column 1 while the item is at (0, 0): the list decides what is destroyed,
    // not the item's position. The hits come during this call, before any landing.
    laser->SetRayHitBubbles({P(3, 1), P(2, 1), P(1, 1)});
    EXPECT_EQ(Count(4, &Probe::destroyed), 3);
    laser->OnMatched(nullptr);  // its landing pops only itself
    EXPECT_EQ(Count(4, &Probe::destroyed), 3);
    EXPECT_EQ(Count(4, &Probe::matched), 0);
}

TEST_F(ItemBubbles, UniversalColourReachesFiveRowsUp) {
    Fill(10);
    // Row 8, column 2 is red ((8 + 2) % 4 == 2); a double colour with red second in row 1.
    P(1, 2)->Info.bubbleColor = BubbleColor::Green;
    // Red as the second colour, but in row 1, above the reach, so this probe must stay untouched.
    P(1, 2)->Info.anotherColor = BubbleColor::Red;
    // (5 + 0) % 4 is 1, which makes the first colour green; this probe can be hit through its
    // second colour alone.
    P(5, 0)->Info.anotherColor = BubbleColor::Red;  // blue/red in reach
    auto* item = Item<Battle::Bubble::UniversalColorItemBubbleBase>(BubbleType::UniversalColorProp, {8, 2});
    item->Info.bubbleColor = BubbleColor::Red;
    item->OnMatched(nullptr);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < Battle::BubbleMatrix::GetColumns(r); ++c) {
            Probe* p = P(r, c);
            const bool red = p->Info.bubbleColor == BubbleColor::Red || p->Info.anotherColor == BubbleColor::Red;
            // The item is in row 8, so its reach ends at row 8 - 5 = 3. The row below it, row 9,
            // is in reach too.
            EXPECT_EQ(p->colorMatched, red && r >= 3 ? 1 : 0) << r << "," << c;
        }
    }
}

TEST_F(ItemBubbles, ItemsLeaveNoScoreTextButTheRocketEndsItemMode) {
    StartBattle(10);
    shooter->UseItem(Battle::ItemType::Rocket, BubbleType::RocketProp);
    // A second rocket besides the one UseItem armed; its end must still close item mode, and the
    // use is counted once.
    auto* rocket = Item<Battle::Bubble::RocketItemBubbleBase>(BubbleType::RocketProp, {0, 0});
    engine::Destroy(rocket->GetGameObject());
    // Destruction takes effect during the engine step, so the results can be read only after it.
    eng.Step(1);
    EXPECT_EQ(shooter->CurrentItemType(), Battle::ItemType::None);
    EXPECT_EQ(usedItems, (std::vector<int>{1}));
    EXPECT_TRUE(sink->texts.empty());  // the rocket shows no points

    auto* bolt = Item<Battle::Bubble::LightningItemBubbleBase>(BubbleType::LightningProp, {0, 0});
    engine::Destroy(bolt->GetGameObject());
    eng.Step(1);
    // Lightning does leave a text, which shows that the empty list above is particular to the
    // rocket.
    EXPECT_EQ(sink->texts.size(), 1u);
}

}  // namespace
}  // namespace shooting_test

/*
 * Checks how level cell codes turn into bubble and attachment prefabs, using templates registered
 * once for the suite. The decode table runs its codes through the two prefab lookups under many
 * seeds and accepts an outcome from a permitted set. Later cases instantiate the prefabs and read
 * the values off the resulting components, so they test the templates along with the map.
 * CheckCellCode is tried separately as a validator, and the last test covers the tables from ids
 * to sprite names without using the fixture.
 */
#include "battle/bubbles/prefab_map.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_kinds.h"
#include "battle/bubbles/bubble_templates.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"

namespace battle_test {
namespace {

using Battle::AttachmentPrefab;
using Battle::AttachmentType;
using Battle::BubblePrefab;
using Battle::BubbleType;
using Battle::PrefabMap;
using Battle::Bubble::BubbleColor;
using Battle::Bubble::SkillType;

using Colors = std::set<BubbleColor>;
// The seven real colours, without None. It serves the case where a one-colour level list leaves
// the second colour open.
const Colors kAnyColor{BubbleColor::Blue,   BubbleColor::Green,  BubbleColor::Yellow, BubbleColor::Red,
                       BubbleColor::Indigo, BubbleColor::Orange, BubbleColor::Violet};

class CellCodes : public ::testing::Test {
protected:
    // Registered once per suite, while the world is emptied after each test. The tests therefore
    // rely on the templates surviving World::Clear, and on it removing the bubbles they
    // instantiated.
    static void SetUpTestSuite() { Battle::Bubble::RegisterBubbleTemplates(); }
    void TearDown() override { engine::World::Clear(); }

    PrefabMap::BubblePrefabMap map;
};

// One table over the cell-code examples. Random picks are checked against the set of
// outcomes they may have, over many seeds.
TEST_F(CellCodes, DecodeTable) {
    using T = BubbleType;
    using C = BubbleColor;
    using A = AttachmentType;
    // An empty types set ends the check early, so the remaining columns of such a row are not
    // looked at. The mains and others columns are read for double-colour results alone.
    struct Case {
        int code;
        std::vector<T> levelColors;  // empty: no list
        std::set<T> types;           // allowed template kinds; empty: decodes to nothing
        Colors mains;                // allowed double-colour main colours (double colour only)
        Colors others;
        // Compared as a list, so the order counts: lower flags come first, as in Random before Net
        // for 1204.
        std::vector<A> attachments;
    };
    // Below 7000 the hundreds are a sum of flags and the last two digits the kind: 6301 has 63 = 1
    // + 2 + 4 + 8 + 16 + 32, so six attachments on kind 1, and 1204 has 12 = 4 + 8 on kind 4. From
    // 10000 the tens give the main colour and the units the other, with 8 as a pick: 10118 is ice,
    // main Blue, and for the other a colour of the level list that is not Blue, so Red or Green.
    // In 10182 the other is fixed as Green, which leaves Blue for the main.
    const Case cases[] = {
        {0, {}, {}, {}, {}, {}},
        {4, {}, {T::Red}, {}, {}, {}},
        {104, {}, {T::Red}, {}, {}, {A::Ice}},
        {1601, {}, {T::Blue}, {}, {}, {A::ShellClose}},
        {6301, {}, {T::Blue}, {}, {}, {A::Ice, A::Cloud, A::Random, A::Net, A::ShellClose, A::ShellOpen}},
        {1204, {}, {T::Red}, {}, {}, {A::Random, A::Net}},
        {3252, {}, {T::Rocket}, {}, {}, {A::ShellOpen}},
        {8, {T::Red}, {T::Red}, {}, {}, {}},
        {8, {}, {T::Blue, T::Green, T::Yellow, T::Red, T::Indigo, T::Orange, T::Violet}, {}, {}, {}},
        {18, {T::Green, T::Violet}, {T::GreenGem, T::VioletGem}, {}, {}, {}},
        {18, {}, {T::BlueGem, T::GreenGem, T::YellowGem, T::RedGem, T::IndigoGem, T::OrangeGem, T::VioletGem}, {}, {}, {}},
        {7004, {}, {T::UniversalColorProp}, {}, {}, {}},
        {7000, {}, {T::Bomb}, {}, {}, {}},  // an item's hundreds are no attachment flags
        {7005, {}, {}, {}, {}, {}},
        {10012, {}, {T::DoubleColor}, {C::Blue}, {C::Green}, {}},
        {10034, {}, {T::DoubleColor}, {C::Yellow}, {C::Red}, {}},
        {10118, {T::Blue, T::Red, T::Green}, {T::DoubleColor}, {C::Blue}, {C::Red, C::Green}, {A::Ice}},
        {10182, {T::Blue, T::Green}, {T::DoubleColor}, {C::Blue}, {C::Green}, {A::Ice}},
        {10088, {T::Red, T::Blue}, {T::DoubleColor}, {C::Red, C::Blue}, {C::Red, C::Blue}, {}},
        {10088, {T::Red}, {T::DoubleColor}, {C::Red}, kAnyColor, {}},
        {10090, {}, {}, {}, {}, {}},  // units 0: no colour
        {10019, {}, {}, {}, {}, {}},  // units 9: no colour
        {20012, {}, {}, {}, {}, {}},
        {99, {}, {}, {}, {}, {}},
        {-5, {}, {}, {}, {}, {}},
    };
    engine::ScopedLogCapture quiet;
    for (const Case& c : cases) {
        // Seeding before each decode lets a failure be repeated from the seed in the trace. The
        // seeds show that no pick falls outside the permitted set, not that each permitted pick
        // turns up.
        for (uint64_t seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE("code " + std::to_string(c.code) + " seed " + std::to_string(seed));
            engine::Random::Seed(seed);
            // A fresh copy for each seed, because the lookup takes a pointer it may write through;
            // a reordered list would otherwise carry over to the next seed. Rows without colours
            // pass null, which is the case of a level with no list.
            std::vector<T> colors = c.levelColors;
            std::optional<BubblePrefab> prefab = map.GetBubblePrefab(c.code, c.levelColors.empty() ? nullptr : &colors);
            if (c.types.empty()) {
                EXPECT_FALSE(prefab.has_value());
                continue;
            }
            ASSERT_TRUE(prefab.has_value());
            EXPECT_TRUE(c.types.contains(prefab->type)) << Battle::BubbleTypeName(prefab->type);
            if (prefab->type == T::DoubleColor) {
                EXPECT_TRUE(c.mains.contains(prefab->mainColor)) << static_cast<int>(prefab->mainColor);
                EXPECT_TRUE(c.others.contains(prefab->otherColor)) << static_cast<int>(prefab->otherColor);
                // Two listed colours are enough to demand different halves. With one, as in 10088
                // with Red alone, the main must be Red and the other may be any of the seven, Red
                // included.
                if (c.levelColors.size() >= 2) {
                    EXPECT_NE(prefab->mainColor, prefab->otherColor);
                }
            }
            std::vector<AttachmentPrefab> attachments;
            map.GetAttachmentPrefabList(c.code, attachments);
            std::vector<A> got;
            for (auto& a : attachments) got.push_back(a.type);
            // Also checks rows with no attachments, where the list has to stay empty: 7000 must
            // not have its 70 hundreds read as flags.
            EXPECT_EQ(got, c.attachments);
        }
    }
}

TEST_F(CellCodes, TwoDoubleColourCellsInARowKeepTheirOwnColours) {
    // Both codes are decoded before either bubble is made. Colours kept in the shared map or
    // template would be overwritten by the second decode, and the first bubble would come out
    // Yellow and Red.
    std::optional<BubblePrefab> first = map.GetBubblePrefab(10012, nullptr);
    std::optional<BubblePrefab> second = map.GetBubblePrefab(10034, nullptr);
    ASSERT_TRUE(first && second);
    Battle::Bubble::Bubble* a = first->Instantiate(nullptr);
    Battle::Bubble::Bubble* b = second->Instantiate(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Info.bubbleColor, BubbleColor::Blue);
    EXPECT_EQ(a->Info.anotherColor, BubbleColor::Green);
    EXPECT_EQ(b->Info.bubbleColor, BubbleColor::Yellow);
    EXPECT_EQ(b->Info.anotherColor, BubbleColor::Red);
    EXPECT_EQ(a->bubbleSprite->SpriteName(), "bubble_blue");
    // The bubble has two things named anotherColor: the colour value in Info, checked above, and
    // the renderer of the half picture, which is reached through the derived class.
    auto* dbl = dynamic_cast<Battle::Bubble::DoubleColorBubble*>(b);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->anotherColor->SpriteName(), "bubble_red_half");
}

TEST_F(CellCodes, CheckCellCode) {
    struct Case {
        int code;
        bool ok;
    };
    // Pairs on either side of a limit: 6301 uses the six flags in full (63), while 6401 and 16412
    // would need a 64. Flags need a bubble under them, so 200 is refused although 0 alone is a
    // valid empty cell. A double colour needs units that name a colour or the pick, which rules
    // out 10090 and 10109.
    const Case cases[] = {{0, true},      {1, true},      {8, true},      {18, true},     {9, false},
                          {19, false},    {57, true},     {65, false},    {86, true},     {104, true},
                          {200, false},   {6301, true},   {6401, false},  {7000, true},   {7004, true},
                          {7005, false},  {10012, true},  {10088, true},  {10090, false}, {10109, false},
                          {16412, false}, {19999, false}, {20000, false}, {-1, false}};
    for (const Case& c : cases) {
        // CheckCellCode answers with text, and an empty text means the code is accepted.
        EXPECT_EQ(PrefabMap::BubblePrefabMap::CheckCellCode(c.code).empty(), c.ok) << c.code;
    }
}

TEST_F(CellCodes, EveryKindHasATemplateWithItsValues) {
    struct Expect {
        BubbleType type;
        BubbleColor color;
        // Only tells Normal from the rest, so a false here does not say which other skill the
        // template has.
        bool normalSkill;
        bool canDropTrigger;
        bool nextRound;
    };
    using T = BubbleType;
    const Expect expects[] = {
        {T::Blue, BubbleColor::Blue, true, false, false},     {T::Violet, BubbleColor::Violet, true, false, false},
        {T::RedGem, BubbleColor::Red, true, false, false},    {T::VioletGem, BubbleColor::Violet, true, false, false},
        {T::Coin, BubbleColor::None, true, false, false},     {T::GiantCoin, BubbleColor::None, true, false, false},
        {T::WaterDrop, BubbleColor::None, true, false, false}, {T::AddBall, BubbleColor::None, true, false, false},
        {T::Lightning, BubbleColor::None, false, true, true}, {T::Paintball, BubbleColor::None, true, false, true},
        {T::Bomb, BubbleColor::None, false, false, false},    {T::RocketProp, BubbleColor::None, false, false, false},
        {T::LightningProp, BubbleColor::None, false, false, false},
        {T::LaserProp, BubbleColor::None, false, false, false},
        {T::UniversalColorProp, BubbleColor::None, false, false, false},
    };
    for (const Expect& e : expects) {
        // Names the kind in each failure message, since the loop shares its checks between all
        // rows.
        SCOPED_TRACE(std::string(Battle::BubbleTypeName(e.type)));
        std::optional<BubblePrefab> prefab = map.GetBubblePrefab(e.type);
        ASSERT_TRUE(prefab.has_value());
        Battle::Bubble::Bubble* b = prefab->Instantiate(nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Info.bubbleType, e.type);
        EXPECT_EQ(b->Info.bubbleColor, e.color);
        EXPECT_EQ(b->Info.skillType == SkillType::Normal, e.normalSkill);
        EXPECT_EQ(b->Info.CanDropTrigger, e.canDropTrigger);
        EXPECT_EQ(b->Info.IsNextRoundTrigger, e.nextRound);
        // The picture and the collider must be linked in the bubble's own fields; a template that
        // has the components but leaves the fields unset fails here.
        EXPECT_TRUE((b->bubbleSprite.Get() != nullptr));
        EXPECT_TRUE((b->bubbleCollider.Get() != nullptr));
    }
    // Every named kind but the cell-code-only values and the attachment flags has one.
    for (BubbleType type : Battle::kAllBubbleTypes) {
        const int v = static_cast<int>(type);
        // The flag values are the hundreds doubled from 100 up to 3200, so one range check leaves
        // out all six.
        const bool expected = type != T::None && type != T::RandomColor && !(v >= 100 && v <= 3200);
        EXPECT_EQ(map.GetBubblePrefab(type).has_value(), expected) << Battle::BubbleTypeName(type);
    }
    for (AttachmentType type : Battle::kAllAttachmentTypes) {
        std::optional<AttachmentPrefab> a = map.GetAttachmentPrefab(type);
        ASSERT_TRUE(a.has_value());
        // Goes through the path as well as the lookup, so a path without a template, or one
        // leading to the wrong attachment, is caught by the null check or the type comparison.
        engine::GameObject* go = engine::Templates::Instantiate(a->path, nullptr);
        ASSERT_NE(go, nullptr);
        auto* attachment = go->GetComponent<Battle::Bubble::BaseAttachment>();
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(attachment->type, type);
    }
}

TEST(PrefabMapTables, Lookups) {
    PrefabMap::BubbleColorSpriteMap colors;
    // Type 0 and the out-of-range type 9 below both end at the blue picture, so these two lookups
    // give a usable name even for a type without a colour.
    EXPECT_EQ(colors.GetHalfSpriteByBubbleType(0), "bubble_blue");
    EXPECT_EQ(colors.GetHalfSpriteByBubbleType(4), "bubble_red_half");
    EXPECT_EQ(colors.GetTextureByBubbleType(1), "bubble_blue");
    EXPECT_EQ(colors.GetTextureByBubbleType(9), "bubble_blue");
    EXPECT_EQ(colors.GetTextureByBubbleType(3), "bubble_yellow");

    PrefabMap::RewardSpriteMap rewards;
    EXPECT_EQ(rewards.GetSpriteByIndex(1000), rewards.coinSprite);
    EXPECT_EQ(rewards.GetSpriteByIndex(1001), rewards.seed);
    EXPECT_EQ(rewards.GetSpriteByIndex(999), rewards.ferSprite);

    PrefabMap::FlowerSpriteMap flowers;
    flowers.flowerSpriteList = {"f1", "f2", "f3"};
    // Flower ids count from one, with or without 1000 added: 1003 and 3 both mean the third entry,
    // at index 2. Id 4 is past the three entries and gives an empty name.
    EXPECT_EQ(flowers.GetSpriteByIndex(1003), "f3");
    EXPECT_EQ(flowers.GetSpriteByIndex(3), "f3");
    EXPECT_EQ(flowers.GetSpriteByIndex(4), "") << "an id without a picture gives none";
    EXPECT_EQ(flowers.GetSeedSpriteByIndex(7), "");

    PrefabMap::GameModeIconMap modes;
    EXPECT_EQ(modes.GetSpriteByMode(5), modes.gameMode1);
    // Modes count from zero and the icon names from one, so mode 3 is gameMode4, while mode 5
    // above gives the first icon.
    EXPECT_EQ(modes.GetSpriteByMode(3), modes.gameMode4);
    PrefabMap::TaskIconMap tasks;
    EXPECT_EQ(tasks.GetSpriteByIndex(6), tasks.popAllSprite);
    EXPECT_EQ(tasks.GetSpriteByIndex(19), tasks.trigAirSprite);
}

}  // namespace
}  // namespace battle_test

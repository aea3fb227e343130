// The attachments on board bubbles: cloud, ice, net, shell and the random-colour mark.

#include <algorithm>
#include <memory>

#include "engine/anim/animator_controller.h"

#include "tests/battle/kinds_obstacles/obstacle_fixture.h"

namespace obstacle_test {
namespace {

using Battle::Bubble::CloudAttachmentBase;
using Battle::Bubble::IceAttachmentBase;
using Battle::Bubble::NetAttachmentBase;
using Battle::Bubble::RandomAttachmentBase;
using Battle::Bubble::ShellAttachmentBase;

// Two shots tell a hit from a play. The green one lands at (1,0) and pops nothing, yet sets
// isTrigger while the picture stays. The blue one pops the neighbours, which moves the red to
// TriggerAttachemnt, and the cloud's picture is gone once that turn has settled.
TEST_F(ObstacleTest, ACloudFiresOnAHitButClearsOnlyWhenItsBubbleIsNextPlayed) {
    BubbleT& red = Put(4, {0, 0});
    auto& cloud = Attach<CloudAttachmentBase>(red, AttachmentType::Cloud);
    Put(1, {0, 1});
    Put(1, {1, 1});
    Put(1, {0, 8});
    Ready();
    // Ends() is read before the shot, so that Settle gets the count from before this turn; read
    // afterwards, it might already include the turn's end.
    int before = Ends();
    Shoot(2, {1, 0});  // beside the clouded red, pops nothing
    EXPECT_TRUE(cloud.isTrigger);
    ASSERT_TRUE(Settle(before));
    EXPECT_TRUE(Picture(cloud)->IsEnabled()) << "the bubble was not played: the cloud still covers it";
    EXPECT_EQ(red.GetState(), BubbleState::Idle);

    before = Ends();
    // The shot at (0,2) joins the blues at (0,1) and (1,1) to make three. The red at (0,0) touches
    // (0,1), so it feels their pop without being part of the group.
    Shoot(1, {0, 2});  // pops the blues beside the red
    EXPECT_EQ(red.GetState(), BubbleState::TriggerAttachemnt);
    ASSERT_TRUE(Settle(before));
    EXPECT_FALSE(Picture(cloud)->IsEnabled());
    EXPECT_TRUE(cloud.isTriggerAnim);
    EXPECT_EQ(At(0, 0), &red) << "a cloud never protects its bubble, but a neighbour's pop is no pop";
}

// Counterpart to the ice test below with the same three cells: the shot at (1,0) completes the
// reds at (0,0) and (0,1). Under a cloud the red goes straight to Matched and its cell is empty
// before the turn settles.
TEST_F(ObstacleTest, ACloudedBubbleStillPopsWithItsGroup) {
    BubbleT& red = Put(4, {0, 0});
    Attach<CloudAttachmentBase>(red, AttachmentType::Cloud);
    Put(4, {0, 1});
    Put(1, {0, 8});
    Ready();
    Shoot(4, {1, 0});
    EXPECT_EQ(red.GetState(), BubbleState::Matched);
    EXPECT_EQ(At(0, 0), nullptr);
}

TEST_F(ObstacleTest, IceAbsorbsTheFirstPopOnlyAndTheNextGroupTakesTheBubble) {
    BubbleT& red = Put(4, {0, 0});
    // The plain reference would dangle once the bubble is destroyed, while a Ref reads as null.
    // The checks made after the second Settle therefore go through redRef.
    engine::Ref<BubbleT> redRef(red);
    auto& ice = Attach<IceAttachmentBase>(red, AttachmentType::Ice);
    Put(4, {0, 1});
    Put(1, {0, 8});
    Ready();
    int before = Ends();
    Shoot(4, {1, 0});
    // The iced red counts towards the group of three, so its partner at (0,1) pops, but the red
    // itself ends in TriggerAttachemnt and keeps its cell.
    EXPECT_EQ(red.GetState(), BubbleState::TriggerAttachemnt);
    EXPECT_EQ(At(0, 0), &red);
    EXPECT_EQ(At(0, 1), nullptr);
    EXPECT_TRUE(ice.isTrigger);
    ASSERT_TRUE(Settle(before));
    ASSERT_TRUE((redRef.Get() != nullptr));
    EXPECT_FALSE(Picture(ice)->IsEnabled());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "IceClear"), 1);

    // The first pop emptied (0,1) and (1,0), so one new red and the same shot rebuild the same
    // group of three. This time there is no ice left to take the pop.
    Put(4, {0, 1});
    before = Ends();
    Shoot(4, {1, 0});
    EXPECT_EQ(At(0, 0), nullptr);
    ASSERT_TRUE(Settle(before));
    EXPECT_FALSE((redRef.Get() != nullptr));
}

TEST_F(ObstacleTest, IceOnADoubleColourBubbleBreaksWithoutKeepingIt) {
    const struct {
        BubbleType type;
        BubbleState expected;
    } cases[] = {{BubbleType::Red, BubbleState::TriggerAttachemnt}, {BubbleType::DoubleColor, BubbleState::Matched}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        matrix().Clear();
        BubbleT& b = Put(4, {0, 0});
        // Both rounds start from the same red bubble and change only its kind, so the different
        // end states come from bubbleType alone. OnMatched is called directly, without a shot or a
        // turn.
        b.Info.bubbleType = c.type;
        auto& ice = Attach<IceAttachmentBase>(b, AttachmentType::Ice);
        b.OnMatched(nullptr);
        EXPECT_TRUE(ice.isTrigger);
        EXPECT_EQ(b.GetState(), c.expected);
    }
}

// Stands for a double-colour bubble: a pop that only peels a colour leaves it on the board.
class PeelingBubble final : public BubbleT {
public:
    // While peeling is set the bubble reports that it stays, whatever state the pop put it in.
    // With it cleared, the base class decides.
    bool IsDestroy() const override { return !peeling && BubbleT::IsDestroy(); }
    bool peeling = false;
};

// The net's break is armed by a pop that takes the bubble away and not by one that peels a colour.
// The three rounds are a red that pops (armed), a double-colour bubble that peels (not armed) and
// a double-colour bubble that really pops (armed).
TEST_F(ObstacleTest, ANetShowsItsBreakWhenItsBubbleIsHitOrReallyPops) {
    const struct {
        BubbleType type;
        bool peeling;
        bool armed;
    } cases[] = {{BubbleType::Red, false, true}, {BubbleType::DoubleColor, true, false},
                 {BubbleType::DoubleColor, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " peeling " << c.peeling);
        matrix().Clear();
        auto& go = engine::GameObject::Create("peeling", &board->GetGameObject());
        auto& b = go.AddComponent<PeelingBubble>();
        b.Info.bubbleType = c.type;
        b.peeling = c.peeling;
        Place(b, {0, 0});
        auto& net = Attach<NetAttachmentBase>(b, AttachmentType::Net);
        b.OnMatched(nullptr);
        EXPECT_EQ(net.isTriggerAnim, c.armed);
        // TriggerAnim is called in the unarmed round as well. The picture must stay there, which
        // shows that the call hides the net only after the break was armed.
        net.TriggerAnim();
        EXPECT_EQ(Picture(net)->IsEnabled(), !c.armed);
    }
    matrix().Clear();
    BubbleT& red = Put(4, {0, 0});
    auto& net = Attach<NetAttachmentBase>(red, AttachmentType::Net);
    red.OnHit(nullptr);
    EXPECT_TRUE(net.isTriggerAnim) << "a hit arms the break too";
}

// The shot at (0,2) pops the reds at (0,0) and (0,1), which were all that tied rows 1 and 2 to the
// top row. Of the five bubbles left floating only the one at (1,1) has a net, and that one net
// must keep all five in place.
TEST_F(ObstacleTest, ANetHoldsUpTheWholeFloatingGroup) {
    Put(4, {0, 0});
    Put(4, {0, 1});
    Put(1, {0, 8});
    Put(2, {1, 0});
    BubbleT& netted = Put(2, {1, 1});
    auto& net = Attach<NetAttachmentBase>(netted, AttachmentType::Net);
    Put(3, {2, 0});
    Put(3, {2, 1});
    Put(3, {2, 2});
    Ready();
    const int before = Ends();
    Shoot(4, {0, 2});
    // The drop list and the cells are read straight after the shot, before Settle, because the
    // landing already decides which bubbles fall.
    EXPECT_TRUE(board->matchResult->droppedBubbles.empty());
    for (MapPos p : {MapPos{1, 0}, MapPos{1, 1}, MapPos{2, 0}, MapPos{2, 1}, MapPos{2, 2}}) {
        EXPECT_NE(At(p.x, p.y), nullptr) << p.x << "," << p.y;
        if (BubbleT* b = At(p.x, p.y)) {
            EXPECT_FALSE(b->Info.IsDroppedBubble);
        }
    }
    EXPECT_FALSE(net.isTriggerAnim) << "a holding net shows no break";
    ASSERT_TRUE(Settle(before));
}

// The same lone netted bubble at (1,1) loses its support in both rounds. Without a cloud it is
// listed as dropped and its cell is empty. With a cloud, the state change from the popping reds
// comes before the drop check, and the bubble stays in its cell.
TEST_F(ObstacleTest, ANettedBubbleFloatingAloneDropsOnlyWhileUntouched) {
    // With a cloud, the popping reds beside it move it to TriggerAttachemnt first.
    for (bool clouded : {false, true}) {
        SCOPED_TRACE(clouded);
        matrix().Clear();
        Put(4, {0, 0});
        Put(4, {0, 1});
        Put(1, {0, 8});
        BubbleT& netted = Put(2, {1, 1});
        if (clouded) Attach<CloudAttachmentBase>(netted, AttachmentType::Cloud);
        Attach<NetAttachmentBase>(netted, AttachmentType::Net);
        Ready();
        const int before = Ends();
        Shoot(4, {0, 2});
        // The Ref has to be made before Settle, since a dropped bubble may be destroyed by the end
        // of the turn. The cell check below compares addresses only.
        const engine::Ref<BubbleT> ref(netted);
        EXPECT_EQ(turn_test::Contains(board->matchResult->droppedBubbles, ref), !clouded);
        EXPECT_EQ(At(1, 1) == &netted, clouded);
        ASSERT_TRUE(Settle(before));
    }
}

// Both the blast's kind and the covered bubble's kind matter. A Boom is absorbed over a red but
// gets through to a Rocket, and a Bomb gets through to a red. The skill type is Special
// throughout, so it cannot explain the difference.
TEST_F(ObstacleTest, AClosedShellAbsorbsEveryPopButTheBombsAndARocketsOwn) {
    const struct {
        BubbleType bubble;
        BubbleType blast;
        BubbleState expected;
    } cases[] = {
        {BubbleType::Red, BubbleType::Boom, BubbleState::TriggerAttachemnt},
        {BubbleType::Red, BubbleType::Bomb, BubbleState::Matched},
        {BubbleType::Rocket, BubbleType::Boom, BubbleState::Matched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blast));
        matrix().Clear();
        BlastBubble& blast = PutBlast({0, 0}, SkillType::Special, c.blast);
        BubbleT& b = Put(static_cast<int>(c.bubble), {0, 1});
        Attach<ShellAttachmentBase>(b, AttachmentType::ShellClose);
        Ready();
        // The blast pops with itself as trigger and then calls OnMatched on its neighbours, again
        // with itself as trigger. The shelled bubble at (0,1) can thus tell which kind of blast
        // reached it.
        blast.OnMatched(&blast);
        EXPECT_EQ(b.GetState(), c.expected);
    }
}

// A shell attached closed leaves the colour alone, unlike one that closes during play, which sets
// it to None (see the flip test below).
TEST_F(ObstacleTest, AClosedShellNeverWearsOutAndStartsWithItsBubblesColours) {
    BubbleT& red = Put(4, {0, 0});
    Attach<ShellAttachmentBase>(red, AttachmentType::ShellClose);
    Ready();
    EXPECT_EQ(red.Info.bubbleColor, BubbleColor::Red) << "closed from the start, it still has its colour";
    // Ice would be used up by the first of these pops. The shell has to give the same answer on
    // all three, with the bubble never reporting itself destroyed.
    for (int pop = 0; pop < 3; ++pop) {
        red.OnMatched(nullptr);
        EXPECT_EQ(red.GetState(), BubbleState::TriggerAttachemnt) << pop;
        EXPECT_FALSE(red.IsDestroy());
    }
}

TEST_F(ObstacleTest, AShellFlipsEveryTurnAndEnergyChargeTakingTheColoursAlong) {
    BubbleT& b = Put(4, {0, 0});
    // The second colour is set before Ready, so the shell has two colours to put away and to give
    // back.
    b.Info.anotherColor = BubbleColor::Blue;
    auto& shell = Attach<ShellAttachmentBase>(b, AttachmentType::ShellOpen);
    Ready();
    ASSERT_FALSE(shell.IsClosed());
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
    EXPECT_TRUE(shell.IsClosed());
    EXPECT_EQ(b.Info.bubbleColor, BubbleColor::None);
    EXPECT_EQ(b.Info.anotherColor, BubbleColor::None);
    EXPECT_EQ(Picture(shell)->SpriteName(), shell.closeSprite);
    // A bubble without a colour forms no cluster at all, not even one holding just itself, so a
    // closed shell cannot take part in a colour match.
    EXPECT_TRUE(BubbleMatrix::Instance().ColorCluster(&b).empty());
    // ChargeEnergy flips the shell just as PlayEnd does, so one of each brings it back to open
    // with both colours restored.
    Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
    EXPECT_FALSE(shell.IsClosed());
    EXPECT_EQ(b.Info.bubbleColor, BubbleColor::Red);
    EXPECT_EQ(b.Info.anotherColor, BubbleColor::Blue);
    EXPECT_EQ(Picture(shell)->SpriteName(), shell.openSprite);
    b.OnMatched(nullptr);
    EXPECT_EQ(b.GetState(), BubbleState::Matched) << "an open shell protects nothing";
}

// Two flips overlap here. The first starts at 0 ms and the second at 200 ms, each with a 0.4 s
// animation, so their ends fall at 400 and 600 ms. The picture may come back only after the later
// one.
TEST_F(ObstacleTest, AShellWithAnAnimatorHidesItsPictureForTheFlip) {
    BubbleT& b = Put(4, {0, 0});
    auto& shell = Attach<ShellAttachmentBase>(b, AttachmentType::ShellOpen);
    auto& animGo = engine::GameObject::Create("Anim", &shell.GetGameObject());
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("SeaShell", 0.4f, false);
    controller->AddParameter("Ins", engine::AnimatorParameterType::Float);
    auto& animator = animGo.AddComponent<engine::Animator>();
    animator.SetController(controller);
    shell.shellAnim = animator;
    animGo.SetActive(false);
    Ready();
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
    EXPECT_TRUE(animGo.IsActiveSelf());
    EXPECT_FALSE(Picture(shell)->GetGameObject().IsActiveSelf());
    // The sign of "Ins" gives the direction of the flip: -1 while closing, 1 while opening.
    EXPECT_FLOAT_EQ(shell.shellAnim->GetFloat("Ins"), -1.f);
    eng.StepMs(200);
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);  // flips back before the swap
    EXPECT_FLOAT_EQ(shell.shellAnim->GetFloat("Ins"), 1.f);
    // This reaches 500 ms, past the end of the first flip but short of the second's. If the first
    // flip's pending swap were not dropped, it would hide the animation here. The next 200 ms lead
    // past 600.
    eng.StepMs(300);
    EXPECT_TRUE(animGo.IsActiveSelf()) << "the second flip's animation still plays";
    eng.StepMs(200);
    EXPECT_FALSE(animGo.IsActiveSelf());
    EXPECT_TRUE(Picture(shell)->GetGameObject().IsActiveSelf());
}

// Lists with a single colour make the random pick predictable. With an empty list there is nothing
// to pick from, and the bubble stays the green it was made as.
TEST_F(ObstacleTest, TheRandomMarkRecoloursFromTheLevelsColours) {
    const struct {
        std::vector<BubbleType> colors;
        BubbleColor expected;
    } cases[] = {
        {{BubbleType::Blue}, BubbleColor::Blue},
        {{BubbleType::Red}, BubbleColor::Red},
        {{}, BubbleColor::Green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        matrix().Clear();
        BubbleT& b = Put(2, {0, 0});
        // The bubble gets a sprite of its own here, because recolouring must change the picture as
        // well as the colour and the kind.
        auto& spriteGo = engine::GameObject::Create("Sprite", &b.GetGameObject());
        b.bubbleSprite = spriteGo.AddComponent<engine::SpriteRenderer>(std::string("bubble_green"));
        Attach<RandomAttachmentBase>(b, AttachmentType::Random);
        Ready(c.colors);
        Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
        EXPECT_EQ(b.Info.bubbleColor, c.expected);
        EXPECT_EQ(static_cast<int>(b.Info.bubbleType), static_cast<int>(c.expected));
        EXPECT_EQ(b.bubbleSprite->SpriteName(), c.expected == BubbleColor::Red     ? "bubble_red"
                                                : c.expected == BubbleColor::Blue ? "bubble_blue"
                                                                                  : "bubble_green");
        // Destroying the bubble and stepping a frame makes its mark stop listening, so the next
        // round's PlayEnd reaches only that round's mark.
        engine::Destroy(b.GetGameObject());
        eng.Step(1);
    }
}

TEST_F(ObstacleTest, AttachmentsOfAGoneBubbleStopListening) {
    BubbleT& b = Put(4, {0, 0});
    Attach<ShellAttachmentBase>(b, AttachmentType::ShellOpen);
    Attach<RandomAttachmentBase>(b, AttachmentType::Random);
    Ready();
    // The count is taken after Ready, whose frame step is when attachments start listening. Taken
    // earlier, it would miss the two listeners that have to disappear.
    const size_t listening = Common::EventCenter::ListenerCount(Common::EventType::PlayEnd);
    engine::Destroy(b.GetGameObject());
    eng.Step(1);
    EXPECT_EQ(Common::EventCenter::ListenerCount(Common::EventType::PlayEnd), listening - 2);
    // No expectation follows these broadcasts. Their purpose is to show that neither event still
    // calls into a destroyed attachment.
    Common::EventCenter::Broadcast(Common::EventType::PlayEnd);
    Common::EventCenter::Broadcast(Common::EventType::ChargeEnergy);
}

}  // namespace
}  // namespace obstacle_test

/*
 * Checks a bubble's own behaviour: how its state moves forward, whom it tells, what it asks of its
 * attachments, and what it shows when it is aimed at, popped or destroyed. Spies for the bubble,
 * the attachment and the score display record the calls they get. SpyBubble still runs the base
 * behaviour, so a state change takes the real path from the bubble through the grid to its
 * neighbours and on to their attachments.
 */
#include "battle/bubbles/bubble.h"

#include <gtest/gtest.h>

#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/scores_text_sink.h"
#include "engine/base/log.h"
#include "tests/battle/grid_fixture.h"

namespace battle_test {
namespace {

using Battle::AttachmentType;
using Battle::Bubble::AttachDetectType;
using Battle::Bubble::BaseAttachment;
using Battle::Bubble::BubbleState;
using Battle::Bubble::SkillType;

// Counts the neighbour notices a bubble gets.
class SpyBubble final : public Bubble {
public:
    void OnAroundDetected(Bubble* trigger) override {
        ++aroundCalls;
        // Read in the middle of the trigger's state change, so it shows whether neighbours are
        // told before or after the new state is stored.
        stateOfTriggerWhenTold = trigger ? trigger->GetState() : BubbleState::Idle;
        Bubble::OnAroundDetected(trigger);
    }
    int aroundCalls = 0;
    BubbleState stateOfTriggerWhenTold = BubbleState::Idle;
};

// Records what its bubble asks of it.
class SpyAttachment final : public BaseAttachment {
public:
    // Accepts whatever it is asked, so the recorded list shows which kinds of detection reached
    // it.
    bool IsTriggerAttachment(AttachDetectType type) override {
        asked.push_back(type);
        return true;
    }
    void DoTrigger() override { ++fired; }
    void TriggerAnim() override { ++anims; }
    std::vector<AttachDetectType> asked;
    int fired = 0;
    int anims = 0;
};

class ScoreSpy final : public Battle::ScoresTextSink {
public:
    void Play(const std::string& text, engine::Vec3) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

class BubbleStates : public GridTest {
protected:
    SpyBubble* Spy(MapPos pos) {
        // The cell is written directly below instead of through Insert, so its row must exist
        // first, and pos.y must fit the width of that row.
        EnsureRows(pos.x + 1);
        auto& go = engine::GameObject::Create("spy");
        auto& b = go.AddComponent<SpyBubble>();
        b.Info.bubbleColor = BubbleColor::Red;
        b.Info.mapPos = pos;
        matrix().bubbleMatrix[pos.x][pos.y] = &b;
        return &b;
    }
    SpyAttachment& Attach(Bubble& b, AttachmentType type) {
        auto& go = engine::GameObject::Create("attachment", &b.GetGameObject());
        auto& a = go.AddComponent<SpyAttachment>();
        // The type has to be set before AddAttachment, which uses it to refuse duplicates.
        a.type = type;
        a.bubble = &b;
        b.AddAttachment(a);
        return a;
    }
};

TEST_F(BubbleStates, SetStateTable) {
    struct Case {
        BubbleState from;
        BubbleState to;
        bool advances;
        bool tellsNeighbours;
    };
    using S = BubbleState;
    // A move succeeds when it goes forward in the order Idle, TriggerAttachemnt, Trigger, Matched,
    // Destroy; staying put or going back fails. Neighbours hear of a successful move unless it
    // leads to TriggerAttachemnt.
    const Case cases[] = {
        {S::Idle, S::TriggerAttachemnt, true, false}, {S::Idle, S::Trigger, true, true},
        {S::Idle, S::Matched, true, true},            {S::Idle, S::Destroy, true, true},
        {S::TriggerAttachemnt, S::Trigger, true, true}, {S::TriggerAttachemnt, S::TriggerAttachemnt, false, false},
        {S::Trigger, S::Matched, true, true},         {S::Matched, S::Matched, false, false},
        {S::Matched, S::Trigger, false, false},       {S::Matched, S::Destroy, true, true},
        {S::Destroy, S::Matched, false, false},       {S::Destroy, S::Idle, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " -> " + std::to_string(static_cast<int>(c.to)));
        matrix().Clear();
        SpyBubble* centre = Spy({1, 4});
        SpyBubble* left = Spy({1, 3});
        // Row 1 is odd, so above column 4 lie columns 4 and 5 of row 0.
        SpyBubble* above = Spy({0, 5});
        // ForceSetState skips the forward rule, so a case can start from whatever state it names.
        // It must not notify either: Matched to Matched expects no calls at the neighbours.
        centre->ForceSetState(c.from);
        centre->IsStateChange();  // clear

        EXPECT_EQ(centre->SetState(c.to), c.advances);
        EXPECT_EQ(centre->GetState(), c.advances ? c.to : c.from);
        EXPECT_EQ(centre->IsStateChange(), c.advances);
        EXPECT_FALSE(centre->IsStateChange()) << "reading clears the flag";
        const int told = c.tellsNeighbours ? 1 : 0;
        EXPECT_EQ(left->aroundCalls, told);
        EXPECT_EQ(above->aroundCalls, told);
        if (c.tellsNeighbours) {
            EXPECT_EQ(left->stateOfTriggerWhenTold, c.from) << "told before the state is stored";
        }
    }
}

TEST_F(BubbleStates, OnMatchedRecordsTheTriggerOnlyOnce) {
    SpyBubble* b = Spy({0, 0});
    SpyAttachment& a = Attach(*b, AttachmentType::Ice);
    Bubble* first = Make({3, 3});
    Bubble* second = Make({3, 4});
    b->OnMatched(first);
    // The bubble is already Matched, so this call changes nothing: the first trigger stays and the
    // attachment is not asked again.
    b->OnMatched(second);
    EXPECT_EQ(b->Info.TriggerBubble.Get(), first);
    EXPECT_EQ(a.asked, (std::vector<AttachDetectType>{AttachDetectType::Matched}));
}

TEST_F(BubbleStates, CloudedNeighbourAnswersAroundDetection) {
    SpyBubble* shot = Spy({0, 0});
    SpyBubble* clouded = Spy({0, 1});
    SpyBubble* bare = Spy({1, 0});
    SpyAttachment& cloud = Attach(*clouded, AttachmentType::Cloud);
    // This tells both neighbours. The cloud makes its bubble respond by moving to
    // TriggerAttachemnt, while bare, with nothing attached, stays idle.
    shot->SetState(BubbleState::Matched);
    EXPECT_EQ(clouded->GetState(), BubbleState::TriggerAttachemnt);
    EXPECT_EQ(bare->GetState(), BubbleState::Idle);
    EXPECT_EQ(cloud.asked, (std::vector<AttachDetectType>{AttachDetectType::Around}));
    EXPECT_EQ(shot->aroundCalls, 0) << "the clouded bubble's own move to 5 tells nobody";

    // Already popped: the state stays, the cloud is still asked.
    clouded->ForceSetState(BubbleState::Matched);
    clouded->OnAroundDetected(shot);
    EXPECT_EQ(clouded->GetState(), BubbleState::Matched);
    EXPECT_EQ(cloud.asked.size(), 2u);
}

TEST_F(BubbleStates, AddAttachmentRefusesASecondOfAType) {
    SpyBubble* b = Spy({0, 0});
    Attach(*b, AttachmentType::Net);
    auto& go = engine::GameObject::Create("second");
    auto& again = go.AddComponent<SpyAttachment>();
    // A different object with a different parent but the same type: the refusal goes by type
    // alone.
    again.type = AttachmentType::Net;
    engine::ScopedLogCapture log;
    EXPECT_FALSE(b->AddAttachment(again));
    EXPECT_EQ(b->Attachments().size(), 1u);
    EXPECT_TRUE(log.Contains("already has the attachment Net", engine::LogLevel::Error));
}

TEST_F(BubbleStates, BaseIsDestroyOnlyFromMatched) {
    SpyBubble* b = Spy({0, 0});
    // SpyBubble does not override IsDestroy, so this tests the base rule, which is true from
    // Matched onwards.
    for (BubbleState s : {BubbleState::Idle, BubbleState::TriggerAttachemnt, BubbleState::Trigger}) {
        b->ForceSetState(s);
        EXPECT_FALSE(b->IsDestroy());
    }
    b->ForceSetState(BubbleState::Matched);
    EXPECT_TRUE(b->IsDestroy());
    b->ForceSetState(BubbleState::Destroy);
    EXPECT_TRUE(b->IsDestroy());
}

TEST_F(BubbleStates, PlayAnimByState) {
    SpyBubble* absorbed = Spy({0, 0});
    SpyAttachment& ice = Attach(*absorbed, AttachmentType::Ice);
    absorbed->ForceSetState(BubbleState::TriggerAttachemnt);
    absorbed->PlayAnim();
    EXPECT_EQ(ice.anims, 1);
    EXPECT_FALSE(absorbed->IsMarkedForDestroy()) << "only the attachments animate";

    SpyBubble* popped = Spy({0, 1});
    popped->ForceSetState(BubbleState::Matched);
    popped->PlayAnim();
    EXPECT_TRUE(popped->GetGameObject().IsMarkedForDestroy());
    // Holds without an engine step: the cell counts as empty as soon as PlayAnim returns.
    EXPECT_FALSE(matrix().IsNotEmpty(0, 1));
}

TEST_F(BubbleStates, AimHighlights) {
    struct Case {
        bool hasStatic, hasDynamic;
        SkillType skill;
        bool direct;
        bool staticShown, dynamicShown;
    };
    // In these cases the dynamic effect goes with Special, and the static one shows unless a
    // Special skill aims indirectly. A Normal aim at a bubble without a static effect shows
    // nothing rather than falling back to the dynamic one.
    const Case cases[] = {
        {true, true, SkillType::Normal, false, true, false},  {true, true, SkillType::Special, false, false, true},
        {true, true, SkillType::Special, true, true, true},   {true, true, SkillType::Global, true, false, false},
        {false, true, SkillType::Normal, false, false, false}, {false, true, SkillType::Special, true, false, true},
    };
    for (const Case& c : cases) {
        SpyBubble* b = Spy({0, 0});
        engine::GameObject* st = nullptr;
        engine::GameObject* dy = nullptr;
        if (c.hasStatic) {
            st = &engine::GameObject::Create("static", &b->GetGameObject());
            // Both effects start hidden, so one that is active later was switched on by AimedAnim.
            // A missing effect leaves its pointer unset, which AimedAnim and CancelAimed must
            // accept.
            st->SetActive(false);
            b->selectedStaticFx = st;
        }
        if (c.hasDynamic) {
            dy = &engine::GameObject::Create("dynamic", &b->GetGameObject());
            dy->SetActive(false);
            b->selectedDynamicFx = dy;
        }
        b->AimedAnim(c.skill, c.direct);
        if (st) {
            EXPECT_EQ(st->IsActiveSelf(), c.staticShown);
        }
        if (dy) {
            EXPECT_EQ(dy->IsActiveSelf(), c.dynamicShown);
        }
        b->CancelAimed();
        if (st) {
            EXPECT_FALSE(st->IsActiveSelf());
        }
        if (dy) {
            EXPECT_FALSE(dy->IsActiveSelf());
        }
    }
}

TEST_F(BubbleStates, ScoreTextWhenTheBubbleGoesAlone) {
    auto& sinkGo = engine::GameObject::Create("scores");
    auto& sink = sinkGo.AddComponent<ScoreSpy>();
    Battle::ScoresTextSink::SetCurrent(&sink);

    SpyBubble* shown = Spy({0, 0});
    shown->Info.scores = 50;
    // DestroyImmediate ends the bubble at once, so the text can be checked on the next line; the
    // Destroy of the board further down takes effect in ProcessDestroys.
    engine::DestroyImmediate(shown->GetGameObject());
    EXPECT_EQ(sink.shown, (std::vector<std::string>{"50"}));

    SpyBubble* hidden = Spy({0, 1});
    hidden->Info.IsShowEffect = false;
    engine::DestroyImmediate(hidden->GetGameObject());

    auto& board = engine::GameObject::Create("board");
    auto& child = engine::GameObject::Create("bubble", &board);
    // This bubble has a score and keeps the default effect setting, so the missing text can be put
    // down to its going with the board.
    child.AddComponent<SpyBubble>().Info.scores = 100;
    engine::Destroy(board);
    engine::World::ProcessDestroys();
    EXPECT_EQ(sink.shown.size(), 1u) << "a bubble that goes with its board shows nothing";
    // The current sink is shared state that outlives this test, so it is unset before the object
    // behind the pointer goes away.
    Battle::ScoresTextSink::SetCurrent(nullptr);
}

}  // namespace
}  // namespace battle_test

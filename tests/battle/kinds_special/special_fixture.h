/*
 * Builds small boards of special bubbles by hand for turn tests. Put grows the matrix and stores
 * one bubble in a cell, PutDouble and Ice add to a bubble once it is made, and Ready then sets
 * positions, slots and the rule objects. Ready has to come after the cells are laid, since it
 * places the bubbles the matrix holds at that moment and works from the row count at that time.
 * Task steps reported during a test are added up in tasks, through the sink that SetUp hooks up.
 */
#pragma once
// The turn fixture with the special kinds: a grid laid cell by cell, each kind built from
// its rules class, an ice stand-in, and a record of the task steps the kinds report.

#include <map>
#include <string>
#include <vector>

#include "battle/bubbles/arrow_bubble.h"
#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/boom_bubble.h"
#include "battle/bubbles/brush_bubble.h"
#include "battle/bubbles/double_color_bubble.h"
#include "battle/bubbles/lightning_bubble.h"
#include "battle/bubbles/paintball_bubble.h"
#include "battle/bubbles/rocket_bubble.h"
#include "battle/bubbles/windmill_bubble.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"
#include "tests/battle/turn/turn_fixture.h"

namespace special_test {

using namespace turn_test;
using Battle::Bubble::SkillType;
namespace BB = Battle::Bubble;

// Empty leaf classes give the rules bases a type that AddComponent can create; they override
// nothing, so the behaviour under test is that of the base class.
class TestBoom final : public BB::BoomBubbleBase {};
class TestRocket final : public BB::RocketBubbleBase {};
class TestBrush final : public BB::BrushBubbleBase {};
class TestPaintball final : public BB::PaintballBubbleBase {};
class TestLightning final : public BB::LightningBubbleBase {};
class TestDouble final : public BB::DoubleColorBubbleBase {};
class TestArrow final : public BB::ArrowBubbleBase {};
class TestWindmill final : public BB::WindmillBubbleBase {};

// Counts every pop that reaches it; otherwise a colourless bubble with the base rules.
class CountingBubble final : public BubbleT {
public:
    // The count goes up before the base rule runs, so it already includes this call while the base
    // rule works. A repeated call on the same bubble counts again.
    void OnMatched(BubbleT* trigger) override {
        ++matchedCalls;
        BubbleT::OnMatched(trigger);
    }
    int matchedCalls = 0;
};

// Absorbs the first match the way ice does: the state goes back to TriggerAttachemnt.
class TestIce final : public BB::BaseAttachment {
public:
    // Once DoTrigger has set isTrigger this answers false, so a second match passes the ice by.
    bool IsTriggerAttachment(BB::AttachDetectType type) override {
        return type == BB::AttachDetectType::Matched && !isTrigger;
    }
    // Works through the link that Ice sets on the attachment; without a bubble only the flag
    // changes.
    void DoTrigger() override {
        isTrigger = true;
        if (BubbleT* b = bubble.Get()) b->ForceSetState(BubbleState::TriggerAttachemnt);
    }
    void TriggerAnim() override {}
};

// Codes beyond the level codes for the test-only bubbles.
inline constexpr int kCounting = 1000;

class SpecialTest : public TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        // Hooked up after the base set-up, so nothing done there can replace this function. The
        // map starts a new type at zero, and a type that was never reported has no entry.
        taskSink->fn = [this](const Manager::TaskEventArg& arg) {
            ++tasks[arg.dailyTaskType];
        };
    }

    void TearDown() override {
        TurnTest::TearDown();
    }

    // The bubble of a kind, with the template values the rules expect.
    virtual BubbleT* MakeSpecial(int code, engine::GameObject& go) {
        // A code without a case gives null, which sends Put to the turn fixture's MakeKind. Codes
        // 61 to 64 share one class and differ by the bubbleType that Put writes. A derived fixture
        // can override this to supply other classes.
        switch (code) {
            case 51: return &go.AddComponent<TestBoom>();
            case 52: return &go.AddComponent<TestRocket>();
            case 58: return &go.AddComponent<TestBrush>();
            case 54: return &go.AddComponent<TestLightning>();
            case 56: return &go.AddComponent<TestPaintball>();
            case 60: return &go.AddComponent<TestDouble>();
            case 61: case 62: case 63: case 64: return &go.AddComponent<TestArrow>();
            case 80: return &go.AddComponent<TestWindmill>();
            case kCounting: return &go.AddComponent<CountingBubble>();
            default: return nullptr;
        }
    }

    // pos.x is the row and pos.y the column. Rows are added until the count passes pos.x, so a
    // bubble in row 2 needs at least three rows. Lay a cell once: a second Put replaces the stored
    // pointer and leaves the earlier object in the scene.
    BubbleT& Put(int code, MapPos pos, SkillType skill = SkillType::Normal) {
        while (matrix().BubbleMatrixRow() <= pos.x) matrix().AddRow(MapPos{matrix().BubbleMatrixRow(), 0});
        auto& go = engine::GameObject::Create("k" + std::to_string(code), &board->GetGameObject());
        BubbleT* b = MakeSpecial(code, go);
        if (b) {
            b->Info.bubbleType = static_cast<BubbleType>(code);
            b->Info.skillType = skill;
            // These codes become Special whatever the caller passed; 56, 60, 80 and kCounting keep
            // the skill argument.
            if (code == 51 || code == 52 || code == 58 || code == 54 || (code >= 61 && code <= 64)) {
                b->Info.skillType = SkillType::Special;
            }
            // Code 54 gets both flags and 56 only the next-round one. They are set by hand because
            // the component is added directly and no template fills them in.
            if (code == 54 || code == 56) b->Info.IsNextRoundTrigger = true;
            if (code == 54) b->Info.CanDropTrigger = true;
        } else {
            // Without a bubble component the object is of no use, so it goes and MakeKind supplies
            // a whole bubble. The skill argument is not applied on this path.
            engine::Destroy(go);
            b = &MakeKind(code, &board->GetGameObject());
        }
        AddPicture(*b);
        if (!b->GetGameObject().GetComponent<engine::CircleCollider2D>()) {
            b->bubbleCollider = b->GetGameObject().AddComponent<engine::CircleCollider2D>(0.29f);
        }
        // The position in Info and the matrix cell must agree, because Ready places a bubble by
        // its mapPos and not by the cell it was found in.
        b->Info.mapPos = pos;
        matrix().bubbleMatrix[pos.x][pos.y] = b;
        return *b;
    }

    // Leaves an existing picture alone. The added one is bubble_blue for whatever kind lacks a
    // sprite, so its name says nothing about the bubble's code.
    static void AddPicture(BubbleT& b) {
        if (b.bubbleSprite.Get()) return;
        auto& pic = engine::GameObject::Create("Sprite", &b.GetGameObject());
        b.bubbleSprite = pic.AddComponent<engine::SpriteRenderer>(std::string("bubble_blue"));
    }

    // Slots, positions and the board's rules once the cells are laid.
    void Ready() {
        const int rows = matrix().BubbleMatrixRow();
        const float w = Battle::Board::bubbleWidth, h = Battle::Board::bubbleHeight;
        for (BubbleT* b : matrix().Bubbles()) {
            const engine::Vec2 p = BubbleMatrix::SlotPosition(b->Info.mapPos, rows, w, h);
            b->GetTransform().SetLocalPosition({p.x, p.y, 0.f});
        }
        matrix().InitBubbleSlot(w, h);
        board->isEndGame = false;
        // Calling Ready again replaces both rule objects, so the victory check and the score
        // calculation start afresh.
        board->victoryCondition = Battle::MakeVictoryCondition(Battle::GameMode::Normal, matrix(), {});
        board->scoreCalculation = std::make_unique<Battle::ScoreCalculation>(DefaultInfo());
    }

    // A double-colour bubble with its two colours and its half picture.
    TestDouble& PutDouble(MapPos pos, BubbleColor main, BubbleColor other) {
        // The cast relies on code 60 giving a TestDouble; an override of MakeSpecial must keep
        // that.
        auto& d = static_cast<TestDouble&>(Put(60, pos));
        d.Info.bubbleColor = main;
        d.Info.anotherColor = other;
        auto& half = engine::GameObject::Create("Half", &d.GetGameObject());
        d.anotherColor = half.AddComponent<engine::SpriteRenderer>(std::string("bubble_red_half"));
        return d;
    }

    static void Ice(BubbleT& b) {
        auto& go = engine::GameObject::Create("Ice", &b.GetGameObject());
        auto& ice = go.AddComponent<TestIce>();
        // Type and bubble are set before AddAttachment, so the bubble receives a finished
        // attachment.
        ice.type = Battle::AttachmentType::Ice;
        ice.bubble = &b;
        b.AddAttachment(ice);
    }

    std::map<Manager::DailyTaskType, int> tasks;
};

}  // namespace special_test

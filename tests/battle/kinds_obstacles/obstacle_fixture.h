#pragma once
// The obstacle kinds and the attachments on a real board and turn (the turn fixture), built
// from their rule classes directly, with spies for score texts, sounds and task steps.

#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/bubbles/air_bubble.h"
#include "battle/bubbles/base_attachment.h"
#include "battle/bubbles/bubble_anim.h"
#include "battle/bubbles/cloud_attachment.h"
#include "battle/bubbles/ice_attachment.h"
#include "battle/bubbles/net_attachment.h"
#include "battle/bubbles/random_attachment.h"
#include "battle/bubbles/road_block_bubble.h"
#include "battle/bubbles/scores_text_sink.h"
#include "battle/bubbles/shell_attachment.h"
#include "battle/bubbles/slate_bubble.h"
#include "battle/bubbles/spiked_bubble.h"
#include "battle/bubbles/stone_bubble.h"
#include "engine/object/layers.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "tests/battle/turn/turn_fixture.h"
#include "tests/battle/fake_battle_services.h"

namespace obstacle_test {

using Battle::AttachmentType;
using Battle::BubbleMatrix;
using Battle::BubbleType;
using Battle::MapPos;
using Battle::Bubble::BubbleColor;
using Battle::Bubble::BubbleState;
using Battle::Bubble::SkillType;
using BubbleT = Battle::Bubble::Bubble;

// Pops its neighbours with itself as trigger when it pops, once (a boom stand-in; its skill
// type and kind are set per test).
class BlastBubble final : public BubbleT {
public:
    void OnMatched(BubbleT* trigger) override {
        BubbleT::OnMatched(trigger);
        if (!IsStateChange()) return;
        for (BubbleT* n : BubbleMatrix::Instance().FindNeighbours(Info.mapPos)) {
            if (n != this) n->OnMatched(this);
        }
    }
};

class ScoreSpy final : public Battle::ScoresTextSink {
public:
    void Play(const std::string& text, engine::Vec3) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class ObstacleTest : public turn_test::TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        auto& sinkGo = engine::GameObject::Create("Scores");
        scores = &sinkGo.AddComponent<ScoreSpy>();
        Battle::ScoresTextSink::SetCurrent(scores);
        soundScope.emplace(soundRecorder);
        soundRecorder.sounds = &sounds;
        taskSink->fn = [this](const Manager::TaskEventArg& arg) {
            if (arg.dailyTaskType == Manager::DailyTaskType::TrigAir) airSteps += arg.taskProgress;
        };
        engine::Layers::Add("Bubble");
    }
    void TearDown() override {
        soundScope.reset();
        TurnTest::TearDown();
    }

    // The obstacle kinds by their codes; colour and collectable codes as in the turn tests.
    static BubbleT& MakeObstacle(int code, engine::GameObject* parent) {
        const bool obstacle = code == 53 || code == 55 || code == 57 || code == 59 || (code >= 81 && code <= 84);
        if (!obstacle) return MakeKind(code, parent);
        auto& go = engine::GameObject::Create("bubble" + std::to_string(code), parent);
        BubbleT* b = nullptr;
        switch (code) {
            case 53: b = &go.AddComponent<Battle::Bubble::RoadBlockBubbleBase>(); break;
            case 55: b = &go.AddComponent<Battle::Bubble::StoneBubbleBase>(); break;
            case 57: b = &go.AddComponent<Battle::Bubble::AirBubbleBase>(); break;
            case 59: b = &go.AddComponent<Battle::Bubble::SpikedBubbleBase>(); break;
            case 81: b = &go.AddComponent<Battle::Bubble::SlatePlaceholderBase>(); break;
            case 82: case 83: case 84: b = &go.AddComponent<Battle::Bubble::SlateBubbleBase>(); break;
            default: b = &go.AddComponent<Battle::Bubble::SlateBubbleBase>(); break;
        }
        b->Info.bubbleType = static_cast<BubbleType>(code);
        if (code == 57) {
            go.SetLayer(engine::Layers::kIgnoreRaycast);
            b->bubbleCollider = go.AddComponent<engine::CircleCollider2D>(0.29f);
        }
        return *b;
    }

    BubbleT& Put(int code, MapPos pos) {
        BubbleT& b = MakeObstacle(code, &board->GetGameObject());
        Place(b, pos);
        return b;
    }
    // A blast stand-in of this skill type and kind.
    BlastBubble& PutBlast(MapPos pos, SkillType skill, BubbleType type = BubbleType::Boom) {
        auto& go = engine::GameObject::Create("blast", &board->GetGameObject());
        auto& b = go.AddComponent<BlastBubble>();
        b.Info.bubbleType = type;
        b.Info.skillType = skill;
        Place(b, pos);
        return b;
    }
    // Puts the bubble straight into its cell, growing the grid to reach it.
    void Place(BubbleT& b, MapPos pos) {
        while (matrix().BubbleMatrixRow() <= pos.x) matrix().AddRow(MapPos{matrix().BubbleMatrixRow(), 0});
        b.Info.mapPos = pos;
        matrix().bubbleMatrix[pos.x][pos.y] = &b;
        const engine::Vec2 p = BubbleMatrix::SlotPosition(pos, 8, Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
        b.GetTransform().SetLocalPosition({p.x, p.y, 0.f});
    }

    // Hangs an attachment on the bubble the way the board does: a child object with a
    // picture, registered with the bubble.
    template <class A>
    A& Attach(BubbleT& b, AttachmentType type) {
        auto& go = engine::GameObject::Create("attachment", &b.GetGameObject());
        auto& a = go.AddComponent<A>();
        a.type = type;
        auto& picture = engine::GameObject::Create("Sprite", &go);
        picture.AddComponent<engine::SpriteRenderer>(std::string("ring"));
        EXPECT_TRUE(b.AddAttachment(a));
        a.bubble = &b;
        return a;
    }
    static engine::SpriteRenderer* Picture(Battle::Bubble::BaseAttachment& a) {
        return a.GetGameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
    }

    void Ready(std::vector<BubbleType> colors = {BubbleType::Red, BubbleType::Blue}) {
        matrix().InitBubbleSlot(Battle::Board::bubbleWidth, Battle::Board::bubbleHeight);
        board->victoryCondition = Battle::MakeVictoryCondition(Battle::GameMode::Normal, matrix(), {});
        board->scoreCalculation = std::make_unique<Battle::ScoreCalculation>(DefaultInfo());
        board->currentLevelBubbleColors = std::move(colors);
        eng.Step(1);  // the attachments start listening
    }

    // A flying shot: a body that moves from `from` to `to` (world) over the frames.
    engine::GameObject& FlyShot(engine::Vec2 from, engine::Vec2 to, int frames) {
        auto& go = engine::GameObject::Create("shot");
        go.GetTransform().SetPosition({from.x, from.y, 0.f});
        go.AddComponent<engine::CircleCollider2D>(0.29f);
        go.AddComponent<engine::Rigidbody2D>().SetKinematic(true);
        eng.Step(1);
        for (int i = 1; i <= frames; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(frames);
            go.GetComponent<engine::Rigidbody2D>()->MovePosition(from + (to - from) * k);
            eng.Step(1);
        }
        return go;
    }

    static engine::Vec2 World(const BubbleT& b) { return b.GetTransform().Position().XY(); }

    ScoreSpy* scores = nullptr;
    std::vector<std::string> sounds;
    battle_test::SoundRecorder soundRecorder;
    std::optional<Common::Services::Scope<Battle::Bubble::BubbleAnim::ISoundEffects>> soundScope;
    int airSteps = 0;
};

}  // namespace obstacle_test

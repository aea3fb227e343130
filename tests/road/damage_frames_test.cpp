// The game's own screens drawn by damage rectangles equal the same frames drawn whole,
// pixel for pixel: the menu as it idles, a panel popping in, a battle turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>
#include <string>

#include "engine/loop/engine.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "tests/road/road_game.h"
#include "tests/support/pixels.h"

namespace road {
namespace {

// Draws every frame on two offscreen outputs, one by damage and one whole, and counts the
// frames whose pixels differ.
class TwoOutputs {
public:
    // Both outputs get the same options, so their pixels can be compared one to one. The hook is
    // registered at once but does nothing until Watch(true), which lets a test check Ready()
    // first.
    TwoOutputs() {
        engine::SdlRendererOptions o;
        o.width = 1080;
        o.height = 1920;
        o.offscreen = true;
        part_ = engine::SdlRenderer::Create(o);
        whole_ = engine::SdlRenderer::Create(o);
        hook_ = engine::Engine::AddHook(engine::FramePhase::Render, [this] {
            if (on_) Compare();
        });
    }
    ~TwoOutputs() {
        // The hook holds this object's address, so it has to go before the object does. The body
        // runs before part_ and whole_ are destroyed, so the pipeline is reset while both outputs
        // still exist.
        engine::Engine::RemoveHook(hook_);
        engine::RenderPipeline::SetDrawByDamage(true);
        engine::RenderPipeline::ForgetKeptFrames();
    }
    // Must hold before Watch(true), because Compare dereferences both outputs without a check.
    bool Ready() const { return part_ && whole_; }
    void Watch(bool on) { on_ = on; }
    int Frames() const { return frames_; }
    int PartialFrames() const { return partialFrames_; }
    const std::string& FirstDifference() const { return first_; }

private:
    // Draws the same moment twice within one Render hook, so nothing in the scene moves between
    // the two pictures.
    void Compare() {
        engine::RenderPipeline::SetDrawByDamage(true);
        engine::RenderPipeline::RenderFrame(*part_);
        // Read before the second RenderFrame, since both calls describe the last frame drawn; the
        // rectangles are copied for the same reason.
        const bool partial = !engine::RenderPipeline::LastFrameWhole();
        const std::vector<engine::PixelRect> drawn = engine::RenderPipeline::LastDamage();
        engine::RenderPipeline::SetDrawByDamage(false);
        engine::RenderPipeline::RenderFrame(*whole_);
        engine::RenderPipeline::SetDrawByDamage(true);
        ++frames_;
        partialFrames_ += partial;
        // Only the first difference is kept. Later frames are still drawn and counted but no
        // longer compared, so the saved pictures belong to the frame named in the message.
        if (!first_.empty()) return;
        const std::string differs = test_world::PixelDifference(part_->ReadPixels(), whole_->ReadPixels(), part_->Width());
        if (differs.empty()) return;
        first_ = "frame " + std::to_string(frames_) + ": " + differs + "; drawn:";
        for (const engine::PixelRect& r : drawn) {
            // A rectangle at x 10, y 20, 30 wide and 40 high is written as " 10,20 30x40".
            first_ += " " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
        }
        // Both pictures for a look, in the temporary folder.
        part_->SavePng(std::filesystem::temp_directory_path() / "damage_part.png");
        whole_->SavePng(std::filesystem::temp_directory_path() / "damage_whole.png");
    }

    std::unique_ptr<engine::SdlRenderer> part_;
    std::unique_ptr<engine::SdlRenderer> whole_;
    int hook_ = 0;
    bool on_ = false;
    int frames_ = 0;
    int partialFrames_ = 0;
    std::string first_;
};

ReturningPlayer Player() {
    ReturningPlayer p;
    p.level = 5;
    p.coins = 1600;
    return p;
}

TEST(RoadDamage, TheIdleMenuAndALevelPanelPoppingInMatchTheWholeFrames) {
    DataFolder data;
    data.WriteReturningPlayer(Player());
    RoadGame game(data.Path());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForScene("Main", 30.0));
    game.CloseOpenPanels();
    game.StepSeconds(1.0);
    // Created only after the menu has settled, so the frames of loading and closing panels are not
    // compared.
    TwoOutputs out;
    ASSERT_TRUE(out.Ready());
    out.Watch(true);
    game.StepSeconds(1.0);
    // Checked before the tap so that a fault of the idle menu is reported under its own name; a
    // difference found here would also fail the later check.
    EXPECT_EQ(out.FirstDifference(), "") << "the idle menu";
    std::optional<engine::ui::UiDumpNode> node = game.LevelNode(5);
    ASSERT_TRUE(node && !node->covered) << "level 5 on the map";
    game.Tap(node->Center());
    game.StepSeconds(1.0);
    EXPECT_TRUE(game.Node("PlayPanel/Popup")) << "the level's panel is open";
    EXPECT_EQ(out.FirstDifference(), "") << "the panel's pop-in";
    // Without this the test would pass even if every frame had been drawn whole, comparing whole
    // frames with whole frames.
    EXPECT_GT(out.PartialFrames(), 0) << "some frames were drawn by damage";
}

TEST(RoadDamage, ABattleTurnMatchesTheWholeFrames) {
    DataFolder data;
    data.WriteReturningPlayer(Player());
    RoadGame game(data.Path());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForScene("Main", 30.0));
    game.CloseOpenPanels();
    ASSERT_TRUE(game.StartLevelFromMenu(5));
    game.StepSeconds(1.0);
    TwoOutputs out;
    ASSERT_TRUE(out.Ready());
    out.Watch(true);
    // A few still frames of the board are compared before the shot sets it moving.
    game.StepSeconds(0.3);
    // A shot at the board: it flies, lands, and the next bubble comes up.
    game.Tap({540.f, 760.f});
    game.StepSeconds(2.5);
    EXPECT_EQ(out.FirstDifference(), "") << "the battle turn";
    EXPECT_GT(out.PartialFrames(), 0) << "some frames were drawn by damage";
}

}  // namespace
}  // namespace road

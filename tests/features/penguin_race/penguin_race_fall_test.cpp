// The race panel's fall after a lost race level, as drawn frame by frame into the null
// renderer: the rivals that jump on, the old ones and the player's penguin that fall off,
// and the floe that melts away.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/battle_services.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/services.h"
#include "core/settings_store_manager.h"
#include "engine/base/date_time.h"
#include "engine/base/random.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/render/null_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_look.h"
#include "engine/ui/ui_renderer.h"
#include "features/events/event_features.h"
#include "features/penguin_race/penguin_race.h"
#include "features/penguin_race/penguin_race_panels.h"
#include "shell/menu/menu_services.h"
#include "tests/core/core_test_support.h"
#include "tests/support/test_world.h"

namespace {

using Manager::PenguinRace;

// A sprite's bounding box as it was drawn, in the renderer's pixels, with the alpha of its colour.
struct Drawn {
    engine::Vec2 centre;
    float width = 0.f;
    float alpha = 1.f;
};

// One frame: the penguins drawn (rivals and the player's) and the floes.
struct Frame {
    // Seconds on the fixture's clock, which starts at 0 and moves only in Record.
    double at = 0.0;
    std::vector<Drawn> rivals, floes;
    std::vector<Drawn> player;
};

// Takes the smallest and largest corner coordinates, starting from limits that the first corner
// replaces. The width is positive for a mirrored sprite too, so it cannot tell which way a penguin
// faces.
Drawn Box(const engine::NullRenderer::Call& call) {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const engine::Vec2& c : call.quad.corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return {{(left + right) / 2.f, (top + bottom) / 2.f}, right - left, call.color.a};
}

class PenguinRaceFallTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 3, 12, 0, 0));
        // A fixed seed makes the random choices, and so the recorded frames, the same in each run.
        engine::Random::Seed(108);
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Features::RegisterEventScenes();
    }
    // What the test provides by reference is withdrawn before its holders go.
    void TearDown() override {
        Common::Services::Withdraw<Battle::IBattlePanels>();
        Common::Services::Withdraw<Shell::IMenuFeatures>();
    }
    // Renders the canvases once and sorts the sprites by name and width. Wider rival pictures are
    // left out, and a floe counts only at its full width of about 420, so none is listed while the
    // panel is still scaled down.
    Frame Draw() {
        Frame f;
        f.at = clock;
        renderer.BeginFrame();
        engine::UiRenderer::DrawCanvases(renderer);
        renderer.EndFrame();
        for (const auto& call : renderer.Calls()) {
            if (call.kind != engine::NullRenderer::Kind::Sprite) continue;
            const Drawn d = Box(call);
            if (call.name == "penguin_rival" && d.width < 100.f) f.rivals.push_back(d);
            if (call.name == "penguin") f.player.push_back(d);
            if ((call.name == "floe" || call.name == "floe_goal") && std::abs(d.width - 420.f) < 3.f) f.floes.push_back(d);
        }
        return f;
    }
    // Steps, advances the clock and then draws, so frame i is stamped (i + 1) / 60 s: index 59 is
    // the frame at one second, and 3.2 s give 192 frames.
    std::vector<Frame> Record(double seconds) {
        std::vector<Frame> frames;
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            eng.Step();
            clock += eng.FrameSeconds();
            frames.push_back(Draw());
        }
        return frames;
    }

    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
    engine::NullRenderer renderer{1080, 1920};
    double clock = 0.0;
};

TEST_F(PenguinRaceFallTest, RivalsJumpOnThenTheOldOnesAndThePlayerFallOffAndTheFloeMelts) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("PenguinComeHomePanel"));
    eng.Step(2);
    if (auto* entry = engine::FindObjectOfType<UI::Panel::PenguinComeHomePanel>()) entry->Hide();
    eng.StepMs(500);
    Features::ProvideEventFeatures();
    PenguinRace::Start(engine::WallClock::Now());
    for (int i = 0; i < 3; ++i) PenguinRace::OnLevelWon();
    // Replaces the number the three wins left, so the text below is known exactly.
    Common::SettingsStoreManager::SetInt(PenguinRace::Penguins, 20);
    PenguinRace::OnGiveUp(engine::WallClock::Now());
    ASSERT_TRUE(Common::Services::Get<Battle::IBattlePanels>().ShowPenguinRaceFailed());
    auto* race = engine::FindObjectOfType<UI::Panel::PenguinRacePanel>(true);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->penguinText->GetText(), "20/50") << "the rivals left when the level was lost";
    EXPECT_EQ(race->levelText->GetText(), "3/7");

    // Long enough for the whole fall: the copies land at about 1.4 s and the floe is gone a second
    // later, which leaves some 0.8 s for the final state to settle.
    const std::vector<Frame> frames = Record(3.2);
    // A second in, the panel has popped in and the floes still stand: 3 to 7, floe 3 the
    // lowest on the screen and floe 4 the next one up.
    const Frame& settled = frames[59];
    ASSERT_EQ(settled.floes.size(), 5u);
    std::vector<Drawn> floes = settled.floes;
    // Screen y grows downwards, so the largest y, the lowest floe, comes first.
    std::sort(floes.begin(), floes.end(), [](const Drawn& a, const Drawn& b) { return a.centre.y > b.centre.y; });
    const Drawn lost = floes[0], next = floes[1];
    ASSERT_EQ(settled.player.size(), 1u);
    const float playerWidth = settled.player[0].width;
    // Rivals stand 30 px above a floe's centre, give or take 4, and up to 130 px to either side.
    // The width limit leaves out those already shrinking in their fall.
    auto onFloe = [](const std::vector<Drawn>& rivals, const Drawn& floe) {
        int n = 0;
        for (const Drawn& r : rivals)
            if (std::abs(r.centre.y - (floe.centre.y - 30.f)) < 4.f && std::abs(r.centre.x - floe.centre.x) < 130.f &&
                r.width > 50.f)
                ++n;
        return n;
    };
    // Where the five rivals stand at the end.
    const std::vector<Drawn> finals = frames.back().rivals;
    // Counts how many of the final places are taken in a frame. The break lets each place count
    // once, even if two rivals overlap there. Comparing with the last frame spares the test from
    // knowing the landing spots.
    auto standing = [&](const std::vector<Drawn>& rivals) {
        int n = 0;
        for (const Drawn& want : finals)
            for (const Drawn& r : rivals)
                if (std::abs(r.centre.x - want.centre.x) < 1.5f && std::abs(r.centre.y - want.centre.y) < 1.5f) {
                    ++n;
                    break;
                }
        return n;
    };
    // Each of these holds the time of the first frame in which the event was seen, or -1 if it
    // never was. As landed is required to be above 0, an event that never came also fails its
    // comparison with landed.
    double landed = -1, oldShrink = -1, playerShrink = -1, floeFade = -1, floeGone = -1;
    size_t most = 0;
    for (const Frame& f : frames) {
        most = std::max(most, f.rivals.size());
        if (landed < 0 && f.at > 1.0 && standing(f.rivals) == 5) landed = f.at;
        // The search starts in the landing frame itself. If an old rival were already shrinking
        // then, both times would be equal and the strict comparison below would fail. Widths under
        // half a pixel are ignored as already gone.
        if (landed > 0 && oldShrink < 0)
            for (const Drawn& r : f.rivals)
                if (r.width < 55.f && r.width > 0.5f) oldShrink = f.at;
        if (f.at <= settled.at) continue;  // the panel is still popping in
        if (playerShrink < 0 && !f.player.empty() && f.player[0].width < playerWidth - 2.f) playerShrink = f.at;
        // The lost floe is looked up by its settled position, since its index in the list says
        // nothing once floes stop being drawn.
        const auto floe = std::find_if(f.floes.begin(), f.floes.end(), [&](const Drawn& d) {
            return std::abs(d.centre.y - lost.centre.y) < 2.f && std::abs(d.centre.x - lost.centre.x) < 2.f;
        });
        if (floe != f.floes.end() && floeFade < 0 && floe->alpha < 0.9f) floeFade = f.at;
        if (floe == f.floes.end() && floeGone < 0) floeGone = f.at;
    }
    EXPECT_EQ(most, 10u) << "five copies stand beside the five rivals shown";
    ASSERT_GT(landed, 0) << "five rivals land on the next floe";
    EXPECT_NEAR(landed, 1.4, 0.1) << "the last of them starts 0.4 s late and jumps for a second";
    ASSERT_GT(oldShrink, 0);
    EXPECT_GT(oldShrink, landed) << "the old rivals fall only once the copies have landed";
    EXPECT_GT(playerShrink, landed);
    EXPECT_GT(floeFade, landed);
    EXPECT_NEAR(floeGone, landed + 1.0, 0.1) << "the floe fades for a second and then hides";
    const Frame& last = frames.back();
    EXPECT_EQ(last.rivals.size(), 5u) << "the old rivals are gone";
    EXPECT_EQ(onFloe(last.rivals, next), 5);
    // Either outcome will do: the sprite is no longer drawn, or it has shrunk to less than a
    // pixel.
    EXPECT_TRUE(last.player.empty() || last.player[0].width < 1.f) << "the player's penguin has fallen";
    EXPECT_TRUE(race->FallDone());
    ASSERT_EQ(race->allPenguin.size(), 5u);
    for (auto& ref : race->allPenguin) {
        // A reference to a destroyed penguin must stop the test here, before it is dereferenced.
        ASSERT_TRUE(ref.Live());
        EXPECT_FLOAT_EQ(ref->GetTransform().LocalScale().x, 1.f) << "the copies face the way of floe 4";
    }
    EXPECT_EQ(PenguinRace::GetPenguins(), PenguinRace::Rivals) << "the race is reset";
}

}  // namespace

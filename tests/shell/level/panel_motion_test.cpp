// What the level panels show and play as they come in, recorded frame by frame by the null
// renderer and a recording audio device: the buttons pop in after their panel, the win
// panel's stars come one by one with their sounds, the panel bumps and coins fly, and the
// special victory's banner, reward and button grow in that order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/audio_manager.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/loader.h"
#include "engine/base/date_time.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "shell/level/battle_panels.h"
#include "shell/level/play_panel.h"
#include "tests/core/core_test_support.h"
#include "tests/shell/level/motion_recorder.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using BD = Common::Global::BattleData;
using motion_test::Draw;

class PanelMotionTest : public test_world::WorldTest {
protected:
    void SetUp() override {
        engine::WallClock::SetOverride(*engine::DateTime::TryCreate(2026, 3, 10, 12, 0, 0));
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        Common::Global::Config::save = Common::Save{};
        Common::EventCenter::Clear();
        BD::isPenguinComeHome = BD::isWowchallenge = false;
        BD::GameMode = Common::GameMode::Normal;
        BD::levelId = 12;
        Common::Global::BattleResult::isPlayAmi = false;
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        Common::PanelManager::Instance().Init(canvas);
        Common::CreateAudioManager();
        rec.Step(eng);
    }
    double Seconds(int frames) const { return frames * eng.FrameSeconds(); }
    // The draws of a sprite at the place where its last draw stands (one node of several
    // sharing the sprite).
    std::vector<Draw> AtFinalPlace(const std::string& sprite, float minHeight) const {
        std::vector<Draw> all = rec.Of(sprite);
        const Draw* last = nullptr;
        for (const Draw& d : all)
            if (d.frame == rec.Frame() && d.height >= minHeight) last = &d;
        std::vector<Draw> out;
        if (!last) return out;
        for (const Draw& d : all)
            if (std::abs(d.x - last->x) < 4.f && std::abs(d.y - last->y) < 4.f) out.push_back(d);
        return out;
    }
    // A pop-in: first seen small, grows past its size (the ease overshoots) and settles.
    static void ExpectPopIn(const std::vector<Draw>& draws, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_GT(draws.size(), 3u);
        const float final = draws.back().height;
        float peak = 0.f;
        for (const Draw& d : draws) peak = std::max(peak, d.height);
        EXPECT_LT(draws.front().height, 0.5f * final);
        EXPECT_GT(peak, 1.02f * final);
    }

    core_test::TempDataDir dir;
    motion_test::Recorder rec;
    engine::test::HeadlessEngine eng;
};

TEST_F(PanelMotionTest, PauseAndRetryButtonsPopInOnceTheirPanelHas) {
    Shell::LevelPausePanel* pause = Common::PanelManager::Instance().Obtain<Shell::LevelPausePanel>();
    ASSERT_NE(pause, nullptr);
    const int opened = rec.Frame();
    pause->Init();
    rec.StepSeconds(eng, 1.5);
    // The guide and retry buttons have sprites of their own on the panel.
    for (const char* sprite : {"button_blue", "button_yellow"}) {
        const std::vector<Draw> draws = AtFinalPlace(sprite, 50.f);
        ExpectPopIn(draws, sprite);
        ASSERT_FALSE(draws.empty());
        EXPECT_GE(Seconds(draws.front().frame - opened), Common::Panel::duration - 0.02) << sprite;
    }
    const std::vector<Draw> popup = rec.Of("panel");
    ASSERT_FALSE(popup.empty());
    EXPECT_LE(popup.front().frame, opened + 1) << "the panel itself comes first";
    EXPECT_TRUE(rec.SoundNames(opened).empty()) << "coming in is silent";
    pause->Hide();

    Shell::RetryPanel* retry = Common::PanelManager::Instance().Obtain<Shell::RetryPanel>();
    ASSERT_NE(retry, nullptr);
    const int retried = rec.Frame();
    retry->Init();
    rec.StepSeconds(eng, 0.2);
    EXPECT_FALSE(retry->retryBtn->GetGameObject().IsActiveSelf()) << "hidden while the panel pops in";
    rec.StepSeconds(eng, 1.3);
    const std::vector<Draw> draws = AtFinalPlace("button_green", 100.f);
    ExpectPopIn(draws, "retry");
    ASSERT_FALSE(draws.empty());
    EXPECT_GE(Seconds(draws.front().frame - retried), Common::Panel::duration - 0.02);
}

TEST_F(PanelMotionTest, PlayPanelStartButtonsPopIn) {
    Shell::PlayPanel* panel = Common::PanelManager::Instance().Show<Shell::PlayPanel>(7);
    ASSERT_NE(panel, nullptr);
    rec.StepSeconds(eng, 1.5);
    ExpectPopIn(AtFinalPlace("button_yellow", 100.f), "ad start");
    ExpectPopIn(AtFinalPlace("button_green", 120.f), "start");
    EXPECT_FALSE(panel->btnList[Shell::PlayPanel::kPlain]->GetGameObject().IsActiveSelf());
}

// The first star not earned is still heard; the stars earned pop in one a second apart.
TEST_F(PanelMotionTest, WinStarsSoundOneByOneUpToTheFirstUnearned) {
    struct Case {
        int stars;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {0, {"ScoreUpdate", "GameStar1"}},
        {1, {"ScoreUpdate", "GameStar1", "GameStar2"}},
        {2, {"ScoreUpdate", "GameStar1", "GameStar2", "GameStar3"}},
        {3, {"ScoreUpdate", "GameStar1", "GameStar2", "GameStar3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        const int opened = rec.Frame();  // sounds asked for before the next step count here
        Shell::WinPanel* panel =
            Common::PanelManager::Instance().Show<Shell::WinPanel>(::WinPanel::LevelWinResult{c.stars, 900});
        ASSERT_NE(panel, nullptr);
        rec.StepSeconds(eng, 0.6 + 1.0 * 3);
        EXPECT_EQ(rec.SoundNames(opened), c.sounds);
        const char* kStars[] = {"GameStar1", "GameStar2", "GameStar3"};
        int previous = -1;
        for (int k = 0; k < 3 && k <= c.stars; ++k) {
            int at = -1;
            for (const motion_test::Sound& s : rec.Sounds())
                if (s.frame >= opened && s.clip == kStars[k]) at = s.frame;
            ASSERT_GE(at, 0);
            if (previous >= 0) EXPECT_NEAR(Seconds(at - previous), 1.0, 0.05) << kStars[k];
            else EXPECT_NEAR(Seconds(at - opened), Common::Panel::duration, 0.05);
            previous = at;
        }
        ASSERT_TRUE(eng.StepUntil([&] { return panel->ButtonsUsable(); }, 60 * 10));
        EXPECT_EQ(panel->addCoinCount->GetText(), std::to_string(10 * c.stars));
        panel->Hide();
        rec.Step(eng, 2);
    }
}

TEST_F(PanelMotionTest, WinStarsPopInTheirOrderBumpThePanelAndSendCoins) {
    const int opened = rec.Frame();
    Shell::WinPanel* panel = Common::PanelManager::Instance().Show<Shell::WinPanel>(::WinPanel::LevelWinResult{2, 900});
    ASSERT_NE(panel, nullptr);
    rec.StepSeconds(eng, 4.0);
    const std::vector<Draw> stars = rec.Of("star");
    ASSERT_FALSE(stars.empty());
    // Two stars become visible, the first at its sound, the second a second later; the
    // third never shows.
    std::vector<float> places;
    std::vector<int> firstSeen;
    for (const Draw& d : stars) {
        // The panel's bump moves a star a few pixels; the stars stand 150 apart.
        auto it = std::find_if(places.begin(), places.end(), [&](float x) { return std::abs(x - d.x) < 40.f; });
        if (it == places.end()) {
            places.push_back(d.x);
            firstSeen.push_back(d.frame);
        }
    }
    ASSERT_EQ(places.size(), 2u);
    EXPECT_LT(places[0], places[1]) << "left star first";
    EXPECT_NEAR(Seconds(firstSeen[0] - rec.FirstFrameOf("GameStar1")), 0.0, 0.05);
    EXPECT_NEAR(Seconds(firstSeen[1] - firstSeen[0]), 1.0, 0.05);
    // Each grows to about two and a half times its size and settles back.
    for (float x : places) {
        float peak = 0.f, last = 0.f;
        for (const Draw& d : stars)
            if (std::abs(d.x - x) < 40.f) {
                peak = std::max(peak, d.height);
                last = d.height;
            }
        EXPECT_NEAR(peak / last, 2.5f, 0.2f);
    }
    // The panel body dips twice, once per star.
    int dips = 0;
    bool low = false;
    const float normal = rec.Of("panel").back().height;  // at rest by the end
    for (const Draw& d : rec.Of("panel")) {
        if (d.frame < opened + 40) continue;  // past the panel's own pop-in
        const bool now = d.height < 0.97f * normal;
        if (now && !low) ++dips;
        low = now;
    }
    EXPECT_EQ(dips, 2);
    // Coins fly: more coin icons than the two the panel shows at rest, six per star.
    int most = 0;
    for (int f = opened; f <= rec.Frame(); ++f) {
        int n = 0;
        for (const Draw& d : rec.Of("icon_coin")) n += d.frame == f;
        most = std::max(most, n);
    }
    EXPECT_GE(most, 2 + 3);
    EXPECT_EQ(panel->addCoinCount->GetText(), "20");
}

TEST_F(PanelMotionTest, SpecialVictoryShowsTheModeIconAndGrowsBannerRewardThenClaim) {
    struct Case {
        int mode;
        const char* icon;
    };
    for (const Case& c : {Case{3, "icon_coin"}, Case{4, "icon_drop"}}) {
        SCOPED_TRACE(c.mode);
        Shell::SpecialVictoryPanel* panel = Common::PanelManager::Instance().Show<Shell::SpecialVictoryPanel>(c.mode);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->rewardIcon->Sprite(), c.icon);
        panel->Hide();
    }
    Shell::SpecialVictoryPanel* panel = Common::PanelManager::Instance().Show<Shell::SpecialVictoryPanel>(4);
    engine::Transform& banner = panel->banner->GetTransform();
    engine::Transform& reward = *panel->rewardIcon->GetTransform().Parent();
    engine::Transform& claim = panel->claim->GetTransform();
    // The frame each part reaches its full size for good.
    int bannerAt = -1, rewardAt = -1, claimAt = -1, frames = 0;
    float bannerStart = banner.LocalScale().x, rewardStart = reward.LocalScale().x, claimStart = claim.LocalScale().x;
    auto track = [&](float scale, int& at) {
        if (std::abs(scale - 1.f) < 1e-3f) {
            if (at < 0) at = frames;
        } else {
            at = -1;
        }
    };
    for (; frames < 90; ++frames) {
        track(banner.LocalScale().x, bannerAt);
        track(reward.LocalScale().x, rewardAt);
        track(claim.LocalScale().x, claimAt);
        rec.Step(eng);
    }
    EXPECT_NEAR(bannerStart, 0.3f, 1e-3f);
    EXPECT_NEAR(banner.LocalScale().y, 1.f, 1e-3f) << "the banner only widens";
    EXPECT_EQ(rewardStart, 0.f);
    EXPECT_EQ(claimStart, 0.f);
    ASSERT_GE(bannerAt, 0);
    EXPECT_LT(bannerAt, rewardAt);
    EXPECT_LT(rewardAt, claimAt);
    EXPECT_NEAR(Seconds(bannerAt), 0.2, 0.05);
    EXPECT_NEAR(Seconds(rewardAt), 0.5, 0.05);
    EXPECT_NEAR(Seconds(claimAt), 0.7, 0.05);
}

// Both switches of the pause panel click twice before they change, so switching sound
// off is heard and switching it on is not; the music switch never silences the click.
TEST_F(PanelMotionTest, PauseSwitchesClickAsTheSoundStandsBeforeTheChange) {
    Shell::LevelPausePanel* pause = Common::PanelManager::Instance().Obtain<Shell::LevelPausePanel>();
    ASSERT_NE(pause, nullptr);
    pause->Init();
    rec.Step(eng, 2);
    struct Case {
        const char* name;
        bool music;  // else the sound switch
        int clicks;
    };
    const Case cases[] = {
        {"music off", true, 2},
        {"music on", true, 2},
        {"sound off", false, 2},
        {"sound on", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rec.Frame();
        (c.music ? pause->MusicButton : pause->SoundButton)->Click();
        rec.Step(eng);
        const std::vector<std::string> heard = rec.SoundNames(before);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string("Button")), c.clicks);
    }
}

}  // namespace

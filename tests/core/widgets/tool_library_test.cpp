/*
 * Tests the shared helper functions: number remapping, time stamps, calendar days, scene tree
 * edits, camera conversions, delayed calls and the switchable loggers. The pure functions are
 * checked directly, while the scene tests get a fresh headless engine each and step it to see what
 * happens at once and what waits for the end of the frame. Some helpers exist under two namespaces
 * with the same class name, and the tests for delayed calls and loggers compare such pairs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common_tools.h"
#include "core/delay_processor.h"
#include "core/logger_w.h"
#include "engine/base/date_time.h"
#include "engine/base/log.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/camera.h"

namespace {

using Assets::Scripts::Common::CommonTools;
using engine::GameObject;

struct RemapCase {
    float in, a, b, c, d, expected;
};

TEST(CommonToolsTest, LinearRemapFollowsEitherDirectionAndClamps) {
    // The input's share of the way from a to b is applied from c to d: 5 is halfway from 0 to 10,
    // so 100 to 0 gives 50. With 10 to 0 as input range, 12 lies before the start and clamps to
    // the first output. An empty range such as 4 to 4 also gives the first output instead of
    // dividing by zero.
    const RemapCase cases[] = {
        {5, 0, 10, 100, 0, 50}, {-1, 0, 10, 100, 0, 100}, {12, 10, 0, 0, 1, 0}, {3, 4, 4, 0, 1, 0},
        {2, 0, 10, 0, 100, 20}, {2, 10, 0, 100, 0, 20},   {8, 10, 0, 0, 100, 20}, {4, 4, 4, 0, 1, 0},
    };
    for (const RemapCase& c : cases) {
        EXPECT_FLOAT_EQ(CommonTools::LinearRemap(c.in, c.a, c.b, c.c, c.d), c.expected)
            << c.in << " " << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

TEST(CommonToolsTest, RemapAndClampEdges) {
    EXPECT_FLOAT_EQ(CommonTools::Remap(0, 0, 10, 5, 15), 5);
    EXPECT_FLOAT_EQ(CommonTools::Remap(10, 0, 10, 5, 15), 15);
    // A quarter of the way through 0 to 10 is a quarter of the way through 5 to 15, so 5 + 2.5.
    EXPECT_FLOAT_EQ(CommonTools::Remap(2.5f, 0, 10, 5, 15), 7.5f);
    EXPECT_EQ(CommonTools::Clamp(7, 0, 5), 5);
    EXPECT_EQ(CommonTools::Clamp(0, 0, 5), 0);
    EXPECT_EQ(CommonTools::Clamp(-3, 0, 5), 0);
    EXPECT_EQ(CommonTools::Clamp(3, 0, 5), 3);
}

class TimeStampTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the UTC offset in hours. Overriding it keeps the results independent of the
    // machine's own zone; the override is global, hence the reset in TearDown.
    void SetUp() override { engine::WallClock::SetOverrideUtcOffset(engine::TimeSpan(0, GetParam(), 0, 0)); }
    void TearDown() override { engine::WallClock::ResetOverride(); }
};

TEST_P(TimeStampTest, RoundTripsInTheLocalZone) {
    EXPECT_EQ(CommonTools::DefaultTimeStamp(), 0);
    // The default date is the zero time stamp seen in local time: offset 8 gives hour 8, and
    // offset -5 gives 19. Adding 24 keeps the remainder from going negative.
    EXPECT_EQ(CommonTools::DefaultDateTime().Hour(), (24 + GetParam()) % 24);
    for (int64_t s : {int64_t{0}, int64_t{1}, int64_t{-86400}, int64_t{1'746'576'000}}) {
        EXPECT_EQ(CommonTools::ConvertTimeStamp(CommonTools::ConvertDateTime(s)), s);
    }
    // Fractions are cut toward zero.
    EXPECT_EQ(CommonTools::ConvertTimeStamp(CommonTools::DefaultDateTime().AddMilliseconds(1999)), 1);
    // Rounding down would give -2 here; cutting toward zero gives -1.
    EXPECT_EQ(CommonTools::ConvertTimeStamp(CommonTools::DefaultDateTime().AddMilliseconds(-1999)), -1);
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeStampTest, ::testing::Values(0, 8, -5));

TEST(CommonToolsTest, IsSameDayComparesCalendarDays) {
    // Two minutes apart but across midnight is not the same day, while nearly 24 hours apart
    // within one date is. The last case differs only in the year.
    EXPECT_FALSE(Tools::CommonTools::IsSameDay(engine::DateTime(2025, 5, 7, 23, 59), engine::DateTime(2025, 5, 8, 0, 1)));
    EXPECT_TRUE(Tools::CommonTools::IsSameDay(engine::DateTime(2025, 5, 7, 0, 0), engine::DateTime(2025, 5, 7, 23, 59)));
    EXPECT_FALSE(Tools::CommonTools::IsSameDay(engine::DateTime(2025, 5, 7), engine::DateTime(2024, 5, 7)));
}

class SceneToolsTest : public ::testing::Test {
protected:
    engine::test::HeadlessEngine eng;
};

TEST_F(SceneToolsTest, StableClearEmptiesContainerAtOnceAndDisposesAtFrameEnd) {
    GameObject& container = GameObject::Create("Container");
    // The children are destroyed during the test, so they are held by handles that turn null
    // rather than by plain references.
    std::vector<engine::Ref<GameObject>> kids;
    for (int i = 0; i < 3; ++i) kids.emplace_back(GameObject::Create("Kid" + std::to_string(i), &container));
    CommonTools::StableClearContainerGo(container.GetTransform());
    // The children leave the container and turn inactive at once, but the objects themselves live
    // until the frame ends. Code that refills the container in the same frame therefore does not
    // count the old ones.
    EXPECT_EQ(container.GetTransform().ChildCount(), 0);
    for (auto& k : kids) {
        ASSERT_TRUE(k.Get());
        EXPECT_FALSE(k.Get()->IsActiveInHierarchy());
    }
    eng.Step();
    for (auto& k : kids) EXPECT_FALSE((k.Get() != nullptr));
}

TEST_F(SceneToolsTest, QuickDestroyByPathAndFindSceneRoot) {
    GameObject& root = GameObject::Create("Root");
    GameObject& a = GameObject::Create("a", &root);
    engine::Ref<GameObject> b(GameObject::Create("b", &a));
    // A path that leads nowhere must leave the tree untouched.
    CommonTools::QuickDestroy(root.GetTransform(), "a/missing");
    EXPECT_EQ(a.GetTransform().ChildCount(), 1);
    CommonTools::QuickDestroy(root.GetTransform(), "a/b");
    EXPECT_EQ(a.GetTransform().ChildCount(), 0);
    EXPECT_FALSE(b.Get()->IsActiveSelf());
    eng.Step();
    EXPECT_FALSE((b.Get() != nullptr));

    EXPECT_EQ(CommonTools::FindSceneRoot("Root"), &root);
    // The name match is case-sensitive, and only root objects are searched, so the child "a" is
    // not found either.
    EXPECT_EQ(CommonTools::FindSceneRoot("root"), nullptr);
    EXPECT_EQ(CommonTools::FindSceneRoot("a"), nullptr);
}

TEST_F(SceneToolsTest, ChildrenUnactiveAndMoveUp) {
    GameObject& root = GameObject::Create("Root");
    GameObject& c1 = GameObject::Create("c1", &root);
    GameObject& c2 = GameObject::Create("c2", &root);
    CommonTools::ChildrenUnactive(root.GetTransform());
    EXPECT_FALSE(c1.IsActiveSelf());
    EXPECT_FALSE(c2.IsActiveSelf());
    EXPECT_TRUE(root.IsActiveSelf());
    root.GetTransform().SetPosition({1, 2, 3});
    CommonTools::MoveUp(root.GetTransform(), 1.5f);
    EXPECT_FLOAT_EQ(root.GetTransform().Position().y, 3.5f);
    EXPECT_FLOAT_EQ(root.GetTransform().Position().x, 1.f);
}

TEST_F(SceneToolsTest, CameraHelpersWithoutCameraHandBackInput) {
    EXPECT_TRUE(CommonTools::MainCamRayHit().empty());
    // With no camera the point comes back unconverted, except that the second argument replaces
    // its z.
    const engine::Vec3 p = CommonTools::CamWorldPosition({3, 4, 5}, 9);
    EXPECT_FLOAT_EQ(p.z, 9);
    EXPECT_FLOAT_EQ(CommonTools::ScreenPosition({1, 2, 0}).x, 1);
}

TEST_F(SceneToolsTest, CameraHelpersUseTheTaggedCamera) {
    GameObject& camGo = GameObject::Create("Cam");
    camGo.SetTag("MainCamera");
    camGo.AddComponent<engine::Camera>();
    camGo.GetTransform().SetPosition({2, 1, -10});
    // The test takes (540, 960) as the middle of the screen, so the point must land on the
    // camera's own x and y, 2 and 1.
    const engine::Vec3 world = CommonTools::CamWorldPosition({540, 960, 10});
    EXPECT_NEAR(world.x, 2.f, 1e-3f);
    EXPECT_NEAR(world.y, 1.f, 1e-3f);
    // World x 3 is one unit to the right of the camera, so its screen x must exceed 540.
    // Converting back must return the same x and y.
    const engine::Vec3 back = CommonTools::GetScreenPosition({3, 1, 0});
    EXPECT_GT(back.x, 540.f);
    const engine::Vec3 again = CommonTools::CamWorldPosition(back, 0);
    EXPECT_NEAR(again.x, 3.f, 1e-3f);
    EXPECT_NEAR(again.y, 1.f, 1e-3f);
}

int HostsNamed(const std::string& name) {
    int n = 0;
    // Objects already marked for destruction stay among the roots until the frame ends, so they
    // are left out. The condition is a bool and adds 0 or 1.
    engine::SceneManager::ForEachRootObject([&](GameObject& g) { n += g.Name() == name && !g.IsMarkedForDestroy(); });
    return n;
}

TEST_F(SceneToolsTest, DelayProcessSharesOneHostWithOneComponentOfEachKind) {
    int runs = 0;
    // Two different classes share the name DelayProcessor. Both must use one host object, each
    // adding its component there once however many calls are made.
    Assets::Scripts::Common::DelayProcessor::DelayProcess(0.5f, [&] { ++runs; });
    Tools::DelayProcessor::DelayProcess(0.5f, [&] { ++runs; });
    Tools::DelayProcessor::DelayProcess(0.5f, [&] { ++runs; });
    // A null callback must be accepted and do nothing, which is why three runs are expected from
    // four calls.
    Tools::DelayProcessor::DelayProcess(0.5f, nullptr);
    EXPECT_EQ(HostsNamed("_DelayProcessor"), 1);
    GameObject* host = CommonTools::FindSceneRoot("_DelayProcessor");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetComponents<Tools::DelayProcessor>().size(), 1u);
    EXPECT_EQ(host->GetComponents<Assets::Scripts::Common::DelayProcessor>().size(), 1u);
    eng.StepMs(400);
    EXPECT_EQ(runs, 0);
    eng.StepMs(200);
    EXPECT_EQ(runs, 3);
}

TEST_F(SceneToolsTest, DelayedCallsDieWithTheirHost) {
    int runs = 0;
    Tools::DelayProcessor::DelayProcess(0.2f, [&] { ++runs; });
    // The waiting call lives on the host, so destroying the host drops it, and 500 ms is well past
    // its delay. The next call has to make a new host.
    engine::Destroy(*CommonTools::FindSceneRoot("_DelayProcessor"));
    eng.StepMs(500);
    EXPECT_EQ(runs, 0);
    Tools::DelayProcessor::DelayProcess(0.1f, [&] { ++runs; });
    eng.StepMs(300);
    EXPECT_EQ(runs, 1);
}

struct CaptureSink : engine::LogSink {
    std::vector<std::string> lines;
    // The text is copied into a string because the view need not stay valid after the call.
    void Write(engine::LogLevel, std::string_view m) override { lines.emplace_back(m); }
};

TEST(LoggerWTest, SwitchesAndSilentToolsCopy) {
    auto sink = std::make_shared<CaptureSink>();
    engine::Log::AddSink(sink);
    Tools::LoggerW::Open();
    // This line must not reach the sink even though the logger is open; of the four logged here
    // only "w-open" is expected.
    Tools::LoggerW::Log("tools-open");
    EXPECT_TRUE(Tools::LoggerW::INSTANCE().IsOpen());
    LoggerW::Open();
    LoggerW::Log("w-open");
    LoggerW::Close();
    LoggerW::Log("w-closed");
    // The switch is shared state, so it is left open again. The sink is removed before the ASSERT,
    // which could otherwise return with it still registered.
    LoggerW::Open();
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_NE(sink->lines[0].find("w-open"), std::string::npos);
    EXPECT_EQ(&LoggerW::INSTANCE(), &LoggerW::INSTANCE());
}

}  // namespace

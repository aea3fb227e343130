/*
 * Drives the GPU memory manager with a fake graphics backend that counts calls and a headless
 * engine that supplies frames and time. Cleanup requests come from scene changes, low memory, a
 * pause or a direct call; they merge, and a worker runs the cleanup, waiting out an interval of
 * about five seconds unless the request is urgent. Further tests check which graphics settings are
 * lowered and restored in the background, and what a loss of focus releases.
 */
#include "core/gpu_memory_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/time.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"

namespace {

using Common::GPUMemoryManager;

// The setters write the same fields the getters read, so a test can choose the starting settings
// and then read back what the manager left in them.
struct FakeGraphics final : Common::GraphicsMemoryBackend {
    int quality = 3, mip = 1;
    bool streaming = false;
    float budget = 512.f;
    int renderTextures = 2;
    int released = 0, flushes = 0, unloads = 0, collects = 0;
    std::vector<double> unloadTimes;

    int QualityLevel() const override { return quality; }
    // With four levels the indices run from 0 to 3, so the default quality of 3 is the highest.
    int QualityLevelCount() const override { return 4; }
    void SetQualityLevel(int level, bool) override { quality = level; }
    int GlobalTextureMipmapLimit() const override { return mip; }
    void SetGlobalTextureMipmapLimit(int limit) override { mip = limit; }
    bool StreamingMipmapsActive() const override { return streaming; }
    void SetStreamingMipmapsActive(bool active) override { streaming = active; }
    float StreamingMipmapsMemoryBudget() const override { return budget; }
    void SetStreamingMipmapsMemoryBudget(float mb) override { budget = mb; }
    int ReleaseRenderTextures() override {
        // Adds the number of textures, not the number of calls: with the default of 2, released is
        // 2 after one call and would be 4 after two.
        released += renderTextures;
        return renderTextures;
    }
    void FlushGraphicsCommands() override { ++flushes; }
    void UnloadUnusedAssets() override {
        ++unloads;
        unloadTimes.push_back(engine::Time::RealtimeSinceStartup());
    }
    void CollectGarbage() override { ++collects; }
};

class GpuMemoryTest : public ::testing::Test {
protected:
    GpuMemoryTest() {
        // The backend is set before the manager component exists, so the manager has the fake from
        // its first call on.
        GPUMemoryManager::SetBackend(gfx);
        engine::SceneManager::Register("A", 0, [] {});
        engine::SceneManager::Register("B", 1, [] {});
        engine::SceneManager::LoadSceneNow("A");
        mgr = &engine::GameObject::Create("GPU").AddComponent<GPUMemoryManager>();
        eng.StepMs(20000);  // long after start-up
    }
    ~GpuMemoryTest() override {
        // A destructor body runs before the members are destroyed, so the engine and the fake are
        // still alive here. The backend is static and would otherwise outlast the fixture.
        engine::Application::ResetState();
        GPUMemoryManager::SetBackend(nullptr);
    }
    void ChangeScene(const char* name) {
        // The load is only requested here; the step gives the engine a frame to carry it out. The
        // constructor uses LoadSceneNow and needs none.
        engine::SceneManager::LoadScene(name);
        eng.Step();
    }

    // Declared first, so the engine is built before the other members and destroyed after them.
    // The manager belongs to its game object; mgr only points to it.
    engine::test::HeadlessEngine eng;
    std::shared_ptr<FakeGraphics> gfx = std::make_shared<FakeGraphics>();
    GPUMemoryManager* mgr = nullptr;
};

TEST_F(GpuMemoryTest, SceneChangesAreSpacedByTheInterval) {
    ChangeScene("B");
    eng.Step(3);
    ASSERT_EQ(mgr->CleanupExecutedCount(), 1) << "the manager survives the load and cleans at once";
    EXPECT_EQ(gfx->collects, 2);
    const float firstEnd = mgr->LastCleanupTime();
    // The second change comes 2 s after the first cleanup. After another 2.5 s, at about 4.5 s,
    // the interval still holds it back; one more second passes the 5 s mark and it runs.
    eng.StepMs(2000);
    ChangeScene("A");
    eng.StepMs(2500);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 1);
    eng.StepMs(1000);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2);
    ASSERT_EQ(gfx->unloadTimes.size(), 2u);
    EXPECT_NEAR(gfx->unloadTimes[1], firstEnd + 5.0, 0.05);
    // Twice the interval with no new request must bring no further cleanup.
    eng.StepMs(10000);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2);
}

TEST_F(GpuMemoryTest, LowMemorySkipsTheInterval) {
    ChangeScene("B");
    eng.Step(3);
    ASSERT_EQ(mgr->CleanupExecutedCount(), 1);
    // One second after the last cleanup an ordinary request would still have to wait, so a cleanup
    // within three frames shows that the interval was skipped.
    eng.StepMs(1000);
    engine::Application::RaiseLowMemory();
    eng.Step(3);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2);
}

TEST_F(GpuMemoryTest, RequestsInOneFrameMergeIntoOneUrgentCleanup) {
    ChangeScene("B");
    eng.Step(3);
    ASSERT_EQ(mgr->CleanupExecutedCount(), 1);
    eng.StepMs(1000);
    mgr->RequestCleanup(false);
    mgr->RequestCleanup(true);
    // The later non-urgent request must not weaken the urgent one before it.
    mgr->RequestCleanup(false);
    EXPECT_TRUE(mgr->HasPendingForceRequest());
    eng.Step(3);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2) << "urgent: no wait for the interval";
    eng.StepMs(10000);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2) << "merged: no second cleanup";
}

TEST_F(GpuMemoryTest, DisablingDropsTheRequestAndTheWorker) {
    ChangeScene("B");
    eng.Step(3);
    // A cleanup has just run, so this request has to wait, which keeps the worker alive long
    // enough to be seen and then stopped.
    mgr->RequestCleanup(false);
    eng.Step();
    EXPECT_TRUE(mgr->IsWorkerRunning());
    mgr->SetEnabled(false);
    EXPECT_FALSE(mgr->IsWorkerRunning());
    EXPECT_FALSE(mgr->HasPendingCleanupRequest());
    mgr->SetEnabled(true);
    // Eight seconds is longer than the interval, so a request that had survived the disabling
    // would have run by now.
    eng.StepMs(8000);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 1) << "the dropped request never runs";
    ChangeScene("A");
    eng.Step(3);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2);
}

TEST_F(GpuMemoryTest, AnIdleManagerKeepsNoFramesComing) {
    ChangeScene("B");
    eng.Step(3);
    ASSERT_EQ(mgr->CleanupExecutedCount(), 1);
    eng.Step(2);
    EXPECT_FALSE(mgr->IsWorkerRunning());
    // A positive value means that no frame is due right away; a worker still polling every frame
    // would keep it at zero.
    EXPECT_GT(engine::Engine::SecondsUntilDue(), 0.0);
    // Asked again, it still waits out the interval and cleans.
    eng.StepMs(1000);
    ChangeScene("A");
    EXPECT_TRUE(mgr->IsWorkerRunning());
    // About 1 s has passed since the last cleanup, so this reaches roughly 4 s, still inside the
    // interval; the next 1.5 s takes it past 5 s.
    eng.StepMs(3000);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 1);
    eng.StepMs(1500);
    EXPECT_EQ(mgr->CleanupExecutedCount(), 2);
    eng.Step(2);
    EXPECT_GT(engine::Engine::SecondsUntilDue(), 0.0);
}

// The first three values are the settings before the pause, the last three those expected during
// it.
struct BackgroundCase {
    int quality, mip;
    float budget;
    int lowQuality, lowMip;
    float lowBudget;
};

class GpuBackgroundTest : public GpuMemoryTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(GpuBackgroundTest, PauseLowersSettingsAndResumeRestoresThem) {
    const BackgroundCase c = GetParam();
    gfx->quality = c.quality;
    gfx->mip = c.mip;
    gfx->budget = c.budget;
    const int before = mgr->CleanupExecutedCount();
    engine::Application::RaisePause(true);
    // No frame is stepped between the pause and these checks, so the settings must change inside
    // the pause call itself. The cleanup needs the frames that follow.
    EXPECT_EQ(gfx->quality, c.lowQuality);
    EXPECT_EQ(gfx->mip, c.lowMip);
    EXPECT_FLOAT_EQ(gfx->budget, c.lowBudget);
    EXPECT_TRUE(gfx->streaming);
    EXPECT_EQ(gfx->released, 2);
    eng.Step(3);
    EXPECT_EQ(mgr->CleanupExecutedCount(), before + 1);
    engine::Application::RaisePause(false);
    EXPECT_EQ(gfx->quality, c.quality);
    EXPECT_EQ(gfx->mip, c.mip);
    // The restored budget has a floor of 32: a budget of 20 comes back as 32, while 40 and 512
    // come back unchanged.
    EXPECT_FLOAT_EQ(gfx->budget, std::max(c.budget, 32.f));
    EXPECT_TRUE(gfx->streaming) << "streaming stays on";
}

// In the background quality drops to 0, the mip limit rises by one but stays at 3 if already
// there, and the budget halves with a floor of 32: 512 gives 256, while 40 would give 20 and so
// becomes 32.
INSTANTIATE_TEST_SUITE_P(Settings, GpuBackgroundTest,
                         ::testing::Values(BackgroundCase{3, 1, 512.f, 0, 2, 256.f},
                                           BackgroundCase{0, 3, 40.f, 0, 3, 32.f},
                                           BackgroundCase{2, 0, 20.f, 0, 1, 32.f}));

TEST_F(GpuMemoryTest, FocusLossReleasesRenderTexturesOnly) {
    engine::Application::RaiseFocus(false);
    EXPECT_EQ(gfx->released, 2);
    EXPECT_EQ(gfx->flushes, 1);
    EXPECT_EQ(gfx->quality, 3);
    // Regaining focus must release nothing more, so the total stays at 2.
    engine::Application::RaiseFocus(true);
    EXPECT_EQ(gfx->released, 2);
    EXPECT_EQ(GPUMemoryManager::ReleaseGraphicsBuffers(), 2);
}

}  // namespace

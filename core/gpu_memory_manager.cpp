/*
 * Frees graphics memory on request and lowers the graphics settings while the application is
 * paused. Scene loads and pauses file a request in a few shared flags, and a coroutine takes it,
 * waits out a minimum interval unless the request is forced, and runs one cleanup over several
 * frames. Pausing saves the current settings before lowering them, and resuming puts the saved
 * values back. All graphics calls go through a replaceable backend, with a default one created on
 * demand.
 */
#include "core/gpu_memory_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/render/sprite_atlas.h"

namespace Common {

namespace {

// This engine has no quality presets, mipmaps or render textures: the renderer draws
// straight to the window or the offscreen surface. The settings are kept so the
// background switch stays observable; the memory that can go is the atlas's painted
// sprites, which repaint in place on next use. Fonts are bounded by their own cache.
class EngineGraphicsMemory final : public GraphicsMemoryBackend {
public:
    int QualityLevel() const override { return quality; }
    int QualityLevelCount() const override { return 6; }
    // Levels run from 0 to 5 here, so a request for 9 is stored as 5.
    void SetQualityLevel(int level, bool) override { quality = std::clamp(level, 0, QualityLevelCount() - 1); }
    int GlobalTextureMipmapLimit() const override { return mipmapLimit; }
    void SetGlobalTextureMipmapLimit(int limit) override { mipmapLimit = limit; }
    bool StreamingMipmapsActive() const override { return streaming; }
    void SetStreamingMipmapsActive(bool active) override { streaming = active; }
    float StreamingMipmapsMemoryBudget() const override { return budget; }
    void SetStreamingMipmapsMemoryBudget(float megabytes) override { budget = megabytes; }
    int ReleaseRenderTextures() override { return 0; }
    void FlushGraphicsCommands() override {}
    // Invalidates the shared atlas as a whole, so sprites still on screen are painted again too.
    void UnloadUnusedAssets() override { engine::SpriteAtlas::Shared().Invalidate(); }
    void CollectGarbage() override {}

private:
    int quality = 5;
    int mipmapLimit = 0;
    bool streaming = false;
    float budget = 512.f;
};

std::shared_ptr<GraphicsMemoryBackend>& BackendSlot() {
    static std::shared_ptr<GraphicsMemoryBackend> slot;
    return slot;
}

float RealNow() { return static_cast<float>(engine::Time::RealtimeSinceStartup()); }

}  // namespace

// Setting a null backend brings the default back, since the next call to Backend creates a new
// one.
void GPUMemoryManager::SetBackend(std::shared_ptr<GraphicsMemoryBackend> backend) { BackendSlot() = std::move(backend); }

GraphicsMemoryBackend& GPUMemoryManager::Backend() {
    auto& slot = BackendSlot();
    if (!slot) slot = std::make_shared<EngineGraphicsMemory>();
    return *slot;
}

void GPUMemoryManager::Log(const std::string& message) { engine::Log::Info("[GPUMemoryManager] " + message); }

void GPUMemoryManager::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

void GPUMemoryManager::OnEnable() {
    // Removing the earlier registration first keeps a repeated enable from leaving two listeners,
    // which would file two requests per scene load.
    engine::SceneManager::RemoveSceneLoadedListener(sceneListener);
    sceneListener = engine::SceneManager::AddSceneLoadedListener(
        *this, [this](const std::string& scene) { OnSceneChanged({}, scene); });
}

// Returns the component to its idle state. The flags are reset by hand because a worker stopped at
// one of its waits never reaches the lines that would clear them; _isCleanupRunning, for one,
// would stay true.
void GPUMemoryManager::StopWorker() {
    StopRoutine(worker);
    worker = {};
    _hasPendingCleanupRequest = false;
    _hasPendingForceRequest = false;
    _pendingRequestFrame = -1;
    _isCleanupRunning = false;
    engine::SceneManager::RemoveSceneLoadedListener(sceneListener);
    sceneListener = engine::kNoListener;
}

void GPUMemoryManager::OnDisable() { StopWorker(); }
void GPUMemoryManager::OnDestroy() { StopWorker(); }

void GPUMemoryManager::OnSceneChanged(const std::string&, const std::string&) { RequestCleanup(false); }

void GPUMemoryManager::RequestCleanup(bool force) {
    const int64_t frame = engine::Time::FrameCount();
    if (_hasPendingCleanupRequest && _pendingRequestFrame == frame) {
        // Force is merged in both branches, so a plain request never weakens a forced one that is
        // still waiting.
        _hasPendingForceRequest = _hasPendingForceRequest || force;
    } else {
        _hasPendingCleanupRequest = true;
        _hasPendingForceRequest = _hasPendingForceRequest || force;
        _pendingRequestFrame = frame;
    }
    // A running worker finds the new flags by itself, so a second one is not started. While the
    // component is inactive the request is only recorded.
    if (!worker.IsRunning() && IsActiveAndEnabled()) worker = StartRoutine(Worker());
}

engine::Task<> GPUMemoryManager::Worker() {
    while (true) {
        if (!IsActiveAndEnabled()) co_return;
        // With nothing asked the worker ends, so an idle screen keeps no frames coming; the
        // next request starts it again.
        if (!_hasPendingCleanupRequest) co_return;
        const bool force = _hasPendingForceRequest;
        // The request is taken before the work starts, so one that arrives during the wait or the
        // cleanup sets the flags anew and gets a pass of its own on the next turn of the loop.
        _hasPendingCleanupRequest = false;
        _hasPendingForceRequest = false;
        _pendingRequestFrame = -1;
        if (!force) {
            // The interval counts from the end of the last cleanup and is checked once a frame.
            while (RealNow() - _lastCleanupTime < _minCleanupIntervalSeconds) {
                // A forced request cuts the wait short and is consumed here, because the cleanup
                // that follows serves it as well. A plain one stays pending for the next turn.
                if (_hasPendingCleanupRequest && _hasPendingForceRequest) {
                    _hasPendingCleanupRequest = false;
                    _hasPendingForceRequest = false;
                    _pendingRequestFrame = -1;
                    break;
                }
                co_await engine::NextFrame();
            }
        }
        co_await RunCleanup();
    }
}

// Spreads the pass over frames: assets are unloaded first, and the collection follows a frame
// later. The recorded duration is therefore elapsed time that includes both frame waits, not just
// the work done.
engine::Task<> GPUMemoryManager::RunCleanup() {
    _isCleanupRunning = true;
    const float started = RealNow();
    Backend().UnloadUnusedAssets();
    co_await engine::NextFrame();
    Backend().CollectGarbage();
    Backend().CollectGarbage();
    co_await engine::NextFrame();
    _lastCleanupTime = RealNow();
    _isCleanupRunning = false;
    ++_cleanupExecutedCount;
    _lastCleanupDuration = _lastCleanupTime - started;
}

int GPUMemoryManager::ReleaseGraphicsBuffers() {
    const int found = Backend().ReleaseRenderTextures();
    Backend().FlushGraphicsCommands();
    return found;
}

void GPUMemoryManager::OnApplicationPause(bool paused) {
    if (paused) {
        EnterBackground();
    } else {
        LeaveBackground();
    }
}

void GPUMemoryManager::OnApplicationFocus(bool focused) {
    // Losing focus only releases buffers and leaves the settings alone, so regaining it has
    // nothing to restore.
    if (!focused) ReleaseGraphicsBuffers();
}

void GPUMemoryManager::EnterBackground() {
    GraphicsMemoryBackend& g = Backend();
    ReleaseGraphicsBuffers();
    // Saved once, so a second pause without a resume keeps the real settings.
    if (_savedQualityLevel < 0) _savedQualityLevel = g.QualityLevel();
    if (g.QualityLevel() != 0) g.SetQualityLevel(0, false);
    // A negative saved value means nothing is saved. Each value has to be read before the lines
    // below change it, or resuming would restore the lowered one.
    if (_savedGlobalTextureMipmapLimit < 0) _savedGlobalTextureMipmapLimit = g.GlobalTextureMipmapLimit();
    if (_savedStreamingMipmapsMemoryBudget < 0.f) _savedStreamingMipmapsMemoryBudget = g.StreamingMipmapsMemoryBudget();
    g.SetGlobalTextureMipmapLimit(std::clamp(g.GlobalTextureMipmapLimit() + 1, 0, kMaxMipmapLimit));
    g.SetStreamingMipmapsActive(true);
    // A budget of 512 becomes 256, unless the minimum is higher than that.
    g.SetStreamingMipmapsMemoryBudget(std::max(g.StreamingMipmapsMemoryBudget() * 0.5f, kMinStreamingBudgetMb));
    // Forced, so the cleanup does not wait for the interval.
    RequestCleanup(true);
}

// Each setting is restored only if a pause saved it, so a resume without a pause changes none of
// them. Marking the value as unsaved afterwards lets the next pause record the settings afresh.
void GPUMemoryManager::LeaveBackground() {
    GraphicsMemoryBackend& g = Backend();
    if (_savedQualityLevel >= 0) {
        // The upper bound matters if the backend offers fewer levels now than when the value was
        // saved: a saved 5 with four levels becomes 3.
        const int level = std::min(_savedQualityLevel, g.QualityLevelCount() - 1);
        if (g.QualityLevel() != level) g.SetQualityLevel(level, true);
        _savedQualityLevel = -1;
    }
    if (_savedGlobalTextureMipmapLimit >= 0) {
        g.SetGlobalTextureMipmapLimit(std::min(_savedGlobalTextureMipmapLimit, kMaxMipmapLimit));
        _savedGlobalTextureMipmapLimit = -1;
    }
    if (_savedStreamingMipmapsMemoryBudget >= 0.f) {
        g.SetStreamingMipmapsMemoryBudget(std::max(_savedStreamingMipmapsMemoryBudget, kMinStreamingBudgetMb));
        _savedStreamingMipmapsMemoryBudget = -1.f;
    }
}

}  // namespace Common

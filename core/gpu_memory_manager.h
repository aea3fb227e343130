#pragma once
// Frees graphics memory after scene changes, on low memory and on going to the
// background, and lowers the rendering settings while the game is in the background.
//
// Cleanups are merged and spaced: a normal request waits until _minCleanupIntervalSeconds
// of real time have passed since the last cleanup ended; an urgent one (low memory,
// background) runs at once. The object survives scene loads.

#include <memory>
#include <string>

#include "engine/base/listeners.h"
#include "engine/object/component.h"
#include "engine/task/task.h"

namespace Common {

// What the manager asks of the renderer. Each call is made on the main thread; none may
// destroy scene objects. The default one maps onto this engine (see the .cpp).
class GraphicsMemoryBackend {
public:
    virtual ~GraphicsMemoryBackend() = default;

    virtual int QualityLevel() const = 0;
    virtual int QualityLevelCount() const = 0;
    // applyExpensiveChanges false: only the cheap part of the switch happens now.
    virtual void SetQualityLevel(int level, bool applyExpensiveChanges) = 0;
    virtual int GlobalTextureMipmapLimit() const = 0;
    virtual void SetGlobalTextureMipmapLimit(int limit) = 0;
    virtual bool StreamingMipmapsActive() const = 0;
    virtual void SetStreamingMipmapsActive(bool active) = 0;
    // Megabytes.
    virtual float StreamingMipmapsMemoryBudget() const = 0;
    virtual void SetStreamingMipmapsMemoryBudget(float megabytes) = 0;

    // Releases every render texture held on the graphics device; returns how many exist.
    virtual int ReleaseRenderTextures() = 0;
    virtual void FlushGraphicsCommands() = 0;
    // Drops cached art nothing holds; whatever is needed again is rebuilt on next use.
    virtual void UnloadUnusedAssets() = 0;
    virtual void CollectGarbage() = 0;
};

class GPUMemoryManager final : public engine::Component {
public:
    static constexpr int kMaxMipmapLimit = 3;
    static constexpr float kMinStreamingBudgetMb = 32.f;

    float _minCleanupIntervalSeconds = 5.f;

    // The backend every manager and ReleaseGraphicsBuffers use; null restores the default.
    static void SetBackend(std::shared_ptr<GraphicsMemoryBackend> backend);
    static GraphicsMemoryBackend& Backend();

    void RequestCleanup(bool force);
    void OnSceneChanged(const std::string& oldScene, const std::string& newScene);
    // Releases the render textures and flushes; returns how many render textures exist.
    static int ReleaseGraphicsBuffers();
    static void Log(const std::string& message);

    bool IsCleanupRunning() const { return _isCleanupRunning; }
    bool HasPendingCleanupRequest() const { return _hasPendingCleanupRequest; }
    bool HasPendingForceRequest() const { return _hasPendingForceRequest; }
    bool IsWorkerRunning() const { return worker.IsRunning(); }
    int CleanupExecutedCount() const { return _cleanupExecutedCount; }
    float LastCleanupTime() const { return _lastCleanupTime; }
    float LastCleanupDuration() const { return _lastCleanupDuration; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLowMemory() override { RequestCleanup(true); }
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void StopWorker();
    void EnterBackground();
    void LeaveBackground();
    engine::Task<> Worker();
    engine::Task<> RunCleanup();

    engine::RoutineHandle worker;
    engine::ListenerId sceneListener = engine::kNoListener;

    bool _isCleanupRunning = false;
    float _lastCleanupTime = 0.f;
    int _savedQualityLevel = -1;
    int _savedGlobalTextureMipmapLimit = -1;
    float _savedStreamingMipmapsMemoryBudget = -1.f;
    bool _hasPendingCleanupRequest = false;
    bool _hasPendingForceRequest = false;
    int64_t _pendingRequestFrame = -1;
    int _cleanupExecutedCount = 0;
    float _lastCleanupDuration = 0.f;
};

}  // namespace Common

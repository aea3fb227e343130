#pragma once
// What the scene benchmarks share: a private data folder, frames drawn through the null
// renderer, and a started battle.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/base/application.h"
#include "engine/base/kv_store.h"
#include "engine/loop/engine.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_pipeline.h"

namespace bench {

// A data folder and settings store of its own for one benchmark, removed afterwards.
class DataDir {
public:
    explicit DataDir(const std::string& name) : path_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::create_directories(path_);
        engine::Application::SetDataPath(path_);
        engine::KeyValueStore::Open(path_ / "prefs.json");
    }
    ~DataDir() {
        engine::KeyValueStore::Close();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

private:
    std::filesystem::path path_;
};

// While it lives, every frame is drawn through the null renderer, as the game draws
// through SDL.
class NullRenderEachFrame {
public:
    NullRenderEachFrame()
        : hook_(engine::Engine::AddHook(engine::FramePhase::Render,
                                        [this] { engine::RenderPipeline::RenderFrame(renderer_); })) {}
    ~NullRenderEachFrame() { engine::Engine::RemoveHook(hook_); }
    NullRenderEachFrame(const NullRenderEachFrame&) = delete;
    NullRenderEachFrame& operator=(const NullRenderEachFrame&) = delete;

private:
    engine::NullRenderer renderer_;
    int hook_;
};

}  // namespace bench

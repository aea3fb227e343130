// Drawing every SVG sprite of resources/sprites/ as the game does at start, at the raster
// scales of a 1080 x 1920 window (1), a 540 x 960 one (0.5) and a 2160 x 3840 one (2).
// The goal at start on a 1080 x 1920 window: at most 150 ms. The counters give the
// sprites drawn and the atlas's image memory. The start case is the game's own atlas: the
// built-in recipes and the folder, everything drawn at once.

#include <benchmark/benchmark.h>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_recipes.h"

namespace {

void BM_DrawEverySvgSprite(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.f;
    size_t sprites = 0, bytes = 0;
    for (auto _ : state) {
        engine::SpriteAtlas atlas;  // no recipes: only the drawings are timed
        atlas.SetOverrideFolder(BUBBLE_SPRITES_DIR);
        atlas.SetRasterScale(scale);
        atlas.Preload();
        sprites = atlas.SvgNames().size();
        bytes = atlas.ImageBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["sprites"] = static_cast<double>(sprites);
    state.counters["atlas_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DrawEverySvgSprite)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_StartTheGamesAtlas(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.f;
    size_t recipes = 0, bytes = 0;
    for (auto _ : state) {
        engine::SpriteAtlas atlas;
        engine::recipes::AddBuiltInRecipes(atlas);
        atlas.SetOverrideFolder(BUBBLE_SPRITES_DIR);
        atlas.SetRasterScale(scale);
        atlas.Preload();
        recipes = atlas.RecipeNames().size();
        bytes = atlas.ImageBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["recipes"] = static_cast<double>(recipes);
    state.counters["atlas_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartTheGamesAtlas)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

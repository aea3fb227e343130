// Writing the whole save of a long-time player: 1,000 won levels, a full garden and task lists.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/save.h"
#include "engine/base/application.h"
#include "engine/base/file_util.h"

namespace {

// Every value is fixed, dates included, so each benchmark here works on the same content and their
// times can be compared.
Common::Save VeteranSave() {
    Common::Save save;
    save.coin = 123456;
    save.curLevelId = 1001;
    // The second value runs through 2, 3, 1 and again, always within 1 to 3. The 1,000 entries end
    // just before the current level, 1001.
    for (int level = 1; level <= 1000; ++level) save.levelData.push_back({level, 1 + level % 3});
    for (int flower = 1; flower <= 12; ++flower) {
        save.bagItems.push_back({flower, Common::BagItemData::kSeed, 3, 0});
        save.gardenGuideList.push_back({flower, flower * 4});
    }
    save.bagItems.push_back({1, Common::BagItemData::kFertilizer, 9, 0});
    for (int pot = 1; pot <= 6; ++pot) save.plantingList.push_back({pot, pot, 2, "2026-12-27T10:05:00"});
    for (int product = 1; product <= 8; ++product) save.todayShopInfoList.push_back({product, 2});
    for (int id : {1, 6, 10, 12, 17}) save.dailyTaskInfoList.push_back({id, 20, 0});
    for (int i = 0; i < 10; ++i) save.plantCanClaimRewardInfos.push_back({1, 50});
    save.guardBubblePlanetInfo.star = 2000;
    // Far above 2^53, so it only survives exactly as a 64-bit integer, not as a double.
    save.guardBubblePlanetInfo.rocketReadyTime = 638712345678901234;
    return save;
}

void BM_WriteVeteranSave(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "core-bench-XXXXXX").string();
    // mkdtemp writes the final name into the pattern's own buffer and returns a pointer to it, so
    // the string must be writable and outlive dir.
    const char* dir = ::mkdtemp(pattern.data());
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Has to come before the first write, so that the save lands in the temporary folder.
    engine::Application::SetDataPath(dir);
    Common::Save save = VeteranSave();
    // One write ahead of the timing, so that every timed write replaces an existing file.
    save.WriteData();
    for (auto _ : state) {
        bool ok = save.WriteData();
        benchmark::DoNotOptimize(ok);
    }
    // Read before the folder is removed, as the file goes with it.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Common::Save::SavePath()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteVeteranSave)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Makes the text without writing it, which separates that share from the full save write.
void BM_VeteranSaveText(benchmark::State& state) {
    Common::Save save = VeteranSave();
    for (auto _ : state) benchmark::DoNotOptimize(save.ToText());
}
BENCHMARK(BM_VeteranSaveText)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The floor under the save write: the engine's atomic write of the same text alone.
void BM_AtomicWriteOnly(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "core-bench-XXXXXX").string();
    const char* dir = ::mkdtemp(pattern.data());
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Built once outside the loop, so only the file write is timed.
    std::string text = VeteranSave().ToText();
    std::filesystem::path file = std::filesystem::path(dir) / "Save.json";
    for (auto _ : state) benchmark::DoNotOptimize(engine::WriteFileAtomic(file, text));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AtomicWriteOnly)->Unit(benchmark::kMillisecond);

}  // namespace

#include "tools/level_generator/content.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/file_util.h"
#include "engine/base/json.h"

namespace tools {

namespace fs = std::filesystem;

bool IsGenerated(int mode, int id) {
    switch (mode) {
        case 0:
        case 1:
        case 2: return !IsHandMadeMain(id) && id <= kMaxLevel;
        case 3: return id > kHandMadeEvent && id <= kChallengeLevels;
        case 4: return id > kHandMadeEvent && id <= kPlantLevels;
        case 5: {
            const std::vector<int> ids = WowLevelIds();
            return !IsHandMadeWow(id) && std::find(ids.begin(), ids.end(), id) != ids.end();
        }
        default: return false;
    }
}

std::vector<int> GeneratedIds(int mode) {
    std::vector<int> out;
    if (mode == 5) {
        for (int id : WowLevelIds())
            if (IsGenerated(5, id)) out.push_back(id);
        return out;
    }
    const int last = mode == 3 ? kChallengeLevels : mode == 4 ? kPlantLevels : kMaxLevel;
    for (int id = 1; id <= last; ++id)
        if (IsGenerated(mode, id)) out.push_back(id);
    return out;
}

std::vector<std::pair<int, int>> ShippedLevels() {
    std::vector<std::pair<int, int>> out;
    for (int id = 1; id <= kMaxLevel; ++id) out.emplace_back(0, id);
    for (int id = 1; id <= kChallengeLevels; ++id) out.emplace_back(3, id);
    for (int id = 1; id <= kPlantLevels; ++id) out.emplace_back(4, id);
    for (int id : WowLevelIds()) out.emplace_back(5, id);
    return out;
}

bool ShotsAreTuned(int mode, int id) { return mode <= 2 && id > kFixedShotLevels && id <= kMaxLevel; }

int TunedShots(int id, int used, int budget) {
    // Generous early on, tight late: 10 spare shots in the lessons, 8 after them, 3 from
    // level 3000.
    const double t = std::clamp((id - kFixedShotLevels) / 3000.0, 0.0, 1.0);
    const int margin = id <= kHandMadeMain ? 10 : static_cast<int>(std::lround(8.0 - 5.0 * t));
    return std::clamp(used + margin, std::min(used + 1, budget), budget);
}

void StarThresholds(int solverScore, int& score1, int& score2, int& score3) {
    auto round50 = [](double v) { return std::max(50, static_cast<int>(std::lround(v / 50.0)) * 50); };
    score1 = round50(solverScore * 0.3);
    score2 = std::max(score1 + 50, round50(solverScore * 0.75));
    score3 = std::max(score2 + 50, round50(solverScore * 1.2));
}

void RecountStars(std::vector<SolverRow>& table, const fs::path& resources) {
    std::optional<std::string> text = engine::ReadFile(resources / "levelData.json");
    if (!text) return;
    const engine::Json infos = engine::Json::parse(*text, nullptr, false);
    if (infos.is_discarded() || !infos.is_array()) return;
    for (SolverRow& r : table) {
        if (!r.won) continue;
        if (r.mode == 5) {
            r.stars = 3;
            continue;
        }
        const size_t index = static_cast<size_t>(r.id > 10000 ? r.id - 10001 : r.id - 1);
        if (index >= infos.size()) continue;
        const engine::Json& row = infos[index];
        r.stars = r.score >= row.value("score3", 0) ? 3 : r.score >= row.value("score2", 0) ? 2 : r.score >= row.value("score1", 0) ? 1 : 0;
    }
}

std::string GeneratedLevelText(int mode, int id, uint64_t seed, const TuningTable& tuning) {
    int variant = 0;
    if (auto it = tuning.find({mode, id}); it != tuning.end()) variant = it->second.variant;
    const LevelPlan plan = PlanLevel(mode, id, variant);
    return LevelFileText(id, plan.mode, DrawLevel(plan, seed, variant));
}

int WriteContent(const fs::path& resources, uint64_t seed, const TuningTable& tuning,
                 const std::vector<SolverRow>& table, std::string& error) {
    int written = 0;
    for (int mode : {0, 3, 4, 5}) {
        for (int id : GeneratedIds(mode)) {
            const fs::path path = resources / LevelFileName(mode, id);
            const std::string text = GeneratedLevelText(mode, id, seed, tuning);
            std::optional<std::string> old = engine::ReadFile(path);
            if (!old || *old != text) {
                fs::create_directories(path.parent_path());
                if (!engine::WriteFileAtomic(path, text)) {
                    error = "cannot write " + path.string();
                    return -1;
                }
            }
            ++written;
        }
    }

    // The info table: one row per main level number; every other mode reads these rows.
    const fs::path infoPath = resources / "levelData.json";
    engine::Json old = engine::Json::array();
    if (std::optional<std::string> text = engine::ReadFile(infoPath)) {
        old = engine::Json::parse(*text, nullptr, false);
        if (old.is_discarded() || !old.is_array()) old = engine::Json::array();
    }
    std::map<int, int> mainScore;
    for (const SolverRow& r : table)
        if (r.mode == 0 && r.won) mainScore[r.id] = r.score;
    std::string out = "[\n";
    for (int id = 1; id <= kMaxLevel; ++id) {
        const size_t index = static_cast<size_t>(id - 1);
        const engine::Json* prev = index < old.size() && old[index].is_object() ? &old[index] : nullptr;
        int bubbles = 0;
        if (!ShotsAreTuned(0, id) && prev && prev->contains("bubbles")) {
            bubbles = (*prev)["bubbles"].get<int>();
        } else {
            int variant = 0, shots = 0;
            if (auto it = tuning.find({0, id}); it != tuning.end()) {
                variant = it->second.variant;
                shots = it->second.shots;
            }
            bubbles = shots > 0 ? shots : PlanLevel(0, id, variant).shots;
        }
        int s1 = 0, s2 = 0, s3 = 0;
        if (auto it = mainScore.find(id); it != mainScore.end()) {
            StarThresholds(it->second, s1, s2, s3);
        } else {
            // Not solved yet: a stand-in from the shots, replaced once the solver has played it.
            StarThresholds(bubbles * 4000, s1, s2, s3);
        }
        const std::string bg = prev && prev->contains("bg") && (*prev)["bg"].is_string()
                                   ? (*prev)["bg"].get<std::string>()
                                   : "bg_" + std::to_string((id - 1) / 30 % 5 + 1);
        out += "{\"id\":" + std::to_string(id) + ",\"bg\":\"" + bg + "\",\"logic\":0,\"bubbles\":" +
               std::to_string(bubbles) + ",\"score1\":" + std::to_string(s1) + ",\"score2\":" + std::to_string(s2) +
               ",\"score3\":" + std::to_string(s3) +
               ",\"reward0\":1,\"num0\":20,\"reward1\":1,\"num1\":30,\"reward2\":1,\"num2\":40,\"reward3\":1,\"num3\":50}";
        out += id < kMaxLevel ? ",\n" : "\n";
    }
    out += "]\n";
    if (!engine::WriteFileAtomic(infoPath, out)) {
        error = "cannot write " + infoPath.string();
        return -1;
    }
    return written;
}

}  // namespace tools

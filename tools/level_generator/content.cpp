/*
 * Decides which levels belong to the generator, writes their files with the info table, and
 * converts between scores, star thresholds and stars. WriteContent draws the text of a level from
 * its tuned variant and the seed, writes it where the file differs, then builds the info rows from
 * the tuned shots and the solver and casual wins. RecountStars reads that table back, so its stars
 * are current only after WriteContent has run. No state is kept between calls: data travels
 * through the arguments and the files under resources.
 */
#include "tools/level_generator/content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <map>

#include "engine/base/file_util.h"
#include "engine/base/json.h"

namespace tools {

namespace fs = std::filesystem;

// Modes 0, 1 and 2 share the main numbering and give the same answer. Wow ids are sparse, so mode
// 5 tests membership in the pools instead of a range: 10008 is generated, while 10009 is in no
// pool.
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

// Modes 0, 3, 4 and 5 give 5440, 147, 47 and 12 ids, the wow ones in pool order. A mode that
// IsGenerated does not know gives an empty list.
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

// Levels 21 to 60 pass although they are made by hand, so this is not the same test as
// IsGenerated.
bool ShotsAreTuned(int mode, int id) { return mode <= 2 && id > kFixedShotLevels && id <= kMaxLevel; }

// With 30 shots used of a budget of 45, level 61 has a margin of 8 and gets 38, and level 3020 has
// a margin of 3 and gets 33. With a budget of 35, level 61 stops at 35.
int TunedShots(int id, int used, int budget) {
    // Generous early on, tight late: 10 spare shots in the lessons, 8 after them, 3 from
    // level 3000.
    const double t = std::clamp((id - kFixedShotLevels) / 3000.0, 0.0, 1.0);
    const int margin = id <= kHandMadeMain ? 10 : static_cast<int>(std::lround(8.0 - 5.0 * t));
    // The low bound is itself capped at the budget, because clamp needs low <= high even when the
    // win used the whole budget.
    return std::clamp(used + margin, std::min(used + 1, budget), budget);
}

// A board score of 5000 with 4 shots left becomes 5000 + (4000 + 10000 - 1000) * 2 = 31000; back
// again, (31000 - 3000 * 2) / 5 = 5000. With 0 or 1 shot left h is 0 and the score returns
// unchanged. The score must not be negative, or the final clamp has its bounds reversed.
int BoardScore(int score, int shotsLeft) {
    // The bonus is (1000 n + 2 s - 1000) (n / 2) on top of s, so s comes back in closed form.
    const int64_t n = std::max(0, shotsLeft), h = n / 2;
    const int64_t s = (static_cast<int64_t>(score) - (1000 * n - 1000) * h) / (1 + 2 * h);
    return static_cast<int>(std::clamp<int64_t>(s, 0, score));
}

namespace {
// Down to a multiple of 50, so that the score it comes from still reaches it.
int Floor50(int64_t v) { return static_cast<int>(std::max<int64_t>(0, v) / 50 * 50); }
int WinScore(const SolverRow& r) { return r.score; }
int WinBoardScore(const SolverRow& r) { return BoardScore(r.score, r.shots - r.used); }
}  // namespace

// A best line of 31000 with 4 shots left and no casual wins gives 31000, 15500 and 2500: the
// score, half of it, and half its board score of 5000. With no wins of either sort the result is
// the minimum 150, 100 and 50.
StarScores StarThresholds(const SolverRow* best, const std::vector<SolverRow>& casualWins) {
    // The search's line sets three stars; a casual play that beats it earns them too.
    int top = best ? WinScore(*best) : 0, casualLow = -1, boardLow = best ? WinBoardScore(*best) : -1;
    // A negative low means that no win has been seen yet. Casual scores raise the top only when
    // there is no best line, but they lower the board score in both cases.
    for (const SolverRow& r : casualWins) {
        if (!best) top = std::max(top, WinScore(r));
        casualLow = casualLow < 0 ? WinScore(r) : std::min(casualLow, WinScore(r));
        boardLow = boardLow < 0 ? WinBoardScore(r) : std::min(boardLow, WinBoardScore(r));
    }
    // The order of assignment matters: score3 is at least 150, so the range for score2 is not
    // empty, and score2 is at least 100, so the range for score1 is not empty either.
    StarScores t;
    // Each star asks strictly more than the one before (the score bar divides by the gaps),
    // and the lines a star is for keep reaching it.
    t.score3 = std::max(150, Floor50(top));
    // Without a casual clear the casual player's line is taken as half the best one.
    t.score2 = std::clamp(Floor50(casualLow >= 0 ? casualLow : top / 2), 100, t.score3 - 50);
    // A win that pops little and keeps no shots still clears the board: half the lowest board
    // score seen leaves room for a clumsier clear than any played.
    t.score1 = std::clamp(Floor50(boardLow / 2), 50, t.score2 - 50);
    return t;
}

// The made-up win uses its whole budget, so it carries no finishing bonus. For 40 shots the line
// is 160000 and the thresholds are 160000, 80000 and 79950, the last one held 50 below score2.
StarScores UnplayedStarThresholds(int shots) {
    const int line = shots * 4000;
    SolverRow stand{0, 0, true, shots, shots, line, 0};
    return StarThresholds(&stand, {});
}

int StarsOf(int score, const StarScores& t) {
    return score >= t.score3 ? 3 : score >= t.score2 ? 2 : score >= t.score1 ? 1 : 0;
}

namespace {
// A missing file, malformed text and a top level that is not an array all give nullopt, which
// makes RecountStars leave the table as it was.
std::optional<engine::Json> ReadInfoTable(const fs::path& resources) {
    std::optional<std::string> text = engine::ReadFile(resources / "levelData.json");
    if (!text) return std::nullopt;
    engine::Json infos = engine::Json::parse(*text, nullptr, false);
    if (infos.is_discarded() || !infos.is_array()) return std::nullopt;
    return infos;
}

// A lost row keeps the stars it came with. Challenge and plant levels use the row of the main
// level with the same number, so challenge level 12 reads index 11.
void Recount(SolverRow& r, const engine::Json& infos) {
    if (!r.won) return;
    if (r.mode == 5) {
        r.stars = 3;
        return;
    }
    const size_t index = static_cast<size_t>(r.id > 10000 ? r.id - 10001 : r.id - 1);
    // An id of 0 wraps to a huge index and is caught here too.
    if (index >= infos.size()) return;
    const engine::Json& row = infos[index];
    r.stars = StarsOf(r.score, {row.value("score1", 0), row.value("score2", 0), row.value("score3", 0)});
}
}  // namespace

void RecountStars(std::vector<SolverRow>& table, const fs::path& resources) {
    const std::optional<engine::Json> infos = ReadInfoTable(resources);
    if (!infos) return;
    for (SolverRow& r : table) Recount(r, *infos);
}

void RecountStars(std::vector<CasualRow>& table, const fs::path& resources) {
    const std::optional<engine::Json> infos = ReadInfoTable(resources);
    if (!infos) return;
    for (CasualRow& c : table) Recount(c.row, *infos);
}

// The variant goes into both the plan and the draw, since each mixes it into its own random
// stream. The file carries plan.mode, not the folder mode: main level 68 is asked for as mode 0
// and stored as mode 2.
std::string GeneratedLevelText(int mode, int id, uint64_t seed, const TuningTable& tuning) {
    int variant = 0;
    if (auto it = tuning.find({mode, id}); it != tuning.end()) variant = it->second.variant;
    const LevelPlan plan = PlanLevel(mode, id, variant);
    return LevelFileText(id, plan.mode, DrawLevel(plan, seed, variant));
}

int WriteContent(const fs::path& resources, uint64_t seed, const TuningTable& tuning,
                 const std::vector<SolverRow>& table, const std::vector<CasualRow>& casual, std::string& error) {
    int written = 0;
    // Modes 1 and 2 are left out because their levels sit in the main folder and come with mode 0.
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
            // Unchanged files count as well, so the result is the number of generated levels and
            // not of disk writes. A failure returns at once and leaves the files before it in
            // place.
            ++written;
        }
    }

    // The info table: one row per main level number; every other mode reads these rows.
    const fs::path infoPath = resources / "levelData.json";
    // The old table is read before it is replaced, because backgrounds and the shots of levels 1
    // to 20 carry over from it. An unreadable one counts as empty.
    engine::Json old = engine::Json::array();
    if (std::optional<std::string> text = engine::ReadFile(infoPath)) {
        old = engine::Json::parse(*text, nullptr, false);
        if (old.is_discarded() || !old.is_array()) old = engine::Json::array();
    }
    // Keyed by id: when the table lists a won level twice, the later row counts.
    std::map<int, SolverRow> bestLine;
    for (const SolverRow& r : table)
        if (r.mode == 0 && r.won) bestLine[r.id] = r;
    std::map<int, std::vector<SolverRow>> casualWins;
    for (const CasualRow& c : casual)
        if (c.row.mode == 0 && c.row.won) casualWins[c.row.id].push_back(c.row);
    std::string out = "[\n";
    // Rows must run from 1 without gaps, since Recount finds a level by its position and not by
    // its id field.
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
            // Tuned shots of 0 mean the budget of the plan, which has to be planned with the tuned
            // variant because fewer rows give fewer shots.
            bubbles = shots > 0 ? shots : PlanLevel(0, id, variant).shots;
        }
        const auto best = bestLine.find(id);
        const auto wins = casualWins.find(id);
        StarScores t;
        if (best != bestLine.end() || wins != casualWins.end()) {
            t = StarThresholds(best != bestLine.end() ? &best->second : nullptr,
                               wins != casualWins.end() ? wins->second : std::vector<SolverRow>{});
        } else {
            // Not played yet: a stand-in from the shots, replaced once the solver has played it.
            t = UnplayedStarThresholds(bubbles);
        }
        const int s1 = t.score1, s2 = t.score2, s3 = t.score3;
        // A background already in the table is kept. Otherwise it changes after 30 levels and
        // repeats after 150: level 61 gets bg_3 and level 151 gets bg_1 again.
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

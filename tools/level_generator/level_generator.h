#pragma once
// Makes the levels that are not made by hand: a deterministic function of a seed, the
// level's mode and number, and a variant number (raised by the content pipeline when the
// solver cannot win a draw). A difficulty curve decides how many colours, rows, kinds and
// attachments a level has and how many shots it starts from; the layout is drawn as
// same-colour patches, mirrored left to right on most levels.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

inline constexpr int kMaxLevel = 5500;
// Main levels 1..60 are the lessons, all made by hand; the generator draws the levels after them.
inline constexpr int kHandMadeMain = 60;
bool IsHandMadeMain(int id);
inline constexpr int kHandMadeEvent = 3;      // challenge and plant levels 1..3 are made by hand
inline constexpr int kChallengeLevels = 150;
inline constexpr int kPlantLevels = 50;

// The wow challenge's five stage pools, three level ids each.
inline constexpr int kWowPools[5][3] = {
    {10005, 10006, 10007}, {10008, 10010, 10012}, {10015, 10018, 10020},
    {13891, 13899, 13914}, {13962, 13975, 13995},
};
// Every wow id the pools name, in order.
std::vector<int> WowLevelIds();
// The wow ids of stage 0 are made by hand.
bool IsHandMadeWow(int id);

// What a level is drawn from.
struct LevelPlan {
    int mode = 0;
    int id = 0;
    int colors = 4;
    int rows = 10;
    int shots = 30;     // the starting budget before the solver tunes it
    double patch = 3.5; // mean size of a same-colour patch (bigger is easier)
    bool mirrored = true;
    std::vector<int> kinds;  // special kinds this level may hold
    std::vector<int> attachmentFlags;  // attachment flags it may put on colour bubbles
    double kindDensity = 0.0;
    double attachmentDensity = 0.0;
    int goalCount = 0;  // gems, coins or drops for the modes that collect them
};

// The plan of a level from the difficulty curve; the variant makes later draws easier.
LevelPlan PlanLevel(int mode, int id, int variant);

// The board rows of a level drawn from its plan.
std::vector<std::vector<int>> DrawLevel(const LevelPlan& plan, uint64_t seed, int variant);

// The level file's text: compact, one board row per line.
std::string LevelFileText(int id, int mode, const std::vector<std::vector<int>>& rows);

// The file a level is stored in, relative to the resources folder ("Levels/level0061.json").
std::string LevelFileName(int mode, int id);

// Per-level settings the content pipeline found: the variant drawn and the shots given.
struct LevelTuning {
    int variant = 0;
    int shots = 0;  // 0: the plan's budget
};
using TuningTable = std::map<std::pair<int, int>, LevelTuning>;  // (mode, id)

// "mode,id,variant,shots" lines; '#' starts a comment line. False when a line is malformed.
bool ReadTuning(const std::string& text, TuningTable& out);
std::string WriteTuning(const TuningTable& table);

// The seed every shipped level is drawn with.
inline constexpr uint64_t kContentSeed = 20261227;

}  // namespace tools

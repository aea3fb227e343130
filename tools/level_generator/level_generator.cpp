/*
 * Turns a mode, a level number and a variant into a board, and reads and writes the text forms of
 * levels and tuning. PlanLevel sets sizes, colours and densities from a difficulty curve;
 * DrawLevel fills a grid from that plan in passes, where later passes rely on the cell codes left
 * by earlier ones; LevelFileText prints the grid. Randomness comes from a local Rng seeded by Mix,
 * so equal arguments give equal levels. Adding, removing or reordering a random draw therefore
 * changes the levels drawn after it from the same stream.
 */
#include "tools/level_generator/level_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace tools {

namespace {

// SplitMix64: the same numbers on every platform and library (std distributions differ).
class Rng {
public:
    // The state is the whole generator, so two Rng objects with the same seed produce the same
    // sequence.
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [lo, hi], both included.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result is at
    // least 0 and below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    bool Chance(double p) { return Unit() < p; }
    // The vector must not be empty: Range would return 0 and the index would be out of bounds.
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[static_cast<size_t>(Range(0, static_cast<int>(v.size()) - 1))]; }

private:
    uint64_t state_;
};

// Mode, id and variant occupy separate bit ranges before the xor, so a variant below 2^20 cannot
// run into the id. The first output is dropped and the second becomes the seed.
uint64_t Mix(uint64_t seed, int mode, int id, int variant) {
    Rng r(seed ^ (static_cast<uint64_t>(mode) << 56) ^ (static_cast<uint64_t>(id) << 20) ^ static_cast<uint64_t>(variant));
    r.Next();
    return r.Next();
}

// Even rows hold 11 cells and odd rows 10. Column 5 of an even row is its own mirror; in an odd
// row columns 4 and 5 mirror each other.
constexpr int Width(int row) { return (row & 1) ? 10 : 11; }
constexpr int Mirror(int row, int col) { return Width(row) - 1 - col; }

// Kind codes the generator places; kDouble stands for a double-colour bubble.
constexpr int kDouble = -1;
constexpr int kBoom = 51, kRocket = 52, kRoadBlock = 53, kLightning = 54, kStone = 55, kPaintball = 56, kAir = 57,
              kBrush = 58, kSpiked = 59, kArrowRight = 61, kArrowLeft = 62, kArrowTopLeft = 63, kArrowTopRight = 64,
              kWindmill = 80, kAddBall = 85;
constexpr int kIce = 1, kCloud = 2, kRandom = 4, kNet = 8, kShellClose = 16, kShellOpen = 32;

// Arrows swap left and right so that a mirrored half is a true reflection. Other codes, colours
// included, look the same from both sides.
int MirrorKind(int code) {
    switch (code) {
        case kArrowRight: return kArrowLeft;
        case kArrowLeft: return kArrowRight;
        case kArrowTopLeft: return kArrowTopRight;
        case kArrowTopRight: return kArrowTopLeft;
        default: return code;
    }
}

// Pick chooses by position, so reordering or extending this list or the next changes the plans of
// existing levels.
const std::vector<int> kAllKinds = {kBoom,      kRocket,  kRoadBlock, kLightning, kStone,       kPaintball,
                                    kAir,       kBrush,   kSpiked,    kDouble,    kArrowRight,  kArrowLeft,
                                    kArrowTopLeft, kArrowTopRight, kWindmill, kAddBall};
const std::vector<int> kAllFlags = {kIce, kCloud, kRandom, kNet, kShellClose, kShellOpen};

// -2 .. +5 over each block of ten: a rest after every hard stretch.
int Saw(int id) {
    static constexpr int kSaw[10] = {0, -2, 0, 1, 2, 4, -1, 1, 2, 5};
    return kSaw[id % 10];
}

// Level 68 gets mode 2, level 65 mode 1 and level 78 mode 0.
int MainMode(int id) {
    if (id % 20 == 8) return 2;
    if (id % 10 == 5) return 1;
    return 0;
}

}  // namespace

std::vector<int> WowLevelIds() {
    std::vector<int> ids;
    for (const auto& pool : kWowPools)
        for (int id : pool) ids.push_back(id);
    return ids;
}

bool IsHandMadeMain(int id) { return id >= 1 && id <= kHandMadeMain; }

bool IsHandMadeWow(int id) { return id == 10005 || id == 10006 || id == 10007; }

// The plan draws from kContentSeed and not from the seed given to DrawLevel, so another seed
// changes the layouts but not the difficulty. Adding 1000 to the variant keeps this stream apart
// from the one DrawLevel uses for low variants.
LevelPlan PlanLevel(int mode, int id, int variant) {
    LevelPlan p;
    p.mode = mode;
    p.id = id;
    Rng rng(Mix(kContentSeed, mode, id, 1000 + variant));
    // Progress along the game: 0 at the end of the hand-made levels, 1 from level 2000.
    double tier = 0.0;
    int n = id;
    if (mode == 5) n = id - 10000;
    if (mode == 0 || mode == 1 || mode == 2) {
        // Level 1030 lies halfway, at 970 / 1940 = 0.5. Challenge and plant levels stop at 0.6,
        // and wow levels start at about 0.55.
        tier = std::clamp((id - kHandMadeMain) / 1940.0, 0.0, 1.0);
    } else if (mode == 3) {
        tier = std::clamp(id / 150.0, 0.0, 1.0) * 0.6;
    } else if (mode == 4) {
        tier = std::clamp(id / 50.0, 0.0, 1.0) * 0.6;
    } else if (mode == 5) {
        tier = 0.55 + 0.45 * std::clamp(n / 4000.0, 0.0, 1.0);
    }
    const int saw = Saw(n);
    // Must come before the goal counts, which test the mode found here and not the folder mode
    // passed in.
    if (mode <= 2) p.mode = MainMode(id);
    // Level 1039 has a tier near 0.5 and a saw of 5, so it gets 9 + 5 + 5 = 19 rows and, being a
    // hard step past tier 0.4, 6 colours.
    p.rows = 9 + static_cast<int>(std::lround(tier * 10.0)) + saw;
    if (mode == 5) p.rows += 2;
    // Event levels replace the row count and halve the saw. Integer division rounds towards zero,
    // so a saw of -1 has no effect and 5 adds 2.
    if (mode == 3 || mode == 4) p.rows = 8 + static_cast<int>(std::lround(tier * 10.0)) + saw / 2;
    p.colors = tier < 0.05 ? 4 : (tier > 0.4 && saw >= 4 ? 6 : 5);
    if (mode == 3 || mode == 4) p.colors = std::min(p.colors, 5);
    p.patch = 3.2 - 0.9 * tier - 0.06 * saw;
    // One to three kinds and up to two attachments, more of them later on.
    const int kindCount = 1 + (tier > 0.3 ? 1 : 0) + (saw >= 4 ? 1 : 0);
    for (int k = 0; k < kindCount; ++k) {
        const int kind = rng.Pick(kAllKinds);
        // A repeated pick is dropped and not drawn again, so a level may end up with fewer kinds
        // than kindCount. Attachments below work the same way.
        if (std::find(p.kinds.begin(), p.kinds.end(), kind) == p.kinds.end()) p.kinds.push_back(kind);
    }
    const int flagCount = (tier > 0.1 ? 1 : 0) + (saw >= 2 ? 1 : 0);
    for (int k = 0; k < flagCount; ++k) {
        const int flag = rng.Pick(kAllFlags);
        if (std::find(p.attachmentFlags.begin(), p.attachmentFlags.end(), flag) == p.attachmentFlags.end())
            p.attachmentFlags.push_back(flag);
    }
    p.kindDensity = 0.03 + 0.04 * tier;
    p.attachmentDensity = p.attachmentFlags.empty() ? 0.0 : 0.04 + 0.08 * tier;
    if (p.mode == 1) p.goalCount = 10 + static_cast<int>(tier * 8);
    if (p.mode == 3) p.goalCount = 4 + id % 5;
    if (p.mode == 4) p.goalCount = 5 + id % 6;
    // One number in seven is drawn without symmetry, level 66 for example.
    p.mirrored = (n % 7) != 3;
    // Each later variant is easier: fewer rows, bigger patches, fewer kinds.
    p.rows = std::max(6, p.rows - 2 * variant);
    p.patch += 0.5 * variant;
    p.kindDensity *= std::pow(0.7, variant);
    p.attachmentDensity *= std::pow(0.7, variant);
    if (variant >= 3 && p.colors > 4) --p.colors;
    p.rows = std::clamp(p.rows, 6, 34);
    // Two rows hold 21 cells. The budget is half the full grid plus 8, so 7 rows give 73 cells and
    // 37 + 8 = 45 shots. It is computed after the variant has cut the rows, so easier draws also
    // start with fewer shots.
    const int cells = p.rows * 21 / 2;
    p.shots = std::clamp(static_cast<int>(std::ceil(cells / 2.0)) + 8, 24, 110);
    return p;
}

// In the grid -1 is a cell not filled yet, 0 is empty, 1 to 7 is a plain colour and higher values
// are special codes. The passes run from colours to outline, extras, goals and the final sweep,
// and that order matters.
std::vector<std::vector<int>> DrawLevel(const LevelPlan& plan, uint64_t seed, int variant) {
    Rng rng(Mix(seed, plan.mode, plan.id, variant));
    const int rows = plan.rows;
    std::vector<std::vector<int>> g(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) g[r].assign(static_cast<size_t>(Width(r)), -1);
    auto inGrid = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < Width(r); };
    // Odd rows sit half a cell to the right: (1,4) touches columns 4 and 5 above and below, while
    // (2,4) touches 3 and 4. The result can lie outside the grid, so callers test inGrid first.
    auto neighbours = [](int r, int c) {
        std::vector<std::pair<int, int>> out{{r, c - 1}, {r, c + 1}};
        const int lo = (r & 1) ? c : c - 1;
        for (int dr : {-1, 1}) {
            out.push_back({r + dr, lo});
            out.push_back({r + dr, lo + 1});
        }
        return out;
    };
    // Writes the mirror cell as well, which is why the passes below visit just one half. In the
    // middle column both writes hit the same cell and the mirrored code stays.
    auto setCell = [&](int r, int c, int v) {
        g[r][c] = v;
        if (plan.mirrored) g[r][Mirror(r, c)] = MirrorKind(v);
    };
    auto inHalf = [&](int r, int c) { return !plan.mirrored || c <= Mirror(r, c); };

    // Same-colour patches.
    int lastColor = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Width(r); ++c) {
            if (g[r][c] != -1 || !inHalf(r, c)) continue;
            // A new patch takes a colour none of its placed neighbours has, so patches stay apart.
            int color = rng.Range(1, plan.colors);
            // Steps through the colours in a circle until one fits. If all of them clash, the
            // circle closes and the first choice is used, so touching patches of one colour remain
            // possible.
            for (int tries = 0; tries < plan.colors; ++tries) {
                bool clash = color == lastColor;
                for (auto [nr, nc] : neighbours(r, c))
                    clash = clash || (inGrid(nr, nc) && g[nr][nc] == color);
                if (!clash) break;
                color = color % plan.colors + 1;
            }
            lastColor = color;
            // The size follows an exponential curve. The factor 0.95 keeps the logarithm finite
            // and limits the tail: with a patch of 3.2, a draw of 0.5 gives 2 cells and the
            // largest possible is 7. On mirrored levels the reflection comes on top.
            int size = 1 + static_cast<int>(-std::log(1.0 - rng.Unit() * 0.95) * (plan.patch - 1.0));
            std::vector<std::pair<int, int>> frontier{{r, c}};
            setCell(r, c, color);
            --size;
            while (size > 0 && !frontier.empty()) {
                const size_t k = static_cast<size_t>(rng.Range(0, static_cast<int>(frontier.size()) - 1));
                auto [fr, fc] = frontier[k];
                std::vector<std::pair<int, int>> open;
                for (auto [nr, nc] : neighbours(fr, fc))
                    if (inGrid(nr, nc) && g[nr][nc] == -1 && inHalf(nr, nc)) open.push_back({nr, nc});
                // A cell with no free neighbour leaves the frontier without using up size. An
                // empty frontier ends a patch that is boxed in before it reaches its size.
                if (open.empty()) {
                    frontier.erase(frontier.begin() + static_cast<long>(k));
                    continue;
                }
                auto [nr, nc] = rng.Pick(open);
                setCell(nr, nc, color);
                frontier.push_back({nr, nc});
                --size;
            }
        }
    }

    // The bottom outline.
    const int shape = plan.mode == 2 ? 0 : rng.Range(0, 3);
    // The outline touches the last three rows and spares the ceiling. At depth 2 the V keeps cells
    // at least 4 from the edge, and the arch keeps the two outermost on both sides.
    for (int r = std::max(1, rows - 3); r < rows; ++r) {
        const int depth = r - (rows - 3);  // 0..2
        for (int c = 0; c < Width(r); ++c) {
            if (!inHalf(r, c)) continue;
            const int fromEdge = std::min(c, Mirror(r, c));
            bool cut = false;
            if (shape == 1) cut = fromEdge < depth * 2;          // a V pointing down
            if (shape == 2) cut = fromEdge > 5 - depth * 2;      // an arch
            if (shape == 3) cut = depth > 0 && rng.Chance(0.25 * depth);  // ragged
            if (cut) setCell(r, c, 0);
        }
    }
    // The mascot's way out: a chimney over its start at the bottom middle.
    if (plan.mode == 2) {
        // Clears the centre of row 0 and both middle cells of row 1. These cells mirror onto
        // themselves or each other, so plain writes keep the symmetry.
        for (int r = 0; r < 2; ++r) {
            g[r][5] = 0;
            if (r & 1) g[r][4] = 0;
        }
    }

    // Kinds, attachments and goals on colour cells below the ceiling row.
    auto colourCells = [&](int minRow) {
        std::vector<std::pair<int, int>> out;
        for (int r = minRow; r < rows; ++r)
            for (int c = 0; c < Width(r); ++c)
                if (inHalf(r, c) && g[r][c] >= 1 && g[r][c] <= 7) out.push_back({r, c});
        return out;
    };
    int total = 0;
    for (int r = 0; r < rows; ++r)
        for (int v : g[r]) total += v > 0;
    if (!plan.kinds.empty()) {
        auto cells = colourCells(1);
        // The total covers both halves, but one placement on a mirrored level usually fills two
        // cells, hence the halving: 150 bubbles at density 0.05 give 4 placements.
        int count = static_cast<int>(std::lround(total * plan.kindDensity / (plan.mirrored ? 2.0 : 1.0)));
        count = std::max(count, 1);
        for (int i = 0; i < count && !cells.empty(); ++i) {
            const size_t k = static_cast<size_t>(rng.Range(0, static_cast<int>(cells.size()) - 1));
            auto [r, c] = cells[k];
            cells.erase(cells.begin() + static_cast<long>(k));
            int kind = rng.Pick(plan.kinds);
            // kDouble has to be turned into a real code here, since the final sweep clears
            // negative cells. Colours 3 and 5 become 10035. Equal colours move on to the next one,
            // wrapping from the last to 1.
            if (kind == kDouble) {
                const int main = g[r][c];
                int other = rng.Range(1, plan.colors);
                if (other == main) other = other % plan.colors + 1;
                kind = 10000 + main * 10 + other;
            }
            setCell(r, c, kind);
        }
    }
    if (!plan.attachmentFlags.empty()) {
        auto cells = colourCells(0);
        int count = static_cast<int>(std::lround(total * plan.attachmentDensity / (plan.mirrored ? 2.0 : 1.0)));
        count = std::max(count, 1);
        for (int i = 0; i < count && !cells.empty(); ++i) {
            const size_t k = static_cast<size_t>(rng.Range(0, static_cast<int>(cells.size()) - 1));
            auto [r, c] = cells[k];
            cells.erase(cells.begin() + static_cast<long>(k));
            // The flag goes in front of the colour: kNet on colour 3 is stored as 803.
            setCell(r, c, rng.Pick(plan.attachmentFlags) * 100 + g[r][c]);
        }
    }
    if (plan.mode == 1 || plan.mode == 3 || plan.mode == 4) {
        // With 14 rows, gems may take rows 3 to 9.
        auto cells = colourCells(plan.mode == 1 ? rows / 4 : 1);
        if (plan.mode == 1) {
            // Gems hang high enough that dropping the bottom does not bring them all down.
            std::erase_if(cells, [&](const std::pair<int, int>& cell) { return cell.first > rows * 2 / 3; });
        }
        // Halving rounds down, so 5 goals on a mirrored level become 2 placements and up to 4
        // cells. Fewer appear when the candidates run out.
        const int count = std::max(1, plan.goalCount / (plan.mirrored ? 2 : 1));
        for (int i = 0; i < count && !cells.empty(); ++i) {
            const size_t k = static_cast<size_t>(rng.Range(0, static_cast<int>(cells.size()) - 1));
            auto [r, c] = cells[k];
            cells.erase(cells.begin() + static_cast<long>(k));
            const int goal = plan.mode == 1 ? 10 + g[r][c] : (plan.mode == 3 ? 20 : 86);
            setCell(r, c, goal);
        }
    }
    if (plan.mode == 3) {
        // The giant coin with its placeholder cells, on an 11-cell row.
        int top = rng.Range(0, std::max(0, rows - 4));
        // An even row has a true centre, so code 22 sits at column 5 with its six neighbours set
        // to 21, or four of them when it is in the ceiling row. The coin is written last and
        // replaces whatever was there.
        top &= ~1;
        if (top > 0) {
            g[top - 1][4] = 21;
            g[top - 1][5] = 21;
        }
        g[top][4] = 21;
        g[top][5] = 22;
        g[top][6] = 21;
        if (top + 1 < rows) {
            g[top + 1][4] = 21;
            g[top + 1][5] = 21;
        }
    }

    // Everything hangs from the ceiling: cells cut off by the outline go.
    std::vector<std::vector<char>> seen(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) seen[r].assign(static_cast<size_t>(Width(r)), 0);
    std::vector<std::pair<int, int>> stack;
    // A flood fill from the filled ceiling cells. It has to follow the passes that empty cells, or
    // bubbles they cut off would stay floating.
    for (int c = 0; c < Width(0); ++c)
        if (g[0][c] > 0) {
            seen[0][c] = 1;
            stack.push_back({0, c});
        }
    while (!stack.empty()) {
        auto [r, c] = stack.back();
        stack.pop_back();
        for (auto [nr, nc] : neighbours(r, c)) {
            if (!inGrid(nr, nc) || seen[nr][nc] || g[nr][nc] <= 0) continue;
            seen[nr][nc] = 1;
            stack.push_back({nr, nc});
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < Width(r); ++c)
            if (g[r][c] < 0 || !seen[r][c]) g[r][c] = 0;
    // Empty rows at the bottom say nothing.
    while (!g.empty() && std::all_of(g.back().begin(), g.back().end(), [](int v) { return v == 0; })) g.pop_back();
    return g;
}

// WriteContent compares this text byte for byte with the file on disk, so a change in spacing
// rewrites every generated level. Shots are not part of it; they go to the info table.
std::string LevelFileText(int id, int mode, const std::vector<std::vector<int>>& rows) {
    std::string out = "{\"level\": " + std::to_string(id) + ", \"levelData\": [\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += "[";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c) out += ",";
            out += std::to_string(rows[r][c]);
        }
        out += r + 1 < rows.size() ? "],\n" : "]\n";
    }
    out += "], \"handOrder\": [], \"mode\": " + std::to_string(mode) + "}\n";
    return out;
}

std::string LevelFileName(int mode, int id) {
    char buf[64];
    const char* folder = mode == 3 ? "ChallengeLevels" : mode == 4 ? "PlantLevels" : mode == 5 ? "WowChallengeLevels" : "Levels";
    // Four digits is a minimum width: 61 gives level0061.json and 10008 gives level10008.json. The
    // longest result fits the buffer.
    std::snprintf(buf, sizeof buf, "%s/level%04d.json", folder, id);
    return buf;
}

// Rows are added to what the table already holds, and a later row for the same level replaces the
// earlier one. On a malformed line the rows read before it stay in the table.
bool ReadTuning(const std::string& text, TuningTable& out) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        int mode = 0, id = 0, variant = 0, shots = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d,%d", &mode, &id, &variant, &shots) != 4) return false;
        out[{mode, id}] = LevelTuning{variant, shots};
    }
    return true;
}

std::string WriteTuning(const TuningTable& table) {
    std::string out = "# mode,id,variant,shots: the draw and the shots the content pipeline settled on\n";
    for (const auto& [key, t] : table) {
        // Default entries are left out, since a level without a row reads back as the same zeros.
        // The map order keeps the file sorted by mode and id.
        if (t.variant == 0 && t.shots == 0) continue;
        out += std::to_string(key.first) + "," + std::to_string(key.second) + "," + std::to_string(t.variant) + "," +
               std::to_string(t.shots) + "\n";
    }
    return out;
}

}  // namespace tools

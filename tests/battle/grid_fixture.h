#pragma once
// Builds small grids of real bubble objects for the battle tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/bubble_matrix.h"
#include "battle/bubbles/bubble_kinds.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "tests/support/test_world.h"

namespace battle_test {

using Battle::BubbleMatrix;
using Battle::BubbleType;
using Battle::MapPos;
using Battle::Bubble::Bubble;
using Battle::Bubble::BubbleColor;

class GridTest : public test_world::WorldTest {
protected:

    static BubbleMatrix& matrix() { return BubbleMatrix::Instance(); }

    // A bubble object that is not in the grid.
    Bubble* Make(MapPos pos, BubbleColor color = BubbleColor::Blue, BubbleType type = BubbleType::None,
                 BubbleColor another = BubbleColor::None) {
        auto& go = engine::GameObject::Create("bubble");
        auto& b = go.AddComponent<Battle::Bubble::NormalBubble>();
        b.Info.bubbleColor = color;
        b.Info.anotherColor = another;
        b.Info.bubbleType = type == BubbleType::None ? static_cast<BubbleType>(color) : type;
        b.Info.mapPos = pos;
        return &b;
    }

    // Grows the grid to `rows` rows of empty cells.
    void EnsureRows(int rows) {
        while (matrix().BubbleMatrixRow() < rows) matrix().AddRow(MapPos{matrix().BubbleMatrixRow(), 0});
    }

    // Places a bubble straight into its cell.
    Bubble* Put(MapPos pos, BubbleColor color = BubbleColor::Blue, BubbleType type = BubbleType::None,
                BubbleColor another = BubbleColor::None) {
        EnsureRows(pos.x + 1);
        Bubble* b = Make(pos, color, type, another);
        matrix().bubbleMatrix[pos.x][pos.y] = b;
        return b;
    }

    // Rows of characters, one per cell: '.' empty, 'B' blue, 'G' green, 'Y' yellow,
    // 'R' red, 'A' air, 'C' a colourless coin, 'x' any blue filler.
    void Load(const std::vector<std::string>& rows) {
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            EnsureRows(r + 1);
            for (int c = 0; c < static_cast<int>(rows[r].size()) && c < BubbleMatrix::GetColumns(r); ++c) {
                switch (rows[r][c]) {
                    case 'B': case 'x': Put({r, c}, BubbleColor::Blue); break;
                    case 'G': Put({r, c}, BubbleColor::Green); break;
                    case 'Y': Put({r, c}, BubbleColor::Yellow); break;
                    case 'R': Put({r, c}, BubbleColor::Red); break;
                    case 'A': Put({r, c}, BubbleColor::None, BubbleType::Air); break;
                    case 'C': Put({r, c}, BubbleColor::None, BubbleType::Coin); break;
                    default: break;
                }
            }
        }
    }

    static std::vector<MapPos> Positions(const std::vector<Bubble*>& bubbles) {
        std::vector<MapPos> out;
        for (Bubble* b : bubbles) out.push_back(b->Info.mapPos);
        return out;
    }
};

}  // namespace battle_test

namespace Battle {
inline void PrintTo(MapPos p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace Battle

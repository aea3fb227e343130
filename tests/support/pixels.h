#pragma once
// Comparing two frames read back as RGBA bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace test_world {

// Empty when the frames agree; otherwise how many pixels differ and where the first one is
// (x,y in a frame `width` pixels wide).
inline std::string PixelDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && a[i + 3] == b[i + 3]) continue;
        if (count++ == 0) first = std::to_string(i / 4 % width) + "," + std::to_string(i / 4 / width);
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ, the first at " + first;
}

}  // namespace test_world

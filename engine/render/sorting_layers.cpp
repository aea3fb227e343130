/*
 * Keeps one process-wide list of names whose positions are the draw order. An index stays good
 * until Reset, since Add only appends.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<std::string>& Table() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

int SortingLayers::Add(std::string name) {
    int i = IndexOf(name);
    if (i >= 0) return i;
    Table().push_back(std::move(name));
    return static_cast<int>(Table().size()) - 1;
}

int SortingLayers::IndexOf(std::string_view name) {
    auto& t = Table();
    auto it = std::find(t.begin(), t.end(), name);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

int SortingLayers::SortIndex(std::string_view name) {
    int i = IndexOf(name);
    // "Default" sits at 0, so an unregistered name sorts as 0 and not as -1, below everything.
    return i < 0 ? IndexOf("Default") : i;
}

const std::vector<std::string>& SortingLayers::Names() { return Table(); }

void SortingLayers::Reset() { Table() = {"Default"}; }

}  // namespace engine

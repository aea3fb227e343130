#pragma once
// The game's scene switches and small helpers. Every change of scene goes through
// LoadMain, LoadBattle or LoadNextLevel, so these drop the per-scene state: running
// tweens, the event hub's listeners, the panel queue and the daily-task cache.

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/math.h"
#include "engine/base/random.h"

namespace Common {

// The daily tasks' per-battle progress cache, which every scene switch empties.
class IDailyTaskCache {
public:
    virtual ~IDailyTaskCache() = default;
    virtual void Clear() {}
};

class Util {
public:
    static void LoadMain(bool isFromBattle);
    static void LoadBattle(bool isFromBattle);
    static void LoadNextLevel();

    static int GetCurrentLevelId();
    static bool IsBattle();
    static bool IsMain();
    static bool IsOneDay(const engine::DateTime& t1, const engine::DateTime& t2);
    static bool IsCountdownOver(const engine::DateTime& preTime, int needSeconds);
    // Signed angle in degrees between dir and the right (horizontal) or up axis; positive
    // on the anticlockwise side. A zero vector counts as perpendicular.
    static float GetAngleByVector(engine::Vec2 dir, bool isHorizontalDir);

    // In place, unbiased, from the process's one random generator.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            int k = engine::Random::Range(0, n);
            --n;
            std::swap(list[k], list[n]);
        }
    }
    // The elements of the set in a random order (the order of the returned list).
    template <class T>
    static std::vector<T> Shuffle(const std::unordered_set<T>& set) {
        std::vector<T> work(set.begin(), set.end());
        std::vector<T> result;
        result.reserve(work.size());
        while (!work.empty()) {
            int i = engine::Random::Range(0, static_cast<int>(work.size()));
            result.push_back(work[i]);
            work.erase(work.begin() + i);
        }
        return result;
    }

private:
    static void ResetSceneState(bool panelsBeforeTasks);
    static void InterstitialTest();
};


}  // namespace Common

namespace Extensions {

struct ListExtensions {
    // The first occurrence of each element, in input order.
    template <class T>
    static std::vector<T> Distinct(const std::vector<T>& list) {
        std::vector<T> result;
        for (const T& item : list) {
            if (std::find(result.begin(), result.end(), item) == result.end()) result.push_back(item);
        }
        return result;
    }
    // Removes, in place, every element that visited holds; the rest keep their order.
    template <class T, class Set>
    static void Exclusive(std::vector<T>& list, const Set& visited) {
        std::erase_if(list, [&](const T& item) { return visited.find(item) != visited.end(); });
    }
};

}  // namespace Extensions

/*
 * Closures from other threads wait in one locked deque and run on the main thread with the lock
 * released. A post stamps its entry with the lane's current epoch; a drain moves entries out under
 * the lock and compares the stamp with the lane's epoch just before each call. Clearing a lane or
 * shutting down raises the epoch, which also stops entries a drain has already taken out. Entries
 * behind a shut gate go back to the front of the deque.
 */
#include "engine/task/main_thread_queue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/base/log.h"

namespace engine {

namespace {

constexpr size_t kMaxLanes = 64;

struct LaneState {
    std::string name;
    MainThreadQueue::Gate gate;  // main thread only
    // Bumped by ClearLane and Shutdown: work posted under an older epoch never runs.
    std::atomic<uint64_t> epoch{0};
};

struct Entry {
    MainThreadQueue::Lane lane;
    uint64_t epoch;
    MainThreadQueue::Work work;
};

struct QueueState {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<Entry> waiting;
    bool shutDown = false;
    // A fixed table, so a lane is read without the lock while another thread adds one.
    std::array<LaneState, kMaxLanes> lanes;
    // Starts at 1 because lane 0 exists from construction.
    std::atomic<size_t> laneCount{1};

    QueueState() { lanes[0].name = "MainThreadQueue"; }
};

QueueState& Q() {
    static QueueState state;
    return state;
}

bool ValidLane(MainThreadQueue::Lane lane) {
    return lane >= 0 && static_cast<size_t>(lane) < Q().laneCount.load();
}

// An unknown lane falls back to lane 0, so the reference is valid for any number.
LaneState& LaneOf(MainThreadQueue::Lane lane) { return Q().lanes[ValidLane(lane) ? static_cast<size_t>(lane) : 0]; }

// An entry stamped 0 is stale once ClearLane has raised its lane's epoch to 1.
bool Current(const Entry& entry) { return LaneOf(entry.lane).epoch.load() == entry.epoch; }

// Catches here because an escaping exception would lose the rest of the batch, which lives only in
// the drain's local container.
void Run(Entry& entry) {
    try {
        entry.work();
    } catch (const std::exception& e) {
        Log::Error("[" + LaneOf(entry.lane).name + "] callback failed: " + e.what());
    } catch (...) {
        Log::Error("[" + LaneOf(entry.lane).name + "] callback failed: unknown exception");
    }
}

// Asked again for each entry, so a closure can change the answer for later entries of the same
// drain.
bool Open(const LaneState& lane) { return !lane.gate || lane.gate(); }

}  // namespace

MainThreadQueue::Lane MainThreadQueue::CreateLane(std::string name) {
    QueueState& q = Q();
    std::lock_guard guard(q.lock);
    const size_t index = q.laneCount.load();
    // Lane 0 takes one of the 64 slots, so 63 calls succeed.
    if (index >= kMaxLanes) {
        Log::Error("MainThreadQueue: no lane left for " + name + "; its work shares the default lane");
        return kDefaultLane;
    }
    q.lanes[index].name = std::move(name);
    // Stored after the name is written: ValidLane reads the count without the lock, and a lane it
    // accepts must already be complete.
    q.laneCount.store(index + 1);
    return static_cast<Lane>(index);
}

void MainThreadQueue::SetGate(Lane lane, Gate gate) {
    if (ValidLane(lane)) LaneOf(lane).gate = std::move(gate);
}

bool MainThreadQueue::Post(Work work, Lane lane) {
    if (!work) return false;
    QueueState& q = Q();
    if (!ValidLane(lane)) lane = kDefaultLane;
    {
        std::lock_guard guard(q.lock);
        if (q.shutDown) return false;  // `work` is destroyed after the lock is released
        // The epoch is read under the lock that ClearLane and Shutdown hold while raising it, so
        // an entry is either removed by them or stamped with the newer epoch.
        q.waiting.push_back({lane, LaneOf(lane).epoch.load(), std::move(work)});
    }
    // Wakes all waiters, since they may be watching different lanes.
    q.posted.notify_all();
    return true;
}

size_t MainThreadQueue::Drain() {
    QueueState& q = Q();
    std::deque<Entry> batch;
    {
        std::lock_guard guard(q.lock);
        batch.swap(q.waiting);
    }
    std::vector<Entry> held;
    size_t ran = 0;
    for (Entry& entry : batch) {
        if (!Current(entry)) continue;  // cleared or shut down, maybe by a closure of this drain
        if (!Open(LaneOf(entry.lane))) {
            held.push_back(std::move(entry));
            continue;
        }
        Run(entry);
        ++ran;
    }
    // A later closure may have cleared the lane of an entry already held, and ClearLane searches
    // only the shared deque.
    std::erase_if(held, [](const Entry& e) { return !Current(e); });
    if (!held.empty()) {
        // Held work was posted before anything that arrived during the drain: it goes first.
        std::lock_guard guard(q.lock);
        // With A gated, B open and C posted by B, the deque ends as A, C and Drain returns 1.
        q.waiting.insert(q.waiting.begin(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
        held.clear();
    }
    return ran;
}

size_t MainThreadQueue::DrainLane(Lane lane) {
    QueueState& q = Q();
    if (!ValidLane(lane)) return 0;
    std::vector<Entry> batch;
    {
        std::lock_guard guard(q.lock);
        // Stable, so both groups keep their posting order: lanes 0, 1, 0, 1 drained for lane 1
        // leave 0, 0 and take 1, 1.
        auto split = std::stable_partition(q.waiting.begin(), q.waiting.end(),
                                           [lane](const Entry& e) { return e.lane != lane; });
        batch.assign(std::make_move_iterator(split), std::make_move_iterator(q.waiting.end()));
        q.waiting.erase(split, q.waiting.end());
    }
    size_t ran = 0;
    for (Entry& entry : batch) {
        if (!Current(entry)) continue;
        Run(entry);
        ++ran;
    }
    return ran;
}

// Entries a running drain has taken out are not counted, even if they have yet to run.
size_t MainThreadQueue::PendingCount() {
    QueueState& q = Q();
    std::lock_guard guard(q.lock);
    return q.waiting.size();
}

size_t MainThreadQueue::PendingCount(Lane lane) {
    QueueState& q = Q();
    std::lock_guard guard(q.lock);
    return static_cast<size_t>(
        std::count_if(q.waiting.begin(), q.waiting.end(), [lane](const Entry& e) { return e.lane == lane; }));
}

void MainThreadQueue::ClearLane(Lane lane) {
    if (!ValidLane(lane)) return;
    QueueState& q = Q();
    std::vector<Entry> dropped;  // destroyed outside the lock
    {
        std::lock_guard guard(q.lock);
        // Raised even when nothing waits, because a running drain may hold this lane's entries in
        // its own batch.
        ++LaneOf(lane).epoch;
        for (auto it = q.waiting.begin(); it != q.waiting.end();) {
            if (it->lane == lane) {
                dropped.push_back(std::move(*it));
                it = q.waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds timeout, Lane lane) {
    QueueState& q = Q();
    std::unique_lock guard(q.lock);
    // The condition is tested before sleeping, so work already waiting returns at once; work
    // behind a shut gate counts too.
    return q.posted.wait_for(guard, timeout, [&] {
        if (lane == kAnyLane) return !q.waiting.empty();
        return std::any_of(q.waiting.begin(), q.waiting.end(), [lane](const Entry& e) { return e.lane == lane; });
    });
}

void MainThreadQueue::Shutdown() {
    QueueState& q = Q();
    // Outlives the guard: a captured object's destructor may call Post, which takes this same
    // non-recursive mutex.
    std::deque<Entry> dropped;
    {
        std::lock_guard guard(q.lock);
        q.shutDown = true;
        for (size_t i = 0; i < q.laneCount.load(); ++i) ++q.lanes[i].epoch;
        dropped.swap(q.waiting);
    }
}

void MainThreadQueue::Reopen() {
    QueueState& q = Q();
    std::lock_guard guard(q.lock);
    // Epochs stay raised, so entries from before the shutdown remain stale.
    q.shutDown = false;
}

bool MainThreadQueue::IsShutDown() {
    QueueState& q = Q();
    std::lock_guard guard(q.lock);
    return q.shutDown;
}

}  // namespace engine

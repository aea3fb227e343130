/*
 * Keeps tweens and sequences in a pool of reusable slots and moves them forward once a frame. A
 * handle is a slot index plus a generation, so a handle to a killed tween stops resolving even
 * after its slot is reused. Update walks the top-level list and calls Advance, which uses up the
 * delay and then calls Goto. Goto turns elapsed time into cycles, renders the value and fires
 * callbacks; for a sequence it calls RenderTimeline, which calls Goto again on the nested tweens.
 * User callbacks can kill or create tweens at nearly any step, so node pointers are resolved again
 * after them. Sequences have to be built before their first advance, and dead top-level entries
 * stay listed until Compact runs.
 */
#include "engine/tween/tween.h"
#include "engine/tween/tween_due.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"

namespace engine {
namespace detail {
namespace {

constexpr double kSnap = 1e-6;  // float frame steps that sum to a cycle's end
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One entry on a sequence's timeline. The start is in seconds within one cycle of the sequence and
// already contains the nested tween's own delay. Entries are in insertion order until Startup
// sorts them by start.
struct SeqItem {
    double start = 0;
    uint32_t index = 0;  // nested tween; 0 for a callback
    uint32_t generation = 0;
    std::function<void()> callback;
};

struct Node {
    // Raised by each kill and carried over when the slot is reused, which is what makes old
    // handles fail to resolve.
    uint32_t generation = 1;
    bool alive = false;
    bool isSequence = false;
    uint32_t parent = 0;  // the sequence that drives it, 0 at top level

    bool playing = true;
    bool started = false;
    bool completed = false;
    bool rendered = false;  // a sequence has shown its first frame
    float delay = 0.f;
    float delayLeft = 0.f;
    float duration = 0.f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    EaseSpec ease;
    bool unscaled = false;
    ObjectId target;
    ObjectId link;
    // Seconds over all cycles, without the delay: 2.5 in a tween of 1-second cycles is halfway
    // through the third.
    double elapsed = 0;
    // Cached together with cycleStart so that Goto's short path can find the position in the cycle
    // with a subtraction instead of a call to CycleAt.
    int cycleIndex = 0;     // the cycle `elapsed` is in
    double cycleStart = 0;  // and when it began

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::unique_ptr<TweenValue> value;

    std::vector<SeqItem> items;  // sequences
    // Where Join puts the next tween: the start of the last tween or callback put in, or of the
    // last interval added.
    double lastInsert = 0;

    // Created by the first AwaitCompletion, so a tween nobody awaits has none.
    std::unique_ptr<TaskCompletionSource<>> done;
};

// The generation is the one from allocation. Compact compares it with the node's to tell a live
// entry from a killed one.
struct Entry {
    uint32_t index;
    uint32_t generation;
};

struct ManagerState {
    std::vector<std::unique_ptr<Node>> slots = [] {
        std::vector<std::unique_ptr<Node>> v;
        v.emplace_back();  // slot 0: null handle
        return v;
    }();
    std::vector<uint32_t> freeList;
    std::vector<Entry> active;  // top-level tweens in creation order
    // Counted apart from the active list, since that list can still hold dead or nested entries
    // until the next compaction. Allocate raises it; killing a top-level tween or moving one into
    // a sequence lowers it.
    size_t liveTopLevel = 0;
    bool updating = false;
    bool needsCompact = false;  // a top-level entry went dead since the last compaction
};

// Never destroyed: callbacks may hold objects whose destructors run late.
ManagerState& M() {
    static ManagerState* m = new ManagerState;
    return *m;
}

// Nodes are held by unique_ptr, so a pointer stays valid when a callback makes tweens and the slot
// vector grows. It may still refer to a killed or reused node after user code has run, so callers
// resolve again then.
Node* Resolve(uint32_t index, uint32_t generation) {
    auto& slots = M().slots;
    if (index == 0 || index >= slots.size()) return nullptr;
    Node* n = slots[index].get();
    return n && n->alive && n->generation == generation ? n : nullptr;
}

Tween Allocate() {
    auto& m = M();
    uint32_t index;
    if (!m.freeList.empty()) {
        index = m.freeList.back();
        m.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(m.slots.size());
        m.slots.push_back(std::make_unique<Node>());
    }
    Node& n = *m.slots[index];
    // The generation must survive the reset below. Starting again at 1 would let handles to
    // earlier users of the slot resolve to the new tween.
    uint32_t generation = n.generation;
    n = Node{};
    n.generation = generation;
    n.alive = true;
    m.active.push_back({index, generation});
    ++m.liveTopLevel;
    return Tween(index, generation);
}

// A null id sets no condition; an id that was set must still name a live object.
bool TargetsAlive(const Node& n) {
    return (n.target.IsNull() || ObjectRegistry::IsAlive(n.target)) && (n.link.IsNull() || ObjectRegistry::IsAlive(n.link));
}

// Length of the whole play in seconds. With a duration of 2, three loops give 6, and endless loops
// give infinity at top level but 2 inside a sequence, which needs a finite child to place on its
// timeline.
double CycleFull(const Node& n) {
    if (n.duration <= 0.f) return 0.0;
    if (n.loops < 0) return n.parent ? n.duration : kInfinity;
    return static_cast<double>(n.duration) * n.loops;
}

// The cycle count that goes with CycleFull, where -1 means endless. A zero duration counts as one
// cycle whatever the loop setting.
int EffectiveLoops(const Node& n) {
    if (n.duration <= 0.f) return 1;
    if (n.loops < 0) return n.parent ? 1 : -1;
    return std::max(n.loops, 1);
}

void Fire(const std::function<void()>& callback) {
    if (callback) {
        auto copy = callback;  // the callback may replace or clear itself
        copy();
    }
}

// Runs on completion. The source stays on the node, so the kill that follows calls TrySetResult on
// it again.
void FinishAwaiters(Node& n) {
    if (n.done) n.done->TrySetResult();
}

void KillNode(uint32_t index, bool silent);

// Kills the nested tweens of a sequence.
void KillChildren(Node& seq, bool silent) {
    for (auto& item : seq.items) {
        // Resolved one by one, because the onKill of one child may already have killed another.
        if (item.index && Resolve(item.index, item.generation)) KillNode(item.index, silent);
    }
}

void KillNode(uint32_t index, bool silent) {
    auto& m = M();
    Node& n = *m.slots[index];
    if (!n.alive) return;
    // Handles stop resolving here, before any callback runs. An onKill that kills its own tween
    // again therefore does nothing.
    n.alive = false;
    ++n.generation;
    if (!n.parent) --m.liveTopLevel;
    m.needsCompact = true;
    if (n.isSequence) KillChildren(n, silent);
    // Moved into locals because onKill may create a tween that takes over this slot. Past the
    // freeing of the slot, nothing below may read the node.
    auto onKill = std::move(n.onKill);
    auto done = std::move(n.done);
    // Release what the callbacks captured now; the slot is reused later.
    n.onStart = nullptr;
    n.onUpdate = nullptr;
    n.onStepComplete = nullptr;
    n.onComplete = nullptr;
    n.onKill = nullptr;
    n.value.reset();
    n.items.clear();
    // A nested slot can be handed back at once, since Compact skips nodes with a parent and will
    // not free it a second time.
    if (n.parent) m.freeList.push_back(index);  // top-level slots are freed when the list is compacted
    // A silent kill skips onKill, but awaiters are still released below so that their tasks do not
    // hang.
    if (!silent && onKill) onKill();
    if (done) done->TrySetResult();
}

// ---- advancing ----

struct Cycle {
    int index;   // completed cycles before this position
    double pos;  // seconds into the cycle
};

// Splits a time into cycle and position; the duration must be above zero, which callers check
// first. A time within kSnap of a boundary counts as on it: with 1-second cycles, 1.9999995 gives
// cycle 2 at position 0, not the last sliver of cycle 1.
Cycle CycleAt(const Node& n, double t) {
    double d = n.duration;
    int loops = EffectiveLoops(n);
    double k = std::floor(t / d);
    double nearest = std::round(t / d);
    if (std::fabs(t - nearest * d) < kSnap) k = nearest;
    int index = static_cast<int>(k);
    double pos = t - k * d;
    if (pos < 0) pos = 0;
    // The end of the play is the end of the last cycle, not the start of one more. With two
    // 1-second loops, time 2 gives cycle 1 at position 1, so the final value is shown instead of
    // the start value.
    if (loops >= 0 && index >= loops) return {loops - 1, d};
    return {index, pos};
}

void Goto(uint32_t index, double t, bool forward);

void Startup(Node& n) {
    // Set before onStart runs, so that callback can no longer change the loops, the delay or a
    // sequence's items, which are sorted by then.
    n.started = true;
    if (n.value) n.value->Start();
    if (n.isSequence) {
        // The sort is stable, so items with the same start keep the order in which they were
        // added.
        std::stable_sort(n.items.begin(), n.items.end(),
                         [](const SeqItem& a, const SeqItem& b) { return a.start < b.start; });
    }
    Fire(n.onStart);
}

// Renders a tweener at (cycle, pos).
void RenderTweener(Node& n, Cycle c) {
    // Delayed calls have no value; they exist for their timing and callbacks.
    if (!n.value) return;
    double d = n.duration;
    // A zero duration shows the end value and avoids dividing by zero.
    float raw = d > 0 ? static_cast<float>(c.pos / d) : 1.f;
    // Mirrored before the ease is applied, so the way back retraces the same curve: a quarter into
    // an odd cycle, raw is 0.75.
    if (n.loopType == LoopType::Yoyo && (c.index % 2) == 1) raw = 1.f - raw;
    int cycle = n.loopType == LoopType::Incremental ? c.index : 0;
    n.value->Apply(raw, n.ease, cycle);
}

// Bends the playhead by the sequence's own ease. Overshoot is clamped because the timeline has no
// places before 0 or after its duration. Where the curve falls, a later time maps to an earlier
// place, and RenderTimeline then takes its backward branch.
double MapTimeline(const Node& seq, double pos) {
    if (seq.duration <= 0.f) return pos;
    if (!seq.ease.custom && seq.ease.ease == Ease::Linear) return pos;
    float share = seq.ease(static_cast<float>(pos / seq.duration));
    return std::clamp(static_cast<double>(share) * seq.duration, 0.0, static_cast<double>(seq.duration));
}

// Moves a sequence's timeline from a to b (seconds, one cycle). inclusiveStart: items at
// exactly a are reached too (the cycle has just begun).
void RenderTimeline(uint32_t seqIndex, uint32_t seqGen, double a, double b, bool inclusiveStart, bool callbacks) {
    Node* seq = Resolve(seqIndex, seqGen);
    if (!seq) return;
    size_t count = seq->items.size();
    if (b >= a) {
        for (size_t i = 0; i < count; ++i) {
            // Resolved on each pass, since the previous item's callback may have killed the
            // sequence and emptied its items.
            seq = Resolve(seqIndex, seqGen);
            if (!seq || i >= seq->items.size()) return;
            SeqItem& item = seq->items[i];
            if (!item.index) {
                // The range leaves out a and includes b, so an item on a frame boundary fires
                // once. A callback at 1.0 fires in the step from 0.9 to 1.0 and not in the one
                // from 1.0 to 1.1. An item at 0 needs inclusiveStart to fire at all going forward.
                bool hit = (inclusiveStart ? item.start >= a : item.start > a) && item.start <= b;
                if (hit && callbacks) {
                    // Copied because the callback may kill the sequence, which destroys the stored
                    // function while it is running.
                    auto cb = item.callback;
                    if (cb) cb();
                }
                continue;
            }
            if (b < item.start) continue;
            Node* child = Resolve(item.index, item.generation);
            if (!child) continue;
            if (!TargetsAlive(*child)) {
                // Done before Goto, so the setter is not called for an object that is gone.
                KillNode(item.index, true);
                continue;
            }
            // Capped at the child's end so that a long step still finishes it: with b at 5, a
            // start of 2 and a length of 1, the child goes to 1, not 3.
            double local = std::min(b - item.start, CycleFull(*child));
            // A child already at this time is left alone, so a finished one is not driven again as
            // the playhead moves on. At the start of a cycle an unfinished one is still shown,
            // although its time has not changed.
            if (child->started && child->elapsed == local && (child->completed || !inclusiveStart)) continue;
            Goto(item.index, local, true);
        }
    } else {
        // Goes from last to first, so when several children drive the same value the earliest is
        // applied last. Rewinding 0 to 1 followed by 1 to 2 leaves the value at 0.
        for (size_t r = count; r-- > 0;) {
            seq = Resolve(seqIndex, seqGen);
            if (!seq || r >= seq->items.size()) return;
            SeqItem& item = seq->items[r];
            if (!item.index) {
                // The reverse range leaves out a and includes b. At a yoyo's turn the forward pass
                // has already fired an item at the very end, so it does not fire twice.
                bool hit = item.start < a && item.start >= b;
                if (hit && callbacks) {
                    auto cb = item.callback;
                    if (cb) cb();
                }
                continue;
            }
            if (a < item.start) continue;
            Node* child = Resolve(item.index, item.generation);
            // A child that never started has not read its start value, so there is nothing to take
            // back.
            if (!child || !child->started) continue;
            if (!TargetsAlive(*child)) {
                KillNode(item.index, true);
                continue;
            }
            // A playhead before the child's start puts the child at 0, its start value.
            double local = std::clamp(b - item.start, 0.0, CycleFull(*child));
            if (child->elapsed == local) continue;
            Goto(item.index, local, false);
        }
    }
}

// Plays a node (tweener or sequence) from its elapsed time to t.
void Goto(uint32_t index, double t, bool forward) {
    auto& m = M();
    Node* n = &*m.slots[index];
    // Kept to find the node again after user code; a null result means it was killed and the call
    // must stop.
    uint32_t gen = n->generation;
    if (!n->started) {
        Startup(*n);
        n = Resolve(index, gen);
        if (!n) return;
    }
    double full = CycleFull(*n);
    // Snaps to the exact end, since summed frame steps can stop just short of it and the
    // completion test below compares with full. An endless tween has an infinite full and does not
    // get here.
    if (t >= full - kSnap) t = full;
    if (t < 0) t = 0;
    double prev = n->elapsed;
    n->elapsed = t;

    // The common case: a tweener moving on inside its current cycle.
    if (forward && !n->isSequence && t >= prev && t < full) {
        double pos = t - n->cycleStart;
        // Times within kSnap of the cycle's end are left to the long path, where CycleAt counts
        // them as the next cycle and onStepComplete fires.
        if (pos >= 0 && pos < n->duration - kSnap) {
            RenderTweener(*n, {n->cycleIndex, pos});
            if (n->onUpdate) Fire(n->onUpdate);
            return;
        }
    }

    if (n->duration <= 0.f) {
        // Instantaneous: straight to the end.
        if (n->isSequence) {
            // From 0 to 0 with the start included, which reaches items placed at 0.
            RenderTimeline(index, gen, 0, 0, true, true);
        } else {
            RenderTweener(*n, {0, 0});
        }
        if (!(n = Resolve(index, gen))) return;
        Fire(n->onUpdate);
        // A node that has completed before renders and updates again but does not repeat its
        // completion callbacks.
        if (!(n = Resolve(index, gen)) || n->completed) return;
        n->completed = true;
        Fire(n->onStepComplete);
        if (!(n = Resolve(index, gen))) return;
        Fire(n->onComplete);
        if ((n = Resolve(index, gen))) FinishAwaiters(*n);
        return;
    }

    // A call marked forward also lands here if its time is before the elapsed one.
    if (!forward || t < prev) {
        // Backwards (inside a yoyo sequence): show the value, no callbacks.
        Cycle c = CycleAt(*n, t);
        if (n->isSequence) {
            Cycle pc = CycleAt(*n, prev);
            bool back = n->loopType == LoopType::Yoyo && (c.index % 2) == 1;
            // In an odd yoyo cycle the timeline itself runs backwards, so going back in time moves
            // the playhead forward.
            double from = MapTimeline(*n, back ? n->duration - pc.pos : pc.pos);
            double to = MapTimeline(*n, back ? n->duration - c.pos : c.pos);
            RenderTimeline(index, gen, from, to, false, false);
        } else {
            RenderTweener(*n, c);
        }
        if ((n = Resolve(index, gen))) {
            n->cycleIndex = c.index;
            n->cycleStart = static_cast<double>(c.index) * n->duration;
            // Lets the node complete again, callbacks included, when it is next played to its end.
            if (t < full) n->completed = false;
            if (t <= 0) n->rendered = false;  // rewound: its start is reached again
        }
        return;
    }

    Cycle from = CycleAt(*n, prev);
    Cycle to = CycleAt(*n, t);
    bool fresh = !n->rendered;  // items at exactly the start are reached too
    n->rendered = true;
    // Visits each cycle the step touches, so a long frame skips no callbacks. With 1-second
    // cycles, a step from 0.5 to 2.25 plays a sequence over 0.5 to 1, 0 to 1 and 0 to 0.25 and
    // fires onStepComplete twice here. A tweener is rendered once, at its final position.
    for (int c = from.index; c <= to.index; ++c) {
        if (c > from.index) {
            // Cycle c-1 has ended.
            Fire(n->onStepComplete);
            if (!(n = Resolve(index, gen))) return;
            if (n->isSequence && n->loopType == LoopType::Restart) {
                RenderTimeline(index, gen, n->duration, 0, false, false);  // rewind the children
                if (!(n = Resolve(index, gen))) return;
            }
            // After a yoyo turn the item at the turning point has just been reached, so it is not
            // included again. Other loop types jump back to 0 and need the items there.
            fresh = n->loopType != LoopType::Yoyo;
        }
        double a = c == from.index ? from.pos : 0.0;
        double b = c == to.index ? to.pos : static_cast<double>(n->duration);
        if (n->isSequence) {
            bool back = n->loopType == LoopType::Yoyo && (c % 2) == 1;
            // An odd yoyo cycle is mirrored: with a duration of 3, going from 0.5 to 1 moves the
            // playhead from 2.5 to 2.
            double ta = MapTimeline(*n, back ? n->duration - a : a);
            double tb = MapTimeline(*n, back ? n->duration - b : b);
            RenderTimeline(index, gen, ta, tb, fresh, true);
            if (!(n = Resolve(index, gen))) return;
            fresh = false;
        } else if (c == to.index) {
            RenderTweener(*n, {c, b});
        }
    }
    if (!(n = Resolve(index, gen))) return;
    // The short path of the next call relies on these two matching the elapsed time.
    n->cycleIndex = to.index;
    n->cycleStart = static_cast<double>(to.index) * n->duration;
    Fire(n->onUpdate);
    if (!(n = Resolve(index, gen))) return;
    if (t >= full && !n->completed) {
        // Set before the callbacks, so one that calls Complete() does not fire them a second time.
        // The loop above fires onStepComplete between cycles; the last cycle's comes from here.
        n->completed = true;
        Fire(n->onStepComplete);
        if (!(n = Resolve(index, gen))) return;
        Fire(n->onComplete);
        if ((n = Resolve(index, gen))) FinishAwaiters(*n);
    }
}

// One frame for a top-level node.
void Advance(uint32_t index, uint32_t gen, float dt) {
    Node* n = Resolve(index, gen);
    if (!n) return;
    if (!n->started && n->delayLeft > 0.f) {
        n->delayLeft -= dt;
        if (n->delayLeft > 1e-6f) return;
        // The time left over after the delay is played in the same frame: with 0.01 left and a
        // step of 0.016, the tween starts 0.006 in. A remainder of up to a millionth of a second
        // counts as elapsed, and the step is then 0.
        dt = -n->delayLeft;
        if (dt < 0.f) dt = 0.f;
        n->delayLeft = 0.f;
    }
    Goto(index, n->elapsed + dt, true);
    n = Resolve(index, gen);
    if (n && n->completed) KillNode(index, false);
}

// Jumps to the end (finite tweens), then kills.
void CompleteNode(uint32_t index, uint32_t gen) {
    Node* n = Resolve(index, gen);
    // A nested tween cannot be completed alone, because its sequence sets its time.
    if (!n || n->parent) return;
    if (CycleFull(*n) == kInfinity) return;
    // Goto does not look at the delay, but it does start a tween that has not begun, so onStart
    // still comes first.
    n->delayLeft = 0.f;
    Goto(index, CycleFull(*n), true);
    // A callback may have killed it during the jump.
    if (Resolve(index, gen)) KillNode(index, false);
}

// Drops dead and nested entries and keeps the rest in creation order. It moves entries, so it must
// not run while Update is walking the list by index.
void Compact() {
    auto& m = M();
    if (!m.needsCompact) return;
    m.needsCompact = false;
    size_t out = 0;
    for (size_t i = 0; i < m.active.size(); ++i) {
        Entry e = m.active[i];
        Node* n = m.slots[e.index].get();
        bool keep = n->alive && n->generation == e.generation && !n->parent;
        if (keep) {
            m.active[out++] = e;
        } else if (!n->alive && n->generation == e.generation + 1 && !n->parent) {
            // The generation is exactly one above the entry's, so the slot has not been reused
            // since this kill and is freed once. Nested nodes were freed in KillNode.
            m.freeList.push_back(e.index);  // killed at top level: the slot is free now
        }
    }
    m.active.resize(out);
}

Node* NodeOf(const Tween& t) { return Resolve(t.Index(), t.Generation()); }

}  // namespace

Tween MakeTweener(std::unique_ptr<TweenValue> value, float duration) {
    Tween t = Allocate();
    Node& n = *M().slots[t.Index()];
    n.value = std::move(value);
    // A negative duration becomes 0, which Goto plays as instantaneous.
    n.duration = std::max(duration, 0.f);
    return t;
}

// The node owns the value, so the pointer is good until the tween is killed. It is null for
// sequences and delayed calls.
TweenValue* ValueOf(const Tween& tween) {
    Node* n = NodeOf(tween);
    return n ? n->value.get() : nullptr;
}

}  // namespace detail

using detail::Node;
using detail::NodeOf;

// ---- Tween ----

Tween Tween::DelayedCall(float delaySeconds, std::function<void()> callback, bool unscaled) {
    // A tween of zero length whose completion is the call. Killing it during the delay drops the
    // call, while Kill(true) runs it at once.
    Tween t = detail::MakeTweener(nullptr, 0.f);
    t.SetDelay(delaySeconds).SetUpdate(unscaled).OnComplete(std::move(callback));
    return t;
}

bool Tween::IsActive() const { return NodeOf(*this) != nullptr; }
bool Tween::IsPlaying() const {
    Node* n = NodeOf(*this);
    return n && n->playing;
}
bool Tween::IsStarted() const {
    Node* n = NodeOf(*this);
    return n && n->started;
}
float Tween::Duration(bool includeLoops) const {
    Node* n = NodeOf(*this);
    if (!n) return 0.f;
    return includeLoops ? static_cast<float>(detail::CycleFull(*n)) : n->duration;
}
float Tween::Elapsed() const {
    Node* n = NodeOf(*this);
    return n ? static_cast<float>(n->elapsed) : 0.f;
}
int Tween::CompletedLoops() const {
    Node* n = NodeOf(*this);
    if (!n || n->duration <= 0.f) return n && n->completed ? 1 : 0;
    // CycleAt stops at the last cycle, so a finished tween of three loops would report 2 without
    // this.
    if (n->completed) return detail::EffectiveLoops(*n);
    return detail::CycleAt(*n, n->elapsed).index;
}
float Tween::ElapsedPercentage(bool includeLoops) const {
    Node* n = NodeOf(*this);
    if (!n) return 0.f;
    if (n->duration <= 0.f) return n->completed ? 1.f : 0.f;
    if (!includeLoops) {
        if (n->completed) return 1.f;
        return static_cast<float>(detail::CycleAt(*n, n->elapsed).pos / n->duration);
    }
    double full = detail::CycleFull(*n);
    // An endless tween has no total to take a share of and reports 0.
    return full == detail::kInfinity ? 0.f : static_cast<float>(n->elapsed / full);
}

ObjectId Tween::Target() const {
    Node* n = NodeOf(*this);
    return n ? n->target : ObjectId{};
}

Tween& Tween::SetDelay(float seconds) {
    if (Node* n = NodeOf(*this); n && !n->started) {
        n->delay = std::max(seconds, 0.f);
        n->delayLeft = n->delay;
    }
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Node* n = NodeOf(*this); n && !n->started) {
        // A count of 0 becomes one cycle, and any negative count means endless.
        n->loops = loops < 0 ? -1 : std::max(loops, 1);
        n->loopType = type;
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    // Replaces the whole spec, including a custom curve, which would otherwise win over the named
    // ease.
    if (Node* n = NodeOf(*this)) n->ease = {ease, overshootOrAmplitude, period, {}};
    return *this;
}
Tween& Tween::SetEase(std::function<float(float)> curve) {
    if (Node* n = NodeOf(*this)) n->ease.custom = std::move(curve);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (Node* n = NodeOf(*this)) n->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetTarget(ObjectId target) {
    if (Node* n = NodeOf(*this)) n->target = target;
    return *this;
}
Tween& Tween::SetLink(ObjectId owner) {
    if (Node* n = NodeOf(*this)) n->link = owner;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    // Refused after the start, because Start() has by then turned the offset into an end value.
    if (Node* n = NodeOf(*this); n && !n->started && n->value) n->value->SetRelative(relative);
    return *this;
}
Tween& Tween::From() {
    // Takes effect at once by calling the setter with the new start value. LerpValue uses the
    // relative flag as it stands and then clears it, so SetRelative belongs before this call.
    if (Node* n = NodeOf(*this); n && !n->started && n->value) n->value->MakeFrom();
    return *this;
}
Tween& Tween::OnStart(std::function<void()> cb) {
    if (Node* n = NodeOf(*this)) n->onStart = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
    if (Node* n = NodeOf(*this)) n->onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> cb) {
    if (Node* n = NodeOf(*this)) n->onStepComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
    if (Node* n = NodeOf(*this)) n->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
    if (Node* n = NodeOf(*this)) n->onKill = std::move(cb);
    return *this;
}

void Tween::Kill(bool complete) {
    Node* n = NodeOf(*this);
    if (!n) return;
    if (complete && !n->parent) {
        detail::CompleteNode(index_, generation_);
        // Still active here if the loops are endless, since CompleteNode leaves those alone; such
        // a tween is just killed below.
        if (!NodeOf(*this)) return;
    }
    detail::KillNode(index_, false);
}
void Tween::Complete() {
    if (NodeOf(*this)) detail::CompleteNode(index_, generation_);
}
void Tween::Pause() {
    // Update tests this flag on top-level tweens, so a tween inside a sequence keeps following the
    // sequence.
    if (Node* n = NodeOf(*this)) n->playing = false;
}
void Tween::Play() {
    if (Node* n = NodeOf(*this)) n->playing = true;
}
void Tween::TogglePause() {
    if (Node* n = NodeOf(*this)) n->playing = !n->playing;
}

Task<> Tween::AwaitCompletion() const {
    Node* n = NodeOf(*this);
    if (!n) return Task<>();
    // Later awaiters share this source, and one result releases them together.
    if (!n->done) n->done = std::make_unique<TaskCompletionSource<>>("tween");
    return n->done->GetTask();
}

// ---- Sequence ----

Sequence Sequence::Create() {
    // Starts with zero length; the duration grows as items are put in.
    Tween t = detail::MakeTweener(nullptr, 0.f);
    Node& n = *detail::M().slots[t.Index()];
    n.isSequence = true;
    n.ease.ease = kDefaultSequenceEase;
    return Sequence(t.Index(), t.Generation());
}

namespace {

// The sequence node if it can still be built, else null (with a logged warning).
Node* Buildable(const Sequence& s) {
    // An inactive handle gives null without a warning. After the start the items are sorted and
    // partly played, so additions are refused.
    Node* n = NodeOf(s);
    if (n && n->started) {
        Log::Warning("[Tween] a sequence cannot change after it has started");
        return nullptr;
    }
    return n;
}

void InsertTween(const Sequence& s, double at, const Tween& tween, bool setLast) {
    Node* seq = Buildable(s);
    Node* child = NodeOf(tween);
    if (!seq || !child) return;
    if (child == seq || child->parent) {
        Log::Warning("[Tween] a tween can be put in one sequence only");
        return;
    }
    auto& m = detail::M();
    // From here the sequence drives the child: Update skips it, and the next compaction drops its
    // entry.
    child->parent = s.Index();
    --m.liveTopLevel;
    m.needsCompact = true;
    if (child->loops < 0) child->loops = 1;
    // The delay becomes part of the start, because nested tweens do not go through Advance, which
    // counts delays. Put in at 2 with a delay of 0.5 and a length of 1, the child runs from 2.5 to
    // 3.5.
    double start = at + child->delay;
    child->delay = child->delayLeft = 0.f;
    if (setLast) seq->lastInsert = start;
    seq->items.push_back({start, tween.Index(), tween.Generation(), {}});
    double end = start + detail::CycleFull(*child);
    // The duration only grows, so a short tween inserted early does not cut off later items.
    seq->duration = std::max(seq->duration, static_cast<float>(end));
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
    if (Node* n = Buildable(*this)) InsertTween(*this, n->duration, tween, true);
    return *this;
}
Sequence& Sequence::Join(Tween tween) {
    if (Node* n = Buildable(*this)) InsertTween(*this, n->lastInsert, tween, true);
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (Buildable(*this)) InsertTween(*this, std::max(atSeconds, 0.f), tween, true);
    return *this;
}
Sequence& Sequence::Prepend(Tween tween) {
    Node* child = NodeOf(tween);
    if (!Buildable(*this) || !child || child->parent) return *this;
    // The child has no parent yet, so CycleFull would be infinite for endless loops; one cycle is
    // used, as InsertTween will do. A delay of 0.5 and two 1-second loops shift the rest by 2.5.
    float shift = static_cast<float>(child->delay + (child->loops < 0 ? child->duration : detail::CycleFull(*child)));
    PrependInterval(shift);
    InsertTween(*this, 0, tween, true);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (Node* n = Buildable(*this)) {
        // A Join after this starts together with the interval, not after it.
        n->lastInsert = n->duration;
        n->duration += std::max(seconds, 0.f);
    }
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (Node* n = Buildable(*this)) {
        seconds = std::max(seconds, 0.f);
        for (auto& item : n->items) item.start += seconds;
        n->duration += seconds;
        n->lastInsert = 0;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (Node* n = Buildable(*this)) return InsertCallback(n->duration, std::move(callback));
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (Node* n = Buildable(*this)) {
        atSeconds = std::max(atSeconds, 0.f);
        // Index 0 is what marks the item as a callback.
        n->items.push_back({atSeconds, 0, 0, std::move(callback)});
        n->lastInsert = atSeconds;
        // Stretched if needed so that the playhead reaches a callback placed past the end.
        n->duration = std::max(n->duration, atSeconds);
    }
    return *this;
}

// ---- TweenManager ----

void TweenManager::Update() {
    auto& m = detail::M();
    // A callback that calls Update would otherwise advance the tweens twice in a frame.
    if (m.updating) return;
    m.updating = true;
    float scaled = Time::DeltaTime();
    float unscaled = Time::UnscaledDeltaTime();
    size_t count = m.active.size();  // tweens made during this update wait for the next
    for (size_t i = 0; i < count; ++i) {
        // Copied, since a callback that makes a tween can reallocate the list.
        detail::Entry e = m.active[i];
        Node* n = detail::Resolve(e.index, e.generation);
        // An entry may have been killed, paused or moved into a sequence by a callback earlier in
        // this loop.
        if (!n || n->parent || !n->playing) continue;
        if (!detail::TargetsAlive(*n)) {
            detail::KillNode(e.index, true);
            continue;
        }
        // What a step changes marks the frame through the setters it calls.
        detail::Advance(e.index, e.generation, n->unscaled ? unscaled : scaled);
    }
    detail::Compact();
    m.updating = false;
    // Runs after updating is cleared, so a resumed task that kills tweens can compact the list
    // right away.
    TaskScheduler::ResumeReady();
}

namespace {
template <class Pred>
int KillWhere(Pred pred, bool complete) {
    auto& m = detail::M();
    // Collected first, because the kills run callbacks that can add to the active list.
    std::vector<detail::Entry> doomed;
    for (auto e : m.active) {
        Node* n = detail::Resolve(e.index, e.generation);
        if (n && !n->parent && pred(*n)) doomed.push_back(e);
    }
    int killed = 0;
    for (auto e : doomed) {
        Tween t(e.index, e.generation);
        // An earlier callback in this loop may have killed it; such tweens are not counted.
        if (!t.IsActive()) continue;
        ++killed;
        t.Kill(complete);
    }
    // During Update the compaction is left to Update, whose loop depends on entries staying in
    // place.
    if (!m.updating) detail::Compact();
    return killed;
}
}  // namespace

int TweenManager::KillAll(bool complete) {
    return KillWhere([](const Node&) { return true; }, complete);
}

int TweenManager::Kill(ObjectId target, bool complete) {
    // A null id would otherwise match the tweens that have no target.
    if (target.IsNull()) return 0;
    return KillWhere([target](const Node& n) { return n.target == target; }, complete);
}

int TweenManager::Complete(ObjectId target) {
    if (target.IsNull()) return 0;
    auto& m = detail::M();
    std::vector<detail::Entry> due;
    for (auto e : m.active) {
        Node* n = detail::Resolve(e.index, e.generation);
        // Endless tweens are left out, since completing them does nothing and they would be
        // counted wrongly.
        if (n && !n->parent && n->target == target && detail::CycleFull(*n) != detail::kInfinity) due.push_back(e);
    }
    int done = 0;
    for (auto e : due) {
        Tween t(e.index, e.generation);
        if (!t.IsActive()) continue;
        ++done;
        t.Complete();
    }
    return done;
}

int TweenManager::PauseAll() {
    int n = 0;
    for (auto e : detail::M().active) {
        // Tweens already paused are not counted, so the result is how many changed.
        if (Node* node = detail::Resolve(e.index, e.generation); node && !node->parent && node->playing) {
            node->playing = false;
            ++n;
        }
    }
    return n;
}

int TweenManager::PlayAll() {
    int n = 0;
    for (auto e : detail::M().active) {
        if (Node* node = detail::Resolve(e.index, e.generation); node && !node->parent && !node->playing) {
            node->playing = true;
            ++n;
        }
    }
    return n;
}

bool TweenManager::IsTweening(ObjectId target) {
    if (target.IsNull()) return false;
    for (auto e : detail::M().active) {
        Node* n = detail::Resolve(e.index, e.generation);
        // A paused tween does not count as tweening.
        if (n && !n->parent && n->target == target && n->playing) return true;
    }
    return false;
}

size_t TweenManager::ActiveCount() { return detail::M().liveTopLevel; }

// Tells whether advancing the tweens could have an effect, leaning towards true. A playing tween
// is ruled out when its target belongs to an inactive game object and no callback or awaiter could
// run. One still in its delay counts like any other.
bool AnyTweenCanChange() {
    auto& m = detail::M();
    for (const detail::Entry& e : m.active) {
        const Node* n = detail::Resolve(e.index, e.generation);
        if (!n || n->parent || !n->playing) continue;
        // These can run user code or change something that cannot be traced to one object, so they
        // count without a look at the target.
        if (n->isSequence || n->target.IsNull() || n->done || n->onStart || n->onUpdate || n->onStepComplete ||
            n->onComplete || n->onKill) {
            return true;
        }
        // A target that is not a scene object (or is gone) is taken as shown.
        Object* target = ObjectRegistry::Resolve(n->target);
        const GameObject* object = dynamic_cast<GameObject*>(target);
        // A component is judged by the game object it sits on. Both casts give null for a null
        // target, which leaves object null and returns true below.
        if (auto* component = dynamic_cast<Component*>(target)) object = &component->GetGameObject();
        if (!object || object->IsActiveInHierarchy()) return true;
    }
    return false;
}

}  // namespace engine

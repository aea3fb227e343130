/*
 * Checks a double-ended queue built from linked nodes, through its two ends, its node links and
 * its iterators. Removal returns an optional, which is empty when there is nothing to remove, and
 * an empty queue shows null for both end nodes.
 */
#include "core/dequeue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

using Common::Dequeue;

TEST(DequeueTest, BothEnds) {
    Dequeue<std::string> q;
    q.AddLast("a");
    q.AddLast("b");
    EXPECT_EQ(q.RemoveFirst(), "a");
    EXPECT_EQ(q.RemoveLast(), "b");
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.First(), nullptr);
    EXPECT_EQ(q.Last(), nullptr);

    q.AddFirst("x");
    // With a single element both ends are the same node.
    EXPECT_EQ(q.First(), q.Last());
    q.AddFirst("w");
    EXPECT_EQ(q.First()->Value, "w");
    EXPECT_EQ(q.First()->Next, q.Last());
    EXPECT_EQ(q.Last()->Pre, q.First());
    EXPECT_EQ(q.RemoveLast(), "x");
    EXPECT_EQ(q.RemoveLast(), "w");
    // The queue has just run empty, so this shows that both ends were reset and it can be used
    // again.
    q.AddLast("again");
    EXPECT_EQ(q.RemoveFirst(), "again");
}

TEST(DequeueTest, RotatingRowsRestoresTheOrder) {
    Dequeue<int> rows;
    for (int r : {1, 2, 3}) rows.AddLast(r);
    for (int i = 0; i < 3; ++i) {
        // The dereference needs a non-empty queue. The order goes from 1,2,3 to 2,3,1, then 3,1,2
        // and back to 1,2,3.
        rows.AddLast(*rows.RemoveFirst());
        EXPECT_EQ(rows.Count(), 3);
    }
    std::vector<int> order;
    for (auto* n = rows.First(); n; n = n->Next) order.push_back(n->Value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DequeueTest, WalksFrontToBackAndClears) {
    Dequeue<int> rows;
    for (int r : {2, 3}) rows.AddLast(r);
    rows.AddFirst(1);
    std::vector<int> order;
    for (int& r : rows) order.push_back(r *= 10);  // values are reachable in place
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
    const Dequeue<int>& view = rows;
    int sum = 0;
    for (const int r : view) sum += r;
    EXPECT_EQ(sum, 60);
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.First(), nullptr);
    EXPECT_EQ(rows.Last(), nullptr);
    EXPECT_EQ(rows.begin(), rows.end());
}

TEST(DequeueTest, EmptyRemovalsReportAndChangeNothing) {
    engine::ScopedLogCapture log;
    Dequeue<std::unique_ptr<int>> q;
    EXPECT_FALSE(q.RemoveFirst().has_value());
    EXPECT_FALSE(q.RemoveLast().has_value());
    EXPECT_EQ(q.Count(), 0);
    // One message for each of the two failed removals.
    EXPECT_EQ(log.Sink().Count("Dequeue is null!"), 2u);
    q.AddLast(std::make_unique<int>(4));  // move-only values work, and the queue frees what it holds
}

}  // namespace

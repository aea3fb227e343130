// The accessibility module's motion callback: each code runs its own action with the
// point, from the Java thread, and anything else reaches no action.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"

namespace {

struct Motion {
    std::string action;
    float x, y;
    friend bool operator==(const Motion&, const Motion&) = default;
};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge = std::make_shared<platform::IHostBridge>();
        // Makes an action that notes its name, point and thread. It captures the fixture by
        // pointer, so it must not run after the test has ended, which is one reason the tests wait
        // for the Java thread.
        auto record = [this](const char* name) {
            return [this, name](float x, float y) {
                std::lock_guard lock(mutex);
                seen.push_back({name, x, y});
                threads.push_back(std::this_thread::get_id());
            };
        };
        bridge->motionDown = record("down");
        bridge->motionUp = record("up");
        bridge->motionMove = record("move");
    }
    std::shared_ptr<platform::IHostBridge> bridge;
    // Guards the writes made on the Java thread. The tests read the lists without it, after
    // waiting until that thread is idle or after a call made on their own thread.
    std::mutex mutex;
    std::vector<Motion> seen;
    std::vector<std::thread::id> threads;
};

// Codes are matched exactly, so "motiondown" in lower case runs nothing.
TEST_F(HostBridgeTest, EachCodeRunsItsActionAndOthersNone) {
    struct Case {
        const char* code;
        std::vector<Motion> expected;
    };
    const Case cases[] = {
        {"MotionDown", {{"down", 10.f, 20.f}}},
        {"MotionUp", {{"up", 10.f, 20.f}}},
        {"MotionMove", {{"move", 10.f, 20.f}}},
        {"motiondown", {}},
        {"MotionCancel", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        seen.clear();
        platform::SendMotionEvent(bridge, c.code, 10.f, 20.f);
        // The event is handled on another thread. Without the wait, the cases that expect no
        // action would pass before the event had been looked at.
        platform::JavaBridge::WaitJavaThreadIdle();
        EXPECT_EQ(seen, c.expected);
        for (std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id()) << "runs on the Java thread";
    }
}

TEST_F(HostBridgeTest, UnsetActionsAndBadCallsAreSafe) {
    auto bare = std::make_shared<platform::IHostBridge>();
    // No action is set on this bridge, so the known code must be passed over quietly.
    EXPECT_NO_THROW(bare->OnMotionEvent("MotionDown", 1.f, 2.f));
    platform::JavaProxyPtr proxy = bridge;
    // The point is missing from the arguments. That is an error for the caller and must not reach
    // an action with made-up coordinates.
    EXPECT_THROW(platform::JavaBridge::InvokeProxy(proxy, "OnMotionEvent", {std::string("MotionDown")}),
                 platform::JavaException);
    EXPECT_THROW(platform::JavaBridge::InvokeProxy(proxy, "onTouch", {}), platform::JavaException);
    EXPECT_TRUE(seen.empty());
    platform::JavaBridge::InvokeProxy(proxy, "OnMotionEvent", {std::string("MotionMove"), 1.5, 2.5});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Motion{"move", 1.5f, 2.5f})) << "a Java double reaches the action as a float";
    // A null bridge is ignored: the count stays at the one call made above.
    platform::SendMotionEvent(nullptr, "MotionDown", 0.f, 0.f);
    platform::JavaBridge::WaitJavaThreadIdle();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace

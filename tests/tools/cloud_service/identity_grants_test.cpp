/*
 * Checks the limits on identity grants: per account, over all accounts and in time. Times are
 * passed in as plain numbers, so expiry is tested without waiting.
 */
#include "tools/cloud_service/identity_grants.h"

#include <string>

#include <gtest/gtest.h>

namespace cloud_service {
namespace {

TEST(IdentityGrants, AnAccountKeepsItsNewestGrantsOnly) {
    // The arguments are the lifetime, the limit per account and the limit overall. Of alice-0 to
    // alice-9 only 7, 8 and 9 stay, which with bob-0 makes 4.
    IdentityGrants grants(600, 3, 1000);
    for (int i = 0; i < 10; ++i) grants.Add("alice-" + std::to_string(i), "alice", 100);
    grants.Add("bob-0", "bob", 100);
    EXPECT_EQ(grants.CountFor("alice"), 3u);
    EXPECT_EQ(grants.Size(), 4u);
    EXPECT_FALSE(grants.Take("alice-6", 101));
    EXPECT_EQ(grants.Take("alice-7", 101), "alice");
    EXPECT_EQ(grants.Take("alice-9", 101), "alice");
    EXPECT_EQ(grants.Take("bob-0", 101), "bob");
    EXPECT_FALSE(grants.Take("bob-0", 101)) << "a grant is single-use";
}

TEST(IdentityGrants, AllGrantsTogetherAreBounded) {
    IdentityGrants grants(600, 3, 100);
    // Every grant has its own account, so only the overall limit of 100 can push any out.
    for (int i = 0; i < 5000; ++i) grants.Add("t" + std::to_string(i), "user-" + std::to_string(i), 100);
    EXPECT_EQ(grants.Size(), 100u);
    EXPECT_FALSE(grants.Take("t0", 100));
    EXPECT_EQ(grants.Take("t4999", 100), "user-4999");
    EXPECT_EQ(grants.CountFor("user-0"), 0u) << "an account whose grants are gone leaves nothing behind";
}

TEST(IdentityGrants, ExpiredGrantsAreRefusedAndDropped) {
    IdentityGrants grants(600, 3, 100);
    grants.Add("early", "alice", 100);
    grants.Add("later", "bob", 400);
    // Added at 100 with a lifetime of 600, so 700 is the first moment it is refused. The refused
    // Take also drops it.
    EXPECT_FALSE(grants.Take("early", 700)) << "expired at 700";
    EXPECT_EQ(grants.Size(), 1u);
    // Add clears out expired grants too, so "last" is alone afterwards.
    grants.Add("last", "carol", 1000);  // "later" expired at 1000
    EXPECT_EQ(grants.Size(), 1u);
    EXPECT_EQ(grants.CountFor("bob"), 0u);
    // One before its end at 1600, so still good.
    EXPECT_EQ(grants.Take("last", 1599), "carol");
}

}  // namespace
}  // namespace cloud_service

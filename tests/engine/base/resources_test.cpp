/*
 * Builds a small resource tree in a temporary folder, points Resources at it and looks things up
 * by relative path. Callers usually leave out the extension, and the loader tries candidates in a
 * fixed order. Paths that could leave the root are refused before any lookup and logged. The root
 * is static state, so the fixture sets it before each test and resets it afterwards.
 */
#include "engine/base/resources.h"

#include <gtest/gtest.h>

#include "engine/base/file_util.h"
#include "engine/base/log.h"
#include "test_dir.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir / "resources";
        // WriteFileAtomic creates the missing folders, so root needs no setup of its own.
        ASSERT_TRUE(WriteFileAtomic(root / "levels/level_001.json", R"({"id": 1})"));
        ASSERT_TRUE(WriteFileAtomic(root / "text/hello.txt", "hello"));
        ASSERT_TRUE(WriteFileAtomic(root / "text/both.json", "json wins"));
        ASSERT_TRUE(WriteFileAtomic(root / "text/both.txt", "txt"));
        ASSERT_TRUE(WriteFileAtomic(root / "raw/notes.md", "as is"));
        ASSERT_TRUE(WriteFileAtomic(root / "sprites/Bubble.png", "png"));
        // Placed just outside the root, so "../secret" names a file that really exists and only
        // the path check keeps it from loading.
        ASSERT_TRUE(WriteFileAtomic(dir / "secret.json", "outside"));
        Resources::SetRoot(root);
    }
    // Without the reset, later tests would look in a temporary folder that belonged to this one.
    void TearDown() override { Resources::ResetRoot(); }

    testing::TempDir dir;
    std::filesystem::path root;
};

TEST_F(ResourcesTest, LoadsByPathWithoutExtension) {
    EXPECT_EQ(Resources::LoadText("levels/level_001").value_or(""), R"({"id": 1})");
    EXPECT_EQ(Resources::LoadText("text/hello").value_or(""), "hello");
    // Both both.json and both.txt exist; LoadText tries .json before .txt.
    EXPECT_EQ(Resources::LoadText("text/both").value_or(""), "json wins");
    // A path that already names its extension is found as written.
    EXPECT_EQ(Resources::LoadText("raw/notes.md").value_or(""), "as is");
    auto json = Resources::LoadJson("levels/level_001");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["id"], 1);
}

TEST_F(ResourcesTest, MissingResourceIsLoggedAndEmpty) {
    ScopedLogCapture capture;
    EXPECT_FALSE(Resources::LoadText("levels/level_999"));
    EXPECT_TRUE(capture.Contains("[Resources] missing resource: levels/level_999", LogLevel::Error));
    EXPECT_FALSE(Resources::LoadText("levels"));  // a folder is not a resource
    capture.Clear();
    // Asking whether something exists is not an error, so the log must stay empty here, unlike
    // after a failed load.
    EXPECT_FALSE(Resources::Exists("levels/level_999"));
    EXPECT_TRUE(Resources::Exists("text/hello"));
    EXPECT_FALSE(capture.Contains("[Resources]"));
}

TEST_F(ResourcesTest, FindFileTriesExtensionsInOrder) {
    EXPECT_EQ(Resources::FindFile("sprites/Bubble", {".jpg", ".png"}), root / "sprites/Bubble.png");
    // The caller's order decides: the same name gave the .json file in LoadText but gives .txt
    // here.
    EXPECT_EQ(Resources::FindFile("text/both", {".txt", ".json"}), root / "text/both.txt");
    EXPECT_FALSE(Resources::FindFile("sprites/Bubble", {".jpg"}));
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRejected) {
    // The second path enters one folder and climbs two, ending outside the root. Joining an
    // absolute path to a root with std::filesystem discards the root, so that form has to be
    // refused as well. The empty path names no resource.
    const char* kBad[] = {"../secret", "levels/../../secret", "/etc/passwd", "..", ""};
    for (const char* path : kBad) {
        SCOPED_TRACE(path);
        ScopedLogCapture capture;
        EXPECT_FALSE(Resources::IsSafePath(path));
        EXPECT_FALSE(Resources::LoadText(path));
        EXPECT_FALSE(Resources::Exists(path));
        // The empty extension tries the path exactly as given, so even that form must not get
        // around the check.
        EXPECT_FALSE(Resources::FindFile(path, {".json", ""}));
        EXPECT_TRUE(capture.Contains("[Resources] rejected", LogLevel::Error));
    }
    EXPECT_TRUE(Resources::IsSafePath("levels/level_001"));
    // Two dots are refused only as a whole path component; inside a name they are ordinary
    // characters.
    EXPECT_TRUE(Resources::IsSafePath("a..b/c"));
}

TEST(ResourcesRootTest, EnvironmentChoosesTheRootByDefault) {
    // Drops a root set earlier, so the default choice is what gets tested.
    Resources::ResetRoot();
    // The test runner sets BUBBLE_RESOURCES; without it the executable's neighbourhood
    // or the source tree decides, and either way the root ends in "resources".
    const char* env = std::getenv("BUBBLE_RESOURCES");
    // A variable that is set but empty counts as not set.
    if (env && *env) {
        EXPECT_EQ(Resources::Root(), std::filesystem::path(env));
    } else {
        EXPECT_EQ(Resources::Root().filename(), "resources");
    }
}

}  // namespace
}  // namespace engine

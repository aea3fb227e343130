/*
 * Runs the file helpers in a fresh temporary folder per test and checks what is left on disk: the
 * content of the target and the number of entries beside it. Write failures are injected through
 * WriteFaults, a static switch outside the write call: Arm picks a step and how it breaks, the
 * write meets it, and Disarm ends it. Counting folder entries is how a stray temporary file is
 * noticed.
 */
#include "engine/base/file_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/base/log.h"
#include "test_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FileUtilTest, WriteCreatesFolderAndReplacesContent) {
    testing::TempDir dir;
    fs::path file = dir / "a/b/save.json";
    ASSERT_TRUE(WriteFileAtomic(file, "first"));
    // Appending would give "firstsecond, longer", so the comparison below accepts only a full
    // replacement.
    ASSERT_TRUE(WriteFileAtomic(file, "second, longer"));
    EXPECT_EQ(ReadFile(file).value_or(""), "second, longer");
    // Nothing but the target is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "a/b")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(FileUtilTest, FailedWriteLeavesOldFileIntact) {
    testing::TempDir dir;
    fs::path file = dir / "save.json";
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    // Every step of the write failing in turn (create, both halves, fsync, rename).
    for (int step = 1; step <= 5; ++step) {
        // Armed again on each pass, so step 1 breaks the create and step 5 the rename. All five
        // passes share the "old" written before the loop, so damage done by one pass also shows in
        // the next.
        WriteFaults::Arm(step, WriteFaults::Kind::Fail);
        // Made anew for each step, so a message logged by an earlier failure cannot satisfy this
        // one.
        ScopedLogCapture capture;
        EXPECT_FALSE(WriteFileAtomic(file, "new")) << step;
        EXPECT_TRUE(capture.Contains("cannot write", LogLevel::Error)) << step;
        EXPECT_EQ(ReadFile(file).value_or(""), "old") << step;
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++entries;
        EXPECT_EQ(entries, 1) << "the temporary file is removed after a failure at step " << step;
    }
    WriteFaults::Disarm();
}

// Whatever holds the temporary name (a folder left by someone, a link) does not stop the write.
TEST(FileUtilTest, SomethingInTheWayOfTheTemporaryNameIsSkipped) {
    testing::TempDir dir;
    fs::path file = dir / "save.json";
    // The child makes the folder non-empty, so a plain remove cannot clear the name out of the
    // way.
    fs::create_directories(dir / "save.json.tmp" / "child");
    // The process id is part of the fallback name, so it is built at run time. With "-1" and "-2"
    // taken too, the write has to get past three occupied names.
    fs::create_directories(dir / ("save.json.tmp-" + std::to_string(::getpid()) + "-1"));
    fs::create_directories(dir / ("save.json.tmp-" + std::to_string(::getpid()) + "-2"));
    ASSERT_TRUE(WriteFileAtomic(file, "new"));
    EXPECT_EQ(ReadFile(file).value_or(""), "new");
    EXPECT_TRUE(fs::is_directory(dir / "save.json.tmp" / "child"));
}

// A kill at any step leaves the old or the new content, never a mix, and the next write cleans up.
TEST(FileUtilTest, KillAtAnyStepLeavesOldOrNewContent) {
    testing::TempDir dir;
    fs::path file = dir / "save.json";
    // No step count is written down here: the loop arms one step later each time until a write
    // finishes without reaching the fault.
    for (int step = 1;; ++step) {
        // Restores the old content and also proves that a write succeeds over whatever the
        // previous kill left behind.
        ASSERT_TRUE(WriteFileAtomic(file, "old content"));
        WriteFaults::Arm(step, WriteFaults::Kind::Kill);
        bool done = WriteFileAtomic(file, "new content, longer");
        const bool fired = WriteFaults::StepsTaken() >= step;
        WriteFaults::Disarm();
        std::string now = ReadFile(file).value_or("");
        EXPECT_TRUE(now == "old content" || now == "new content, longer") << step << ": " << now;
        // If a write took 5 steps, arming step 6 would leave 5 taken, so the fault has not fired
        // and all steps are covered.
        if (done && !fired) break;
        // Stops the test if the fault keeps firing, since the loop has no other bound.
        ASSERT_LT(step, 20);
    }
    ASSERT_TRUE(WriteFileAtomic(file, "last"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(FileUtilTest, LeftoverTemporaryFileIsReplaced) {
    testing::TempDir dir;
    fs::path file = dir / "save.json";
    ASSERT_TRUE(WriteFileAtomic(dir / "save.json.tmp", "half-written garbage from a crash"));
    ASSERT_TRUE(WriteFileAtomic(file, "good"));
    EXPECT_EQ(ReadFile(file).value_or(""), "good");
    EXPECT_FALSE(fs::exists(dir / "save.json.tmp"));
}

TEST(FileUtilTest, FailedRenameKeepsExistingFile) {
    testing::TempDir dir;
    fs::path target = dir / "profile";
    // A file cannot be renamed over a non-empty folder, which makes the last step fail without an
    // injected fault.
    fs::create_directories(target / "inner");
    ScopedLogCapture capture;
    EXPECT_FALSE(WriteFileAtomic(target, "data"));
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(FileUtilTest, ReadMissingOrFolderIsEmpty) {
    testing::TempDir dir;
    EXPECT_FALSE(ReadFile(dir / "none"));
    EXPECT_FALSE(ReadFile(dir.Path()));
    ASSERT_TRUE(WriteFileAtomic(dir / "empty", ""));
    // The fallback "x" tells an empty file, read successfully as "", from a failed read.
    EXPECT_EQ(ReadFile(dir / "empty").value_or("x"), "");
}

}  // namespace
}  // namespace engine

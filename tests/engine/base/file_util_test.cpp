#include "engine/base/file_util.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "test_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FileUtilTest, WriteCreatesFolderAndReplacesContent) {
    testing::TempDir dir;
    fs::path file = dir / "a/b/save.json";
    ASSERT_TRUE(WriteFileAtomic(file, "first"));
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
    // A folder where the temporary file goes makes the write fail before the rename.
    fs::create_directories(dir / "save.json.tmp" / "child");

    ScopedLogCapture capture;
    EXPECT_FALSE(WriteFileAtomic(file, "new"));
    EXPECT_TRUE(capture.Contains("cannot write", LogLevel::Error));
    EXPECT_EQ(ReadFile(file).value_or(""), "old");
    EXPECT_TRUE(fs::is_directory(dir / "save.json.tmp" / "child"));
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
    EXPECT_EQ(ReadFile(dir / "empty").value_or("x"), "");
}

}  // namespace
}  // namespace engine

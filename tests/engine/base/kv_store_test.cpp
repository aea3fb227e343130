/*
 * Checks a typed key-value store kept as JSON, first as separate KeyValueFile objects and then
 * through the static KeyValueStore. Open loads a file into memory, setters change memory and mark
 * it dirty, and Save or Close writes it back. Tests prove persistence by reopening the file, often
 * with a second store that shares no memory with the first. The static store and Application keep
 * state between tests, so those tests empty and close the store at their end.
 */
#include "engine/base/kv_store.h"

#include <gtest/gtest.h>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"
#include "test_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The folder is declared before the path because file is built from dir. The file itself does not
// exist until a test writes it.
class KeyValueFileTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path file = dir / "prefs.json";
};

TEST_F(KeyValueFileTest, RoundTripThroughTheFile) {
    {
        // This store ends with its block, so the values read afterwards can only come from disk.
        KeyValueFile store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("coins", 120);
        store.SetInt("min", -2147483647 - 1);
        store.SetFloat("volume", 0.1f);
        // As a float this literal rounds to 16777216, and the expected value below rounds the same
        // way.
        store.SetFloat("odd", 16777217.f);
        store.SetFloat("tiny", 1e-30f);
        // Quotes need escaping in JSON and the check mark takes several bytes in UTF-8, so both
        // have to survive the round trip.
        store.SetString("name", "Ann \"the\" Player ✓");
        store.SetString("empty", "");
        ASSERT_TRUE(store.Save());
    }
    KeyValueFile store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("coins"), 120);
    EXPECT_EQ(store.GetInt("min"), -2147483647 - 1);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);  // exact, not just close
    // Widened to double, 0.1f would print as 0.10000000149011612. The store writes the short form,
    // which still reads back as the same float.
    EXPECT_NE(ReadFile(file).value_or("").find("\"value\": 0.1\n"), std::string::npos);
    EXPECT_EQ(store.GetFloat("odd"), 16777217.f);
    EXPECT_EQ(store.GetFloat("tiny"), 1e-30f);
    EXPECT_EQ(store.GetString("name"), "Ann \"the\" Player ✓");
    // A stored empty string counts as present, so the fallback "x" must not be used.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "x"), "");
}

TEST_F(KeyValueFileTest, WrongTypeAndMissingGiveDefault) {
    KeyValueFile store;
    store.SetInt("n", 5);
    store.SetString("s", "text");
    store.SetFloat("f", 2.5f);
    // Numbers are not converted between int and float: the stored 5 is not returned as 5.0, nor
    // 2.5 as 2 below.
    EXPECT_EQ(store.GetFloat("n", -1.f), -1.f);
    EXPECT_EQ(store.GetString("n", "def"), "def");
    EXPECT_EQ(store.GetInt("s", 9), 9);
    EXPECT_EQ(store.GetInt("f", 9), 9);
    EXPECT_EQ(store.GetInt("missing", 3), 3);
    EXPECT_EQ(store.GetInt("missing"), 0);
    // Setting another type replaces the value.
    store.SetString("n", "now text");
    EXPECT_EQ(store.GetInt("n", 1), 1);
    EXPECT_EQ(store.GetString("n"), "now text");
}

TEST_F(KeyValueFileTest, DeleteAndDeleteAllAreSaved) {
    KeyValueFile store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    store.DeleteKey("b");
    store.DeleteKey("never-there");
    EXPECT_FALSE(store.HasKey("b"));
    // There is no Save before this, so Close has to write the pending changes for the reopen to
    // find them.
    store.Close();

    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.Save());
    // Opening again reloads from disk, which shows that the deletion reached the file and not just
    // memory.
    ASSERT_TRUE(store.Open(file));
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(KeyValueFileTest, NothingIsWrittenBeforeSave) {
    KeyValueFile store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(KeyValueFileTest, InMemoryWithoutOpen) {
    KeyValueFile store;
    store.SetInt("a", 4);
    EXPECT_EQ(store.GetInt("a"), 4);
    // With no file attached there is nothing to write, and that counts as success.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.File());
}

TEST_F(KeyValueFileTest, CorruptFileIsMovedAsideAndStoreStartsEmpty) {
    const char* kCases[] = {
        "{\"format\": 1, \"values\": {\"coins\": ",  // cut short
        "[1, 2, 3]",                                 // not the store's shape
        "",                                          // empty
        "\x01\x02garbage",
    };
    for (const char* content : kCases) {
        SCOPED_TRACE(content);
        // Clears the files of the previous case; otherwise the count of files moved aside would
        // grow past 1.
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        ASSERT_TRUE(WriteFileAtomic(file, content));

        ScopedLogCapture capture;
        KeyValueFile store;
        // False reports the damage, but the store stays usable and attached to this path, as the
        // save further down shows.
        EXPECT_FALSE(store.Open(file));
        EXPECT_TRUE(capture.Contains("[KeyValueStore]", LogLevel::Error));
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_FALSE(fs::exists(file));

        // The bad file is kept byte for byte beside the new one.
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            // Only the prefix is compared because the rest of the name is not fixed by this test.
            if (e.path().filename().string().starts_with("prefs.json.corrupt-")) aside.push_back(e.path());
        }
        // Fatal on a mismatch, since aside[0] is read next and must exist.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]).value_or("?"), content);

        store.SetInt("coins", 5);
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("coins"), 5);
    }
}

TEST_F(KeyValueFileTest, MalformedEntriesAreSkipped) {
    // Each bad entry breaks a different rule: an unknown type name, a value that disagrees with
    // its type, a number beyond int, and a value without the type wrapper. The file as a whole is
    // well formed, so Open still succeeds and only those entries are lost.
    ASSERT_TRUE(WriteFileAtomic(file, R"({"format": 1, "values": {
        "good": {"type": "int", "value": 3},
        "typo": {"type": "integer", "value": 3},
        "mismatch": {"type": "string", "value": 4},
        "huge": {"type": "int", "value": 99999999999},
        "bare": 5,
        "f": {"type": "float", "value": 2}}})"));
    ScopedLogCapture capture;
    KeyValueFile store;
    EXPECT_TRUE(store.Open(file));
    // "good" comes first in the file but "f" comes first here: keys are returned in sorted order.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"f", "good"}));
    EXPECT_EQ(store.GetFloat("f"), 2.f);
    EXPECT_TRUE(capture.Contains("skipped malformed entry \"typo\"", LogLevel::Warning));
}

TEST_F(KeyValueFileTest, FailedSaveStaysDirtyAndRetries) {
    KeyValueFile store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    // The fault is used up by the first Save; the second succeeds with no Disarm in between.
    WriteFaults::Arm(1, WriteFaults::Kind::Fail);
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(store.Save());
    }
    // A failed save must not clear the flag, or the change could be taken as already written.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(store.Save());
    KeyValueFile reread;
    ASSERT_TRUE(reread.Open(file));
    EXPECT_EQ(reread.GetInt("a"), 1);
}

TEST(KeyValueStoreTest, StaticFacadeUsesOneStore) {
    testing::TempDir dir;
    ASSERT_TRUE(KeyValueStore::Open(dir / "settings.json"));
    KeyValueStore::SetInt("music", 1);
    KeyValueStore::SetFloat("sfx", 0.5f);
    KeyValueStore::SetString("lang", "ru");
    EXPECT_TRUE(KeyValueStore::HasKey("music"));
    KeyValueStore::Close();
    // Close drops the values from memory too; they return only after the next Open.
    EXPECT_FALSE(KeyValueStore::HasKey("music"));
    ASSERT_TRUE(KeyValueStore::Open(dir / "settings.json"));
    EXPECT_EQ(KeyValueStore::GetInt("music"), 1);
    EXPECT_EQ(KeyValueStore::GetFloat("sfx"), 0.5f);
    EXPECT_EQ(KeyValueStore::GetString("lang"), "ru");
    // Emptied before Close so that no values stay in the shared store for later tests.
    KeyValueStore::DeleteAll();
    KeyValueStore::Close();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(KeyValueStoreTest, SavesWhenTheApplicationPausesOrQuits) {
    testing::TempDir dir;
    auto file = dir / "settings.json";
    // Clears application state left by earlier tests, so the pause and quit below start from a
    // known point.
    Application::ResetState();
    ASSERT_TRUE(KeyValueStore::Open(file));
    KeyValueStore::SetInt("level", 4);
    EXPECT_FALSE(std::filesystem::exists(file));
    Application::RaisePause(true);
    {
        // A separate store reads the file itself; asking the static one would only show its
        // memory.
        KeyValueFile reread;
        reread.Open(file);
        EXPECT_EQ(reread.GetInt("level"), 4);
    }
    Application::RaisePause(false);
    // Changed after the pause, so the file still holds 4 unless quitting saves once more.
    KeyValueStore::SetInt("level", 5);
    Application::RaiseQuit();
    {
        KeyValueFile reread;
        reread.Open(file);
        EXPECT_EQ(reread.GetInt("level"), 5);
    }
    KeyValueStore::DeleteAll();
    KeyValueStore::Close();
    Application::ResetState();
}

}  // namespace
}  // namespace engine

#pragma once
// A private data folder and settings store per test, removed afterwards, in a clean test
// world (tests/support/test_world.h).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/kv_store.h"
#include "tests/support/test_world.h"

namespace core_test {

class TempDataDir {
public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "core-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? made : pattern;
        engine::Application::SetDataPath(path_);
        engine::KeyValueStore::Open(path_ / "prefs.json");
    }
    // The store and the data path go with their folder; the world resets the rest.
    ~TempDataDir() {
        engine::KeyValueStore::Close();
        engine::Application::ResetDataPath();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SaveFile() const { return path_ / "Save.json"; }
    std::string ReadSaveText() const { return engine::ReadFile(SaveFile()).value_or(""); }

private:
    test_world::TestWorld world_;
    std::filesystem::path path_;
};

}  // namespace core_test

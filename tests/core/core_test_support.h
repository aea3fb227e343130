#pragma once
// A private data folder and settings store per test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/save.h"
#include "core/services.h"
#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/kv_store.h"

namespace core_test {

class TempDataDir {
public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "core-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? made : pattern;
        engine::Application::SetDataPath(path_);
        engine::KeyValueStore::Open(path_ / "prefs.json");
        Common::Services::ResetAll();
        Common::Save::ForgetUnwrittenProgress();
    }
    ~TempDataDir() {
        Common::Save::ForgetUnwrittenProgress();
        engine::KeyValueStore::Close();
        engine::Application::ResetDataPath();
        Common::Services::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SaveFile() const { return path_ / "Save.json"; }
    std::string ReadSaveText() const { return engine::ReadFile(SaveFile()).value_or(""); }

private:
    std::filesystem::path path_;
};

}  // namespace core_test

// A downloaded record passes the save file's own rules: bad entries are clamped or dropped,
// a record that cannot be a save is refused and the local save stays.

#include <climits>
#include <set>

#include "cloud_fixture.h"
#include "engine/base/file_util.h"
#include "engine/object/game_object.h"
#include "services/cloud_save_panel.h"

namespace cloud_test {
namespace {

class QuietView final : public CloudSaveView {
public:
    void SetInteractable(bool, bool, bool) override {}
    void ShowTip(const std::string& text) override { tips.push_back(text); }
    void ShowWaitTip(const std::string&) override {}
    void HideWaitTip() override {}
    void SetVisible(bool) override {}
    std::vector<std::string> tips;
};

// count won levels with ids that repeat and run far past the levels, coins at the int minimum.
std::string HostileRecord(int curLevelId, int count) {
    std::string text = R"({"coin": -2147483648, "curLevelId": )" + std::to_string(curLevelId) +
                       R"(, "health": -5, "receivedStageRewardsIndex": 2147483647, "levelData": [)";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        const int id = i % 3 == 0 ? i % 7000 : i;
        text += R"({"levelId":)" + std::to_string(id) + R"(,"starCount":)" + std::to_string(i % 4) + "}";
    }
    return text + "]}";
}

void ExpectOneEntryPerLevelBefore(const Common::Save& save, int curLevelId) {
    std::set<int> seen;
    for (const auto& level : save.levelData) {
        EXPECT_GE(level.levelId, 1);
        EXPECT_LT(level.levelId, curLevelId);
        EXPECT_TRUE(seen.insert(level.levelId).second) << level.levelId;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(curLevelId - 1));
}

TEST(CloudRecordRules, AMillionLevelRecordIsTrimmedAsTheFileReaderTrimsIt) {
    const std::string record = HostileRecord(3000, 1000000);
    std::optional<Common::Save> downloaded = CloudSavePanel::ReadWholeSave(record);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->coin, 0);
    EXPECT_EQ(downloaded->health, 0);
    EXPECT_EQ(downloaded->receivedStageRewardsIndex, 3 * 5500);
    ExpectOneEntryPerLevelBefore(*downloaded, 3000);
    // One set of rules: the file reader makes the same save of the same text.
    std::optional<Common::Save> asFile = Common::Save::FromText(record, "a file");
    ASSERT_TRUE(asFile);
    EXPECT_EQ(asFile->ToJson(), downloaded->ToJson());
}

TEST(CloudRecordRules, ARecordThatCannotBeASaveIsRefused) {
    const std::string refused[] = {
        R"({"coin": 5, "curLevelId": 3, "levelData": [{"levelId": "one", "starCount": 1}]})",
        R"({"coin": 5, "curLevelId": 3, "levelData": [{"levelId": 1, "starCount": 1e99}]})",
        R"({"coin": 5, "curLevelId": 3, "levelData": [1, 2, 3]})",
        // Nested past the save's depth limit inside a field the reader would otherwise skip.
        R"({"coin": 5, "curLevelId": 3, "levelData": [], "bagItems": )" + std::string(300, '[') + std::string(300, ']') + "}",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CloudSavePanel::ReadWholeSave(text));
    }
}

class CloudRecordDownloadTest : public CloudFixture {
public:
    // Downloads what the cloud holds for a signed-in player five levels in; returns the tip.
    std::string Download(const std::string& record) {
        auto& save = Common::Global::Config::save;
        save.levelData.clear();
        for (int i = 1; i <= 5; ++i) save.levelData.push_back({i, 2});
        save.curLevelId = 6;
        save.coin = 4321;
        EXPECT_TRUE(save.WriteData());
        store_->PutRecord(*AuthManager::GetAuthId(), "userData", record);
        view = std::make_shared<QuietView>();
        auto& panel = engine::GameObject::Create("CloudSavePanel").AddComponent<CloudSavePanel>();
        panel.SetView(view);
        panel.Show();
        panel.OnDownloadClick();
        // An adopted record restarts the game, which may take the panel with it.
        engine::Ref<CloudSavePanel> live(panel);
        Pump([&] { return loginLoads > 0 || !live.Get() || !live->IsBusy(); }, 8000);
        PumpFor(20);
        return view->tips.empty() ? "" : view->tips.back();
    }
    void SetUp() override {
        CloudFixture::SetUp();
        engine::SceneManager::Register("Login", 0, [this] { ++loginLoads; });
    }
    std::shared_ptr<QuietView> view;
    int loginLoads = 0;
};

TEST_F(CloudRecordDownloadTest, AHostileRecordIsAdoptedOnlyAsTheGameWouldWriteIt) {
    ASSERT_TRUE(SignIn("erin-5a1"));
    const std::string record = HostileRecord(2000, 100000);
    Download(record);
    ASSERT_EQ(loginLoads, 1);
    const Common::Save& save = Common::Global::Config::save;
    EXPECT_EQ(save.coin, 0);
    EXPECT_EQ(save.curLevelId, 2000);
    ExpectOneEntryPerLevelBefore(save, 2000);
    // On disk too, small enough for the next upload.
    std::optional<Common::Save> onDisk = Common::Save::FromText(engine::ReadFile(Common::Save::SavePath()).value_or(""), "disk");
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->ToJson(), save.ToJson());
    EXPECT_LT(engine::ReadFile(Common::Save::SavePath())->size(), 200000u);
}

TEST_F(CloudRecordDownloadTest, ARefusedRecordKeepsTheLocalSave) {
    ASSERT_TRUE(SignIn("finn-6b2"));
    Download(R"({"coin": 5, "curLevelId": 3, "levelData": [{"levelId": 2, "starCount": "three"}]})");
    EXPECT_EQ(view->tips.back(), CloudSavePanel::kDeserializeFail);
    EXPECT_EQ(loginLoads, 0);
    const Common::Save& save = Common::Global::Config::save;
    EXPECT_EQ(save.coin, 4321);
    EXPECT_EQ(save.curLevelId, 6);
    EXPECT_EQ(save.levelData.size(), 5u);
    EXPECT_EQ(Common::Save::LoadSaveData().curLevelId, 6);
}

}  // namespace
}  // namespace cloud_test

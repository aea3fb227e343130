/*
 * Runs uploads and downloads of the save against a loopback service that can be told to misbehave,
 * and checks result codes, tips, button states, the local save and the stored records. A recording
 * view takes the place of the panel's look, so a test reads back what the panel asked it to show.
 * A click changes the state at once, while the outcome comes over later frames and has to be
 * pumped for. A successful download is recognised by the restart it causes, which is counted
 * through a "Login" scene registered here. The service keeps its records when the device changes,
 * so one device can fetch what another stored.
 */
#include "services/cloud_save_panel.h"

#include "cloud_fixture.h"
#include "engine/base/file_util.h"
#include "engine/object/game_object.h"

namespace cloud_test {
namespace {

// Records what the panel's look was told.
class RecordingView final : public CloudSaveView {
public:
    // Keeps only the latest state, in the order upload, download, close.
    void SetInteractable(bool u, bool d, bool c) override {
        upload = u, download = d, close = c;
        if (!u && !d && !c) ++allOff;
    }
    void ShowTip(const std::string& text) override { tips.push_back(text); }
    void ShowWaitTip(const std::string&) override { waiting = true; }
    void HideWaitTip() override { waiting = false; }
    void SetVisible(bool v) override { visible = v; }
    // All start as false, so a true value must have come from the panel.
    bool upload = false, download = false, close = false, waiting = false, visible = false;
    int allOff = 0;
    std::vector<std::string> tips;
};

class CloudSaveTest : public CloudFixture {
public:
    // The scene only counts its loads, so a restart can be observed while the test's panel and
    // save stay in reach.
    void SetUp() override {
        CloudFixture::SetUp();
        engine::SceneManager::Register("Login", 0, [this] { ++loginLoads; });
    }

    // The view is attached before Show so that it receives the first button states. Each call
    // makes a new view, so tips from an earlier panel cannot be mistaken for new ones.
    CloudSavePanel& OpenPanel() {
        view = std::make_shared<RecordingView>();
        auto& panel = engine::GameObject::Create("CloudSavePanel").AddComponent<CloudSavePanel>();
        panel.SetView(view);
        panel.Show();
        return panel;
    }
    // Runs one click to its end and returns the tip it showed ("" for none).
    std::string Finish(CloudSavePanel& panel) {
        // Gives up after five seconds without failing by itself; a stuck panel then shows in the
        // caller's check of the tip.
        Pump([&] { return !panel.IsBusy(); }, 5000);
        // Leaves a few frames for a tip that comes after the panel has stopped being busy.
        PumpFor(20);
        return view->tips.empty() ? "" : view->tips.back();
    }
    // A save of a player well into the game.
    static void MakeProgress(int wonLevels) {
        auto& save = Common::Global::Config::save;
        save.levelData.clear();
        for (int i = 1; i <= wonLevels; ++i) save.levelData.push_back({i, 1 + i % 3});
        save.curLevelId = wonLevels + 1;
        save.coin = 4321;
        ASSERT_TRUE(save.WriteData());
    }

    std::shared_ptr<RecordingView> view;
    int loginLoads = 0;
};

// The code is 0 for a stored save, -1 when nobody is signed in and -2 when the request fails.
struct UploadCase {
    cloud_service::Fault fault;
    bool signedIn;
    int code;
};

TEST_F(CloudSaveTest, UploadCodesUnderInjectedFaults) {
    const UploadCase cases[] = {
        {cloud_service::Fault::None, true, 0},     {cloud_service::Fault::Fail, true, -2},
        {cloud_service::Fault::Timeout, true, -2}, {cloud_service::Fault::Hang, true, -2},
        {cloud_service::Fault::Garbage, true, -2}, {cloud_service::Fault::None, false, -1},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(std::string(cloud_service::FaultName(c.fault)) + (c.signedIn ? "" : " signed out"));
        // The suffix keeps the two cases without a fault in separate folders, so the signed-out
        // one does not start with the other's data.
        UseDevice(std::string("up-") + std::string(cloud_service::FaultName(c.fault)) + (c.signedIn ? "" : "-out"));
        AuthManager::OnInit();
        if (c.signedIn) {
            ASSERT_TRUE(SignIn("alice-7c1"));
        }
        // Set only after the sign-in, which goes through the same service and would fail too.
        server_->SetFault(c.fault);
        engine::TaskCompletionSource<int> source;
        // Calls the database directly, because the panel turns these codes into tips and does not
        // start an upload when signed out.
        RealtimeDatabase::Instance().SaveData(Common::Global::Config::save.ToText(), source);
        ASSERT_TRUE(Pump([&] { return source.IsDone(); }, 5000));
        EXPECT_EQ(source.GetTask().Result(), c.code);
        server_->SetFault(cloud_service::Fault::None);
        AuthManager::ResetForTests();
    }
}

TEST_F(CloudSaveTest, AnUploadCanceledUnderWayCompletesWithMinusThree) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    // The request has to be still open when it is canceled. The 50 ms wait stays well below the
    // client's 700 ms timeout, which would complete it with -2 instead.
    server_->SetFault(cloud_service::Fault::Hang);
    engine::TaskCompletionSource<int> source;
    RealtimeDatabase::Instance().SaveData(Common::Global::Config::save.ToText(), source);
    PumpFor(50);
    EXPECT_FALSE(source.IsDone());
    RealtimeDatabase::Instance().CancelPending();
    ASSERT_TRUE(Pump([&] { return source.IsDone(); }));
    EXPECT_EQ(source.GetTask().Result(), RealtimeDatabase::kCanceled);
    server_->SetFault(cloud_service::Fault::None);
}

TEST_F(CloudSaveTest, UploadTurnsOnlyItsButtonOffWhileBusyAndStaysOffAfterSuccess) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    auto& panel = OpenPanel();
    EXPECT_TRUE(view->upload && view->download && view->close);
    panel.OnUploadClick();
    EXPECT_TRUE(panel.IsBusy());
    EXPECT_FALSE(view->upload);
    EXPECT_TRUE(view->download && view->close) << "download and close stay usable during an upload";
    EXPECT_TRUE(view->waiting);
    EXPECT_EQ(Finish(panel), CloudSavePanel::kUploadSuccess);
    EXPECT_FALSE(view->waiting);
    EXPECT_TRUE(Common::Global::Config::save.uploaded);
    EXPECT_FALSE(view->upload);
    EXPECT_TRUE(view->download && view->close);

    server_->SetFault(cloud_service::Fault::Fail);
    // A save marked as uploaded keeps the button off, so the flag is cleared and Show works out
    // the states again.
    Common::Global::Config::save.uploaded = false;
    panel.Show();
    panel.OnUploadClick();
    EXPECT_EQ(Finish(panel), CloudSavePanel::kUploadFail);
    // After a failure the upload is offered again, so the player can retry.
    EXPECT_TRUE(view->upload && view->download && view->close);
}

TEST_F(CloudSaveTest, ADownloadPressedDuringAnUploadRunsAndRestartsTheGame) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    MakeProgress(8);
    // The record equals the local save, so level 9 is the right result whether the service handles
    // the upload or the download first.
    store_->PutRecord(*AuthManager::GetAuthId(), "userData", Common::Global::Config::save.ToText());
    auto& panel = OpenPanel();
    panel.OnUploadClick();
    ASSERT_TRUE(view->download);
    panel.OnDownloadClick();
    // The download starts beside the upload and does not end it.
    EXPECT_TRUE(panel.IsUploading());
    EXPECT_FALSE(view->upload || view->download || view->close) << "a download turns all three off";
    ASSERT_TRUE(Pump([&] { return loginLoads > 0; }, 5000));
    EXPECT_EQ(Common::Global::Config::save.curLevelId, 9);
    EXPECT_EQ(Common::Save::LoadSaveData().curLevelId, 9);
}

TEST_F(CloudSaveTest, SignedOutPanelOffersNeitherButton) {
    AuthManager::OnInit();
    auto& panel = OpenPanel();
    EXPECT_FALSE(view->upload);
    EXPECT_FALSE(view->download);
    EXPECT_TRUE(view->close);
    // Called directly, past the disabled button: the panel itself has to refuse when nobody is
    // signed in.
    panel.OnUploadClick();
    EXPECT_FALSE(panel.IsBusy());
}

// The fault and the record vary separately: with a fault the request fails, without one the
// content of the record is what gets refused.
struct DownloadCase {
    const char* name;
    cloud_service::Fault fault;
    const char* record;  // what the cloud holds (nullptr: nothing)
    const char* tip;
};

TEST_F(CloudSaveTest, AFailedOrBadDownloadLeavesTheLocalSaveUntouched) {
    const DownloadCase cases[] = {
        {"no record", cloud_service::Fault::None, nullptr, CloudSavePanel::kDownloadFail},
        {"fail", cloud_service::Fault::Fail, "{}", CloudSavePanel::kDownloadFail},
        {"timeout", cloud_service::Fault::Timeout, "{}", CloudSavePanel::kDownloadFail},
        {"hang", cloud_service::Fault::Hang, "{}", CloudSavePanel::kDownloadFail},
        {"garbage", cloud_service::Fault::Garbage, "{}", CloudSavePanel::kDownloadFail},
        {"not an object", cloud_service::Fault::None, "[1,2,3]", CloudSavePanel::kDeserializeFail},
        {"no key fields", cloud_service::Fault::None, R"({"hello":"world"})", CloudSavePanel::kDeserializeFail},
        {"wrong field type", cloud_service::Fault::None, R"({"coin":"lots","curLevelId":3,"levelData":[]})",
         CloudSavePanel::kDeserializeFail},
        {"level zero", cloud_service::Fault::None, R"({"coin":1,"curLevelId":0,"levelData":[]})",
         CloudSavePanel::kDeserializeFail},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseDevice(std::string("down-") + c.name);
        // Records outlive the device change, so each case has its own account. The name takes four
        // letters and the index: "fail" is case 1 and gives "dora-fail1".
        ASSERT_TRUE(SignIn("dora-" + std::string(c.name).substr(0, 4) + std::to_string(&c - cases)));
        MakeProgress(5);
        // Taken after MakeProgress has written the file, so the later comparison covers the exact
        // bytes.
        std::string before = engine::ReadFile(Common::Save::SavePath()).value_or("");
        if (c.record) store_->PutRecord(*AuthManager::GetAuthId(), "userData", c.record);
        server_->SetFault(c.fault);
        auto& panel = OpenPanel();
        panel.OnDownloadClick();
        EXPECT_FALSE(view->upload || view->download || view->close);
        EXPECT_EQ(Finish(panel), c.tip);
        server_->SetFault(cloud_service::Fault::None);
        EXPECT_TRUE(view->download && view->close);
        EXPECT_EQ(engine::ReadFile(Common::Save::SavePath()).value_or(""), before);
        EXPECT_EQ(Common::Global::Config::save.curLevelId, 6);
        // A restart would come a little after the tip, so some more frames pass before the count
        // is checked.
        PumpFor(10);
        EXPECT_EQ(loginLoads, 0);
        // Each round opens a panel of its own, so this one is removed before the next.
        engine::Destroy(panel.GetGameObject());
    }
}

TEST_F(CloudSaveTest, ClosingThePanelCancelsTheDownload) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    MakeProgress(3);
    std::string before = engine::ReadFile(Common::Save::SavePath()).value_or("");
    // Level 99 differs from the local level 4, so adopting this record would change the file.
    Common::Save other;
    other.curLevelId = 99;
    store_->PutRecord(*AuthManager::GetAuthId(), "userData", other.ToText());
    server_->SetFault(cloud_service::Fault::Timeout);  // answers after the close
    auto& panel = OpenPanel();
    panel.OnDownloadClick();
    PumpFor(50);
    panel.Close();
    // Close ends the busy state and the wait tip at once, without waiting for the service.
    EXPECT_FALSE(panel.IsBusy());
    EXPECT_FALSE(view->waiting);
    server_->SetFault(cloud_service::Fault::None);
    // Longer than the 1500 ms the service takes for a slow answer, so a late reply would arrive
    // while the test still watches.
    PumpFor(1800);
    EXPECT_TRUE(view->tips.empty());
    EXPECT_EQ(loginLoads, 0);
    EXPECT_EQ(engine::ReadFile(Common::Save::SavePath()).value_or(""), before);
    EXPECT_EQ(RealtimeDatabase::Instance().PendingCount(), 0u);
}

TEST_F(CloudSaveTest, HeadlessUploadOnOneDeviceAndDownloadOnAnother) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    MakeProgress(36);
    auto* panel = &OpenPanel();
    panel->OnUploadClick();
    ASSERT_EQ(Finish(*panel), CloudSavePanel::kUploadSuccess);
    std::string expected = Common::Global::Config::save.ToText();

    // The switch also drops the sign-in, so the account has to sign in again before it can fetch
    // its record.
    UseDevice("B");  // a new device: a fresh save
    EXPECT_EQ(Common::Global::Config::save.curLevelId, 1);
    ASSERT_TRUE(SignIn("alice-7c1"));
    panel = &OpenPanel();
    panel->OnDownloadClick();
    ASSERT_TRUE(Pump([&] { return loginLoads > 0; }, 4000));
    EXPECT_EQ(Common::Global::Config::save.curLevelId, 37);
    EXPECT_EQ(Common::Global::Config::save.levelData.size(), 36u);
    auto onDisk = Common::Save::LoadSaveData();
    EXPECT_EQ(onDisk.curLevelId, 37);
    EXPECT_EQ(onDisk.coin, 4321);
    // The fetched save does not count as uploaded on this device, even though it came from the
    // cloud.
    EXPECT_FALSE(onDisk.uploaded);

    // Signed in as someone else on the second device, the download fails.
    AuthManager::Logout();
    ASSERT_TRUE(SignIn("bob-2d9"));
    panel = &OpenPanel();
    panel->OnDownloadClick();
    // Bob has no record of his own, and Alice's is not given to him although this device has just
    // used it.
    EXPECT_EQ(Finish(*panel), CloudSavePanel::kDownloadFail);
    EXPECT_EQ(Common::Global::Config::save.curLevelId, 37);
}

TEST_F(CloudSaveTest, SecondUserCannotReadTheFirstsRecordEvenNamingItsId) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    // Read now, because GetAuthId follows whoever is signed in and will name Bob later.
    std::string aliceId = *AuthManager::GetAuthId();
    MakeProgress(4);
    auto& panel = OpenPanel();
    panel.OnUploadClick();
    ASSERT_EQ(Finish(panel), CloudSavePanel::kUploadSuccess);
    AuthManager::Logout();
    ASSERT_TRUE(SignIn("bob-2d9"));
    std::string bobToken = AuthManager::CurrentSession()->token;

    // Sends Bob's token with a path and headers of the test's choosing, which the panel offers no
    // way to do.
    auto read = [&](std::string path, std::vector<platform::HttpHeader> extra) {
        auto request = CloudClient::ReadRequest(bobToken, path);
        for (auto& h : extra) request.headers.push_back(h);
        return platform::HttpClient::Perform(request);
    };
    // The plain read shows that Bob has no record. Naming Alice's id in the path, the query or a
    // header gives the same 404, as the token alone decides whose records are read.
    EXPECT_EQ(read("userData", {}).status, 404);
    EXPECT_EQ(read("userData/" + aliceId, {}).status, 404);
    EXPECT_EQ(read("userData?user=" + aliceId, {}).status, 404);
    EXPECT_EQ(read("userData", {{"X-User-Id", aliceId}}).status, 404);
    // Any 4xx status will do for a path that climbs upwards.
    EXPECT_EQ(read("../userData", {}).status / 100, 4);
    // Bob's write under Alice's id lands below Bob's own record.
    auto write = platform::HttpClient::Perform(
        CloudClient::WriteRequest(bobToken, "userData/" + aliceId, R"({"coin":1})"));
    EXPECT_TRUE(write.Ok());
    EXPECT_TRUE(store_->GetRecord(*AuthManager::GetAuthId(), "userData/" + aliceId).has_value());
    EXPECT_FALSE(store_->GetRecord(aliceId, "userData/" + aliceId).has_value());
    // Four won levels put Alice at level 5, and her record still says so after Bob's write.
    EXPECT_NE(store_->GetRecord(aliceId, "userData")->find("\"curLevelId\": 5"), std::string::npos);
}

TEST_F(CloudSaveTest, ASessionTheServiceNoLongerKnowsSignsThePlayerOut) {
    ASSERT_TRUE(SignIn("alice-7c1"));
    // Ended elsewhere: the service forgets it, the device still holds it.
    platform::HttpClient::Perform(CloudClient::SignOutRequest(AuthManager::CurrentSession()->token));
    auto& panel = OpenPanel();
    panel.OnDownloadClick();
    // The service's refusal does two things: the download fails with its usual tip, and the device
    // drops the session, after which the panel no longer offers the download.
    EXPECT_EQ(Finish(panel), CloudSavePanel::kDownloadFail);
    EXPECT_FALSE(AuthManager::AuthState());
    EXPECT_FALSE(view->download);
}

}  // namespace
}  // namespace cloud_test

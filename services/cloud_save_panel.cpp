#include "services/cloud_save_panel.h"

#include "core/global.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "services/auth_manager.h"
#include "services/realtime_database.h"
#include "ui/panel.h"

namespace {

// Tips to the log when the panel has no look.
class LogView final : public CloudSaveView {
public:
    void SetInteractable(bool, bool, bool) override {}
    void ShowTip(const std::string& text) override { engine::Log::Info("[CloudSave] " + text); }
    void ShowWaitTip(const std::string& text) override { engine::Log::Info("[CloudSave] " + text); }
    void HideWaitTip() override {}
    void SetVisible(bool) override {}
};

// The look "UI/CloudSavePanel": three buttons and a line for the tips. The panel manager
// shows and hides the panel's object.
class LookView final : public CloudSaveView {
public:
    explicit LookView(CloudSavePanel& panel) {
        Common::BindButton(upload_, panel, "Popup/Upload", [&panel] { panel.OnUploadClick(); });
        Common::BindButton(download_, panel, "Popup/Download", [&panel] { panel.OnDownloadClick(); });
        Common::BindButton(close_, panel, "Popup/Close", [&panel] { panel.Close(); });
        engine::ui::Bind(tip_, panel, "Popup/Tip");
    }
    void SetInteractable(bool upload, bool download, bool close) override {
        if (upload_) upload_->SetInteractable(upload);
        if (download_) download_->SetInteractable(download);
        if (close_) close_->SetInteractable(close);
    }
    void ShowTip(const std::string& text) override {
        engine::Log::Info("[CloudSave] " + text);
        if (tip_) tip_->SetText(text);
    }
    void ShowWaitTip(const std::string& text) override {
        if (tip_) tip_->SetText(text);
    }
    void HideWaitTip() override {
        if (tip_) tip_->SetText("");
    }
    void SetVisible(bool visible) override {
        if (!visible && tip_) tip_->SetText("");
    }

private:
    engine::Ref<engine::Button> upload_, download_, close_;
    engine::Ref<engine::Text> tip_;
};

bool IsInteger(const engine::Json& object, const char* key, int64_t minimum) {
    auto it = object.find(key);
    return it != object.end() && it->is_number_integer() && it->get<int64_t>() >= minimum &&
           it->get<int64_t>() <= INT32_MAX;
}

}  // namespace

CloudSavePanel& CloudSavePanel::Open() {
    // One panel per scene.
    CloudSavePanel* found = nullptr;
    engine::SceneManager::ForEachRootObject([&found](engine::GameObject& root) {
        if (found) return;
        for (CloudSavePanel* panel : root.GetComponentsInChildren<CloudSavePanel>(true)) {
            if (!panel->IsMarkedForDestroy()) {
                found = panel;
                return;
            }
        }
    });
    if (found) return *found;
    // Its look is a screen of its own (its canvas draws over the menu and the banner), so it
    // is built at the scene root; the panel manager shows and hides it.
    if (CloudSavePanel* made = Common::CreatePanel<CloudSavePanel>(nullptr)) {
        made->GetGameObject().SetActive(false);
        return *made;
    }
    return engine::GameObject::Create("CloudSavePanel").AddComponent<CloudSavePanel>();
}

void CloudSavePanel::BindLook() {
    // A panel without its look (a bare object) keeps the log view.
    if (popup.Live()) view_ = std::make_shared<LookView>(*this);
}

void CloudSavePanel::SetView(std::shared_ptr<CloudSaveView> view) { view_ = std::move(view); }

CloudSaveView& CloudSavePanel::View() {
    if (!view_) view_ = std::make_shared<LogView>();
    return *view_;
}

void CloudSavePanel::SetButtons(bool upload, bool download, bool close) {
    upload_ = upload;
    download_ = download;
    close_ = close;
    View().SetInteractable(upload, download, close);
}

void CloudSavePanel::RefreshButtons() {
    if (downloading_) {
        SetButtons(false, false, false);
        return;
    }
    const bool signedIn = AuthManager::GetAuthId().has_value();
    SetButtons(signedIn && !uploading_ && !Common::Global::Config::save.uploaded, signedIn, true);
}

void CloudSavePanel::Show() {
    open_ = true;
    Panel::Show();
    View().SetVisible(true);
    // Who is signed in stays out of the log.
    engine::Log::Info(std::string("AuthState: ") + (AuthManager::AuthState() ? "True" : "False"));
    RefreshButtons();
}

void CloudSavePanel::Close() {
    ++run_;
    if (IsBusy()) {
        cancel_.Cancel();
        cancel_.Renew();
        RealtimeDatabase::Instance().CancelPending();
        View().HideWaitTip();
        uploading_ = downloading_ = false;
    }
    open_ = false;
    RefreshButtons();
    View().SetVisible(false);
    if (engine::GameObject* p = popup.Get()) p->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
    Panel::Hide();
}

void CloudSavePanel::OnDestroy() {
    ++run_;
    if (IsBusy()) {
        cancel_.Cancel();
        RealtimeDatabase::Instance().CancelPending();
    }
}

void CloudSavePanel::OnUploadClick() {
    if (!open_ || IsBusy() || !upload_) return;
    engine::Spawn(*this, UpLoad(), cancel_.Token());
}

void CloudSavePanel::OnDownloadClick() {
    if (!open_ || downloading_ || !download_) return;
    engine::Spawn(*this, DownLoad(), cancel_.Token());
}

engine::Task<> CloudSavePanel::UpLoad() {
    uploading_ = true;
    RefreshButtons();
    View().ShowWaitTip(kWait);
    engine::TaskCompletionSource<int> source("CloudUpload");
    RealtimeDatabase::Instance().SaveData(Common::Global::Config::save.ToText(), source);
    uint64_t run = run_;
    int code = co_await source.GetTask();
    if (run != run_) co_return;  // closed meanwhile: nothing of this upload goes on
    uploading_ = false;
    if (!downloading_) View().HideWaitTip();
    Common::Global::Config::save.uploaded = code == RealtimeDatabase::kWritten;
    RefreshButtons();
    View().ShowTip(code == RealtimeDatabase::kWritten ? kUploadSuccess : kUploadFail);
}

engine::Task<> CloudSavePanel::DownLoad() {
    downloading_ = true;
    RefreshButtons();
    View().ShowWaitTip(kWait);
    uint64_t run = run_;
    std::optional<std::string> text = co_await RealtimeDatabase::Instance().ReadData();
    if (run != run_) co_return;  // closed meanwhile: the local save stays as it is
    downloading_ = false;
    if (!uploading_) View().HideWaitTip();
    if (!text) {
        RefreshButtons();
        View().ShowTip(kDownloadFail);
        co_return;
    }
    std::optional<Common::Save> restored = ReadWholeSave(*text);
    if (!restored) {
        RefreshButtons();
        View().ShowTip(kDeserializeFail);
        co_return;
    }
    // The file first: memory follows only once the restored save is on disk.
    if (!restored->WriteData()) {
        RefreshButtons();
        View().ShowTip(kDownloadFail);
        co_return;
    }
    Common::Global::Config::save = std::move(*restored);
    RestartGame();
}

std::optional<Common::Save> CloudSavePanel::ReadWholeSave(std::string_view text) {
    constexpr std::string_view kWhat = "the cloud record";
    // Read once, with the depth limit of the save file: a record can be large and nested.
    std::optional<engine::Json> json = engine::JsonParse(text, kWhat);
    bool whole = json && json->is_object() && IsInteger(*json, "coin", INT32_MIN) && IsInteger(*json, "curLevelId", 1) &&
                 json->contains("levelData") && (*json)["levelData"].is_array();
    if (!whole) {
        engine::Log::Error("[CloudSave] the cloud record is not a whole save; the local save stays");
        return std::nullopt;
    }
    // The same rules as the save file's: bad entries are clamped or dropped (logged), and a
    // record whose key fields cannot be read is refused.
    Common::Save::Parsed parsed = Common::Save::ParseValue(*json, kWhat);
    if (!parsed.save || !parsed.KeyFieldsReadable()) {
        engine::Log::Error("[CloudSave] the cloud record cannot be read as a save; the local save stays");
        return std::nullopt;
    }
    return std::move(parsed.save);
}

namespace {

class DefaultRestart final : public GameRestart {
public:
    void Restart() override { CloudSavePanel::LoadStartScene(); }
};

std::shared_ptr<GameRestart>& Restarter() {
    static std::shared_ptr<GameRestart> restart = std::make_shared<DefaultRestart>();
    return restart;
}

}  // namespace

void CloudSavePanel::SetGameRestart(std::shared_ptr<GameRestart> restart) {
    Restarter() = restart ? std::move(restart) : std::make_shared<DefaultRestart>();
}

void CloudSavePanel::RestartGame() {
    std::shared_ptr<GameRestart> restart = Restarter();
    restart->Restart();
}

void CloudSavePanel::LoadStartScene() {
    if (engine::SceneManager::HasScene(kStartScene)) {
        engine::SceneManager::LoadScene(kStartScene);
        return;
    }
    std::string active = engine::SceneManager::ActiveSceneName();
    engine::Log::Warning("[CloudSave] no start scene \"Login\" yet; reloading \"" + active + "\"");
    if (!active.empty()) engine::SceneManager::LoadScene(active);
}

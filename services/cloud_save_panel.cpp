#include "services/cloud_save_panel.h"

#include "core/audio_manager.h"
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

namespace {

// Replaces the button's listeners with one bound to the owner.
template <class Fn>
void Wire(engine::Button& button, const engine::Object& owner, Fn fn) {
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener(owner, std::move(fn));
}

// Tips to the log when the panel has no look.
class LogView final : public CloudSaveView {
public:
    void SetInteractable(bool, bool, bool) override {}
    void ShowTip(const std::string& text) override { engine::Log::Info("[CloudSave] " + text); }
    void ShowWaitTip(const std::string& text) override { engine::Log::Info("[CloudSave] " + text); }
    void HideWaitTip() override {}
    void SetVisible(bool) override {}
};

// The look "UI/CloudSavePanel": three buttons and a line for the tips.
class LookView final : public CloudSaveView {
public:
    explicit LookView(CloudSavePanel& panel) : root_(&panel.GetGameObject()) {
        engine::ui::Bind(upload_, panel, "Popup/Upload");
        engine::ui::Bind(download_, panel, "Popup/Download");
        engine::ui::Bind(close_, panel, "Popup/Close");
        engine::ui::Bind(tip_, panel, "Popup/Tip");
        if (upload_) Wire(*upload_, panel, [&panel] { panel.OnUploadClick(); });
        if (download_) Wire(*download_, panel, [&panel] { panel.OnDownloadClick(); });
        if (close_) Wire(*close_, panel, [&panel] {
            if (auto* audio = Common::Global::Object::audioManager.Get()) audio->PlaySounds(Common::MusicName::Button);
            panel.Close();
        });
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
        if (root_) root_->SetActive(visible);
    }

private:
    engine::Ref<engine::GameObject> root_;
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
    CloudSavePanel* found = nullptr;
    engine::SceneManager::ForEachRootObject([&found](engine::GameObject& root) {
        if (!found) found = root.GetComponentInChildren<CloudSavePanel>(true);
    });
    if (found) return *found;
    engine::GameObject* root = engine::ui::InstantiateLook("UI/CloudSavePanel");
    if (!root) return engine::GameObject::Create("CloudSavePanel").AddComponent<CloudSavePanel>();
    auto& panel = root->AddComponent<CloudSavePanel>();
    panel.SetView(std::make_shared<LookView>(panel));
    return panel;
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

void CloudSavePanel::SetIdleButtons(bool uploadOn) {
    bool signedIn = AuthManager::GetAuthId().has_value();
    SetButtons(signedIn && uploadOn, signedIn, true);
}

void CloudSavePanel::Show() {
    open_ = true;
    View().SetVisible(true);
    // Who is signed in stays out of the log.
    engine::Log::Info(std::string("AuthState: ") + (AuthManager::AuthState() ? "True" : "False"));
    if (!busy_) SetIdleButtons(!Common::Global::Config::save.uploaded);
}

void CloudSavePanel::Close() {
    ++run_;
    if (busy_) {
        cancel_.Cancel();
        cancel_.Renew();
        RealtimeDatabase::Instance().CancelPending();
        View().HideWaitTip();
        busy_ = false;
    }
    open_ = false;
    SetIdleButtons(!Common::Global::Config::save.uploaded);
    View().SetVisible(false);
}

void CloudSavePanel::OnDestroy() {
    ++run_;
    if (busy_) {
        cancel_.Cancel();
        RealtimeDatabase::Instance().CancelPending();
    }
}

void CloudSavePanel::OnUploadClick() {
    if (!open_ || busy_ || !upload_) return;
    engine::Spawn(*this, UpLoad(), cancel_.Token());
}

void CloudSavePanel::OnDownloadClick() {
    if (!open_ || busy_ || !download_) return;
    engine::Spawn(*this, DownLoad(), cancel_.Token());
}

engine::Task<> CloudSavePanel::UpLoad() {
    busy_ = true;
    SetButtons(false, false, false);
    View().ShowWaitTip(kWait);
    engine::TaskCompletionSource<int> source("CloudUpload");
    RealtimeDatabase::Instance().SaveData(Common::Global::Config::save.ToText(), source);
    uint64_t run = run_;
    int code = co_await source.GetTask();
    if (run != run_) co_return;  // closed meanwhile: nothing of this upload goes on
    View().HideWaitTip();
    busy_ = false;
    Common::Global::Config::save.uploaded = code == RealtimeDatabase::kWritten;
    SetIdleButtons(code != RealtimeDatabase::kWritten);
    View().ShowTip(code == RealtimeDatabase::kWritten ? kUploadSuccess : kUploadFail);
}

engine::Task<> CloudSavePanel::DownLoad() {
    busy_ = true;
    SetButtons(false, false, false);
    View().ShowWaitTip(kWait);
    uint64_t run = run_;
    std::optional<std::string> text = co_await RealtimeDatabase::Instance().ReadData();
    if (run != run_) co_return;  // closed meanwhile: the local save stays as it is
    View().HideWaitTip();
    busy_ = false;
    if (!text) {
        SetIdleButtons(!Common::Global::Config::save.uploaded);
        View().ShowTip(kDownloadFail);
        co_return;
    }
    std::optional<Common::Save> restored = ReadWholeSave(*text);
    if (!restored) {
        SetIdleButtons(!Common::Global::Config::save.uploaded);
        View().ShowTip(kDeserializeFail);
        co_return;
    }
    // The file first: memory follows only once the restored save is on disk.
    if (!restored->WriteData()) {
        SetIdleButtons(!Common::Global::Config::save.uploaded);
        View().ShowTip(kDownloadFail);
        co_return;
    }
    Common::Global::Config::save = std::move(*restored);
    RestartGame();
}

std::optional<Common::Save> CloudSavePanel::ReadWholeSave(std::string_view text) {
    engine::Json json = engine::JsonParseQuiet(text).value_or(engine::Json());
    bool whole = json.is_object() && IsInteger(json, "coin", INT32_MIN) &&
                 IsInteger(json, "curLevelId", 1) && json.contains("levelData") && json["levelData"].is_array();
    if (!whole) {
        engine::Log::Error("[CloudSave] the cloud record is not a whole save; the local save stays");
        return std::nullopt;
    }
    return Common::Save::FromText(text, "the cloud record");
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

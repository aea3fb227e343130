#pragma once
// The cloud-save panel's behaviour: upload the whole save, or download the cloud copy,
// replace the local save with it and restart the game through the start scene.
//
// Upload codes (RealtimeDatabase): 0 written, -1 no user, -2 failed, -3 canceled; tips
// "UpLoad Success!" / "UpLoad Fail!". Download tips "Download Fail!" (no record, an error
// or a time-out) and "Deserialize Fail! " (a record that is not a whole save). While an
// upload runs only the upload button is off; while a download runs all three are. Closing
// the panel cancels what runs and nothing of it goes on afterwards. A downloaded record
// replaces the local save only when it reads as a whole save with its key fields and was
// written to the file.
//
// A panel of kind None: it pops in at once over what is open, and closes through the panel
// manager. The look (buttons, tips) is a CloudSaveView; without one the tips go to the log.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/save.h"
#include "engine/task/task.h"
#include "ui/panel.h"

// What the panel's look shows. Called on the main thread.
class CloudSaveView {
public:
    virtual ~CloudSaveView() = default;
    virtual void SetInteractable(bool upload, bool download, bool close) = 0;
    virtual void ShowTip(const std::string& text) = 0;
    // A tip that stays until HideWaitTip.
    virtual void ShowWaitTip(const std::string& text) = 0;
    virtual void HideWaitTip() = 0;
    virtual void SetVisible(bool visible) = 0;
};

// How the game starts again after a download. The default loads the start scene "Login"
// when it is registered, else logs and reloads the active scene; the program may provide
// its own start at set-up (while it has no "Login" scene).
class GameRestart {
public:
    virtual ~GameRestart() = default;
    virtual void Restart() = 0;
};

class CloudSavePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/CloudSavePanel";
    static constexpr const char* kUploadSuccess = "UpLoad Success!";
    static constexpr const char* kUploadFail = "UpLoad Fail!";
    static constexpr const char* kDownloadFail = "Download Fail!";
    static constexpr const char* kDeserializeFail = "Deserialize Fail! ";
    static constexpr const char* kWait = "Wait...";
    static constexpr const char* kStartScene = "Login";

    // The panel of the current scene, built from its look when there is none (on a bare
    // object when the look is missing). Not yet shown.
    static CloudSavePanel& Open();

    void SetView(std::shared_ptr<CloudSaveView> view);
    // Pops the panel in through the panel manager: upload and download usable when signed
    // in, upload off when the cloud copy already equals the save.
    void Show() override;
    // Cancels what runs and hides the panel through the panel manager.
    void Close();
    void Hide() override { Close(); }
    void OnUploadClick();
    void OnDownloadClick();

    engine::Task<> UpLoad();
    engine::Task<> DownLoad();

    bool IsOpen() const { return open_; }
    bool IsBusy() const { return uploading_ || downloading_; }
    bool IsUploading() const { return uploading_; }
    bool UploadInteractable() const { return upload_; }
    bool DownloadInteractable() const { return download_; }
    bool CloseInteractable() const { return close_; }

    // The record as a save when it is a JSON object with the key fields of one ("coin",
    // "curLevelId" of at least 1, "levelData" as a list); otherwise nullopt (logged).
    static std::optional<Common::Save> ReadWholeSave(std::string_view text);
    // Starts the game again through the GameRestart in use.
    static void RestartGame();
    // Null restores the default.
    static void SetGameRestart(std::shared_ptr<GameRestart> restart);
    // The default's way: "Login" when registered, else the active scene again.
    static void LoadStartScene();

protected:
    void BindLook() override;
    void OnDestroy() override;

private:
    void SetButtons(bool upload, bool download, bool close);
    // The buttons for the panel's state: all off while downloading; otherwise upload needs a
    // player signed in, no upload under way and a save not yet uploaded.
    void RefreshButtons();
    CloudSaveView& View();

    std::shared_ptr<CloudSaveView> view_;
    engine::CancellationTokenSource cancel_;
    uint64_t run_ = 0;  // a new run at every close
    bool open_ = false;
    bool uploading_ = false;
    bool downloading_ = false;
    bool upload_ = false;
    bool download_ = false;
    bool close_ = true;
};

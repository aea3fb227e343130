#pragma once
// The settings panel of the main menu (music, sound, language, privacy text and, from
// level 100 on, the cloud save) and the language panel, which stores the chosen language
// and rebuilds the menu in it.

#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "ui/panel.h"

namespace Shell {

class SettingPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/SettingPanel";
    static constexpr int kCloudSaveLevel = 100;

    engine::Ref<engine::Button> closeBtn, bgm, sound, language, cloudsave;
    bool isHaveBgm = true;
    bool isHaveSound = true;
    std::vector<std::string> sprites{"button_green", "button_gray", "button_green", "button_gray"};
    engine::Ref<engine::Button> privacyButton, privacyCloseButton;
    engine::Ref<engine::GameObject> privacyPanel;

    // Copies the audio switches into the toggles and shows the panel.
    void Init();
    void Show() override;
    void BgmController();
    void SoundController();
    void PrivacyButtonOnClick();

protected:
    void BindLook() override;
    void Start() override;

private:
    void SetImage(const engine::Ref<engine::Button>& button, size_t sprite);
    void SetCloudButton();
};

class LocalizationPanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/LocalizationPanel";

    engine::Ref<engine::Button> closeBtn, ENbtn, RUbtn, VNbtn, THbtn, IDbtn;

    // Sets the language, stores it and reloads the menu through the scene switch.
    static void ChooseLanguage(int index);

protected:
    void BindLook() override;
};

}  // namespace Shell

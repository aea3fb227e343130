/*
 * Runs the settings panel and the language panel. In the settings panel BindLook ties the fields
 * to the look's children, Start wires the buttons, and Init copies the audio switches into the
 * toggles before it shows the panel. The cloud-save button is worked out again on each Show and
 * after a sign-in, because it depends on both the saved level and the account. The language panel
 * wires its buttons straight from BindLook, and a choice there ends in a reload of the main scene.
 */
#include "shell/menu/setting_panel.h"

#include "core/audio_manager.h"
#include "core/global.h"
#include "core/services.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/render/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_services.h"
#include "ui/panel_manager.h"
#include "ui/util.h"

namespace Shell {

namespace {

void ClosePanel(Common::Panel& panel) {
    // The pop-up is flattened to zero width and height before Hide runs, so it is out of sight at
    // once; it can be seen again only when its scale is raised.
    if (engine::GameObject* popup = panel.popup.Get()) popup->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
    panel.Hide();
}

}  // namespace

void SettingPanel::BindLook() {
    using engine::ui::Bind;
    Bind(closeBtn, *this, "Popup/Close");
    Bind(bgm, *this, "Popup/Music");
    Bind(sound, *this, "Popup/Sound");
    Bind(language, *this, "Popup/Language");
    Bind(cloudsave, *this, "Popup/CloudSave");
    Bind(privacyButton, *this, "Popup/Privacy");
    Bind(privacyPanel, *this, "PrivacyPage");
    Bind(privacyCloseButton, *this, "PrivacyPage/Popup/Close");
    // The privacy page belongs to the same look, so it has to be hidden here until
    // PrivacyButtonOnClick opens it.
    engine::SetActive(privacyPanel, false);
}

void SettingPanel::Start() {
    Common::Services::Get<IAccount>().AddListener(*this, [this](bool signedIn) {
        if (signedIn) SetCloudButton();
    });
    // Earlier listeners go first, so that a press runs only the handler wired below.
    for (engine::Button* b : {bgm.Get(), sound.Get(), language.Get(), closeBtn.Get(), privacyButton.Get()})
        if (b) b->onClick.RemoveAllListeners();
    Common::WireButton(bgm, *this, [this] { BgmController(); });
    Common::WireButton(sound, *this, [this] { SoundController(); });
    Common::WireButton(language, *this, [] {
        if (LocalizationPanel* panel = Common::PanelManager::Instance().Obtain<LocalizationPanel>()) panel->Show();
    });
    Common::WireButton(closeBtn, *this, [this] { ClosePanel(*this); });
    Common::WireButton(privacyButton, *this, [this] { PrivacyButtonOnClick(); });
}

void SettingPanel::SetImage(const engine::Ref<engine::Button>& button, size_t sprite) {
    // A dead button, a button without an image and an index past the list are all ignored. In the
    // default list 0 and 1 stand for music on and off, 2 and 3 for sound on and off.
    engine::Button* b = button.Get();
    auto* image = b ? b->GetComponent<engine::ui::Image>() : nullptr;
    if (image && sprite < sprites.size()) image->SetSprite(sprites[sprite]);
}

void SettingPanel::Init() {
    isHaveBgm = Common::MusicSwitch();
    isHaveSound = Common::SoundSwitch();
    SetImage(sound, isHaveSound ? 2 : 3);
    engine::Log::Info(std::string("isHaveBgm=") + (isHaveBgm ? "True" : "False"));
    SetImage(bgm, isHaveBgm ? 0 : 1);
    Show();
}

void SettingPanel::Show() {
    Common::Panel::Show();
    SetCloudButton();
}

void SettingPanel::SetCloudButton() {
    engine::Button* cloud = cloudsave.Get();
    if (!cloud) return;
    // The button is off until the level has been checked. At level 99 it is hidden and stays off;
    // at level 100 it is shown and turned on below.
    cloud->SetInteractable(false);
    IAccount& account = Common::Services::Get<IAccount>();
    const bool signedIn = account.AuthState();
    engine::Log::Info(std::string("登陆状态: ") + (signedIn ? "True" : "False"));
    const bool high = Common::Global::Config::save.curLevelId >= kCloudSaveLevel;
    cloud->GetGameObject().SetActive(high);
    if (!high) return;
    cloud->SetInteractable(true);
    // This runs many times on one button. Without the clearing, a press after signing in would run
    // the old sign-in handler as well as the cloud-save one.
    cloud->onClick.RemoveAllListeners();
    if (!signedIn) {
        Common::WireButton(cloud, *this, [] { Common::Services::Get<IAccount>().GoogleLogin(); });
    } else {
        Common::WireButton(cloud, *this, [] {
            // Asked again at the press, since a sign-out after the wiring does not rewire this
            // button.
            if (!Common::Services::Get<IAccount>().AuthState()) return;
            if (!Common::Services::Get<IMenuFeatures>().Open(MenuFeature::CloudSave)) Main::FeatureMissing();
        });
    }
}

// Each toggle turns the sound service's switch, so this panel and the pause panel show one state.
void SettingPanel::BgmController() {
    Common::SetMusicSwitch(!Common::MusicSwitch());
    // Read back from the service instead of negating isHaveBgm, so the sprite is right even if the
    // switch was changed elsewhere since Init.
    isHaveBgm = Common::MusicSwitch();
    SetImage(bgm, isHaveBgm ? 0 : 1);
}

void SettingPanel::SoundController() {
    Common::SetSoundSwitch(!Common::SoundSwitch());
    isHaveSound = Common::SoundSwitch();
    SetImage(sound, isHaveSound ? 2 : 3);
}

void SettingPanel::PrivacyButtonOnClick() {
    engine::GameObject* page = privacyPanel.Get();
    if (!page) return;
    page->SetActive(true);
    if (engine::Button* close = privacyCloseButton.Get()) {
        // The page can be opened again and again, and each opening would otherwise add one more
        // close handler.
        close->onClick.RemoveAllListeners();
        // The handler keeps a checked handle and not the raw pointer, as the page may be gone when
        // the press comes.
        engine::Ref<engine::GameObject> pageRef(page);
        Common::WireButton(close, *this, [pageRef] {
            engine::SetActive(pageRef, false);
        });
    }
}

void LocalizationPanel::ChooseLanguage(int index) {
    // Valid indexes are 0 to 4, one for each button in BindLook. Anything else returns before the
    // cast, so it is neither applied nor stored.
    if (index < 0 || index > 4) return;
    engine::Localization::SetLanguage(static_cast<engine::Language>(index));
    engine::KeyValueStore::SetInt("LanguageType", index);
    engine::KeyValueStore::Save();
    // Through the scene switch, so tweens, listeners and the panel queue go as at every switch.
    Common::Util::LoadMain(false);
}

void LocalizationPanel::BindLook() {
    using engine::ui::Bind;
    // The order here is the language index: EN is 0, RU 1, VN 2, TH 3 and ID 4. The index is cast
    // to engine::Language and stored, so reordering the rows would change what a button selects.
    const std::pair<engine::Ref<engine::Button>*, const char*> buttons[] = {
        {&ENbtn, "Popup/EN"}, {&RUbtn, "Popup/RU"}, {&VNbtn, "Popup/VN"}, {&THbtn, "Popup/TH"}, {&IDbtn, "Popup/ID"}};
    int index = 0;
    for (auto [ref, path] : buttons) {
        if (Bind(*ref, *this, path)) {
            // A copy for the handler, because index moves on with the loop.
            const int language = index;
            Common::WireButton(*ref, *this, [language] { ChooseLanguage(language); });
        }
        // Counted even when a button did not bind: with VN missing, TH is still 3.
        ++index;
    }
    if (Bind(closeBtn, *this, "Popup/Close")) Common::WireButton(closeBtn, *this, [this] { ClosePanel(*this); });
}

}  // namespace Shell

// The music and sound switches of the settings panel and of the pause panel, on a headless
// engine with the null audio backend: one state for both panels, stored, and heard.

#include <gtest/gtest.h>

#include <string>

#include "core/audio_manager.h"
#include "core/global.h"
#include "core/loader.h"
#include "core/settings_store_manager.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/scene_manager.h"
#include "engine/object/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_look.h"
#include "shell/level/battle_panels.h"
#include "shell/menu/setting_panel.h"
#include "tests/core/core_test_support.h"
#include "ui/panel_manager.h"
#include "tests/support/test_world.h"

namespace {

using Common::MusicName;

class AudioSwitchesTest : public test_world::WorldTest {
protected:
    // A fatal failure to load the configuration keeps the test body from running. The canvas comes
    // last, when configuration and looks are ready for the panels.
    void SetUp() override {
        engine::Audio::Init(engine::AudioBackendKind::Null);
        ASSERT_TRUE(Common::Loader::LoadConfig());
        engine::ui::RegisterLooks();
        OpenCanvas();
    }
    // Kept apart from SetUp because clearing the world takes the canvas with it, and the panel
    // manager then has to be given a new one.
    void OpenCanvas() {
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        Common::PanelManager::Instance().Init(canvas);
    }
    // Init makes the panel show the current state of the switches, so calling this also refreshes
    // what SpriteOf reads.
    Shell::SettingPanel& Settings() {
        Shell::SettingPanel* panel = Common::PanelManager::Instance().Obtain<Shell::SettingPanel>();
        EXPECT_NE(panel, nullptr);
        panel->Init();
        eng.Step(2);  // its buttons are wired as it starts
        return *panel;
    }
    Shell::LevelPausePanel& Pause() {
        Shell::LevelPausePanel* panel = Common::PanelManager::Instance().Obtain<Shell::LevelPausePanel>();
        EXPECT_NE(panel, nullptr);
        panel->Init();
        eng.Step(2);
        return *panel;
    }
    // A missing button or image gives a readable text, so a failed comparison says what was wrong.
    static std::string SpriteOf(const engine::Ref<engine::Button>& button) {
        engine::ui::Image* image = button.Get() ? button->GetComponent<engine::ui::Image>() : nullptr;
        return image ? image->Sprite() : std::string("(no image)");
    }
    // Looks at the mark's own active flag, not at its parents. A mark that no longer exists counts
    // as hidden.
    static bool Shown(const engine::Ref<engine::GameObject>& mark) { return mark.Get() && mark->IsActiveSelf(); }
    // Returns false when there is no manager or no music source, so it can also be asked in the
    // rounds without a sound service.
    static bool MusicPlaying() {
        Common::AudioManager* audio = Common::Global::Object::audioManager.Get();
        return audio && audio->bgmAudioSource.Get() && audio->bgmAudioSource->IsPlaying();
    }

    // Declared before the engine, so it is created first and removed last, and the directory is
    // there for as long as the engine runs.
    core_test::TempDataDir dir;
    engine::test::HeadlessEngine eng;
};

// With the game's manager and before one exists (the store alone), the two panels show and
// change one state, and every change is stored.
TEST_F(AudioSwitchesTest, BothPanelsShowAndStoreOneState) {
    for (bool withManager : {true, false}) {
        SCOPED_TRACE(withManager ? "with the sound service" : "before the sound service exists");
        // Removes the manager and panels of the previous round; otherwise the second round would
        // still have a sound service.
        engine::World::Clear();
        engine::KeyValueStore::SetInt("isHaveBgm", 1);
        engine::KeyValueStore::SetInt("isHaveSound", 1);
        OpenCanvas();
        if (withManager) Common::CreateAudioManager();
        eng.Step();
        // Both switches are on, so music plays exactly when there is a manager to play it.
        EXPECT_EQ(MusicPlaying(), withManager);

        Shell::SettingPanel& settings = Settings();
        EXPECT_EQ(SpriteOf(settings.bgm), "button_green");
        settings.bgm->Click();
        // The default of -1 is neither on nor off, so a key that was not stored cannot pass as 0.
        EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm", -1), 0);
        EXPECT_FALSE(MusicPlaying());
        EXPECT_EQ(SpriteOf(settings.bgm), "button_gray");

        // The pause panel's marks work the other way round from the settings' green buttons: a
        // mark is shown while its switch is off.
        Shell::LevelPausePanel& pause = Pause();
        EXPECT_TRUE(Shown(pause.StopBgmImage)) << "the pause panel shows the music the settings turned off";
        EXPECT_FALSE(Shown(pause.StopsoundImage));
        pause.SoundButton->Click();
        EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveSound", -1), 0);
        EXPECT_TRUE(Shown(pause.StopsoundImage));
        pause.MusicButton->Click();
        EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm", -1), 1);
        // Without a manager the switch is still stored as on, but nothing plays.
        EXPECT_EQ(MusicPlaying(), withManager);
        EXPECT_FALSE(Shown(pause.StopBgmImage));

        // The settings panel was set up before the pause panel changed the switches, so Init is
        // called again before its buttons are compared.
        settings.Init();
        EXPECT_EQ(SpriteOf(settings.bgm), "button_green") << "the settings show the music the pause panel turned on";
        EXPECT_EQ(SpriteOf(settings.sound), "button_gray");
        settings.sound->Click();
        EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveSound", -1), 1);
        EXPECT_EQ(SpriteOf(settings.sound), "button_green");
        pause.Init();
        EXPECT_FALSE(Shown(pause.StopsoundImage));
    }
}

TEST_F(AudioSwitchesTest, MusicTurnedOffInTheSettingsStaysOffAfterARestart) {
    Common::CreateAudioManager();
    eng.Step();
    ASSERT_TRUE(MusicPlaying());
    Settings().bgm->Click();
    EXPECT_FALSE(MusicPlaying());

    // A new run: the store read back from its file, a fresh sound service.
    engine::World::Clear();
    // Closing and opening again makes the value come from prefs.json and not from memory, as it
    // would in a new run.
    engine::KeyValueStore::Close();
    ASSERT_TRUE(engine::KeyValueStore::Open(dir.Path() / "prefs.json"));
    OpenCanvas();
    Common::AudioManager& fresh = Common::CreateAudioManager();
    eng.Step();
    // The new manager has to take the stored switch over on its own, since no panel has been
    // opened in this run yet.
    EXPECT_FALSE(fresh.isHaveBgm);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(SpriteOf(Settings().bgm), "button_gray");
}

// A button press is heard as the Button clip on a player of the pool; with the sound off
// nothing is taken from the pool and nothing plays.
TEST_F(AudioSwitchesTest, AButtonPressPlaysTheButtonClipUnlessSoundIsOff) {
    Common::AudioManager& audio = Common::CreateAudioManager();
    eng.Step();
    Shell::SettingPanel& settings = Settings();

    // Music may already hold a voice, so counts are compared with the values before the click and
    // not with fixed numbers.
    const size_t voices = engine::Audio::PlayingVoiceCount();
    const size_t idle = audio.audioFxPool->IdleCount();
    // The language button is neither of the two switches, so pressing it leaves the sound setting
    // alone.
    settings.language->Click();
    EXPECT_EQ(engine::Audio::PlayingVoiceCount(), voices + 1);
    EXPECT_EQ(audio.audioFxPool->IdleCount(), idle - 1);
    bool heard = false;
    // The counts show that something started but not what, so the players are searched for one
    // that is playing the Button clip.
    for (Common::AudioFx* fx : engine::FindObjectsOfType<Common::AudioFx>())
        if (fx->audioSource->IsPlaying() && fx->audioSource->Clip() && fx->audioSource->Clip()->Name() == "Button")
            heard = true;
    EXPECT_TRUE(heard);

    Common::SetSoundSwitch(false);
    // Both counts are taken again because the first click may still be playing and holding its
    // player.
    const size_t voicesOff = engine::Audio::PlayingVoiceCount();
    const size_t idleOff = audio.audioFxPool->IdleCount();
    settings.language->Click();
    EXPECT_EQ(engine::Audio::PlayingVoiceCount(), voicesOff);
    EXPECT_EQ(audio.audioFxPool->IdleCount(), idleOff);
}

}  // namespace

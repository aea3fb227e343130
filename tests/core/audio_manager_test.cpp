/*
 * Checks the sound manager on the null audio backend: the music and sound switches, the pool of
 * effect players, the lookup of clips by enum index and the manager's life across scene switches.
 * Most tests build a small manager by hand with short clips, while the last two go through
 * CreateAudioManager. A test plays sounds or flips a switch, moves time on through the scene
 * fixture, then compares the pool's idle count with the players still active. The switches are
 * backed by a settings store opened in the test's own folder, so a stored value must be written
 * before the manager is built.
 */
#include "core/audio_manager.h"

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include "core/global.h"
#include "core/settings_store_manager.h"
#include "core_test_support.h"
#include "engine/base/kv_store.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "scene_support.h"
#include "tests/support/test_world.h"

namespace {

using Common::AudioFx;
using Common::AudioManager;
using Common::MusicName;
using Common::ObjectPool;

class AudioManagerTest : public test_world::WorldTest {
protected:
    // GoogleTest calls this after the fixture's members are constructed, so the data folder and
    // the settings store in dir are already open here.
    void SetUp() override {
        engine::Audio::Init(engine::AudioBackendKind::Null);
        scenes.withAudio = true;
    }
    static Common::AudioClipPtr Clip(std::string name, float length) {
        return engine::AudioClip::Create(std::move(name), length);
    }

    // Makes the manager the way a scene does: fields set before the object wakes.
    AudioManager& MakeManager(int maxSize = 2) {
        // The pool finds its prefab by this template path, so the template is registered before
        // the step below fills the pool.
        AudioFx::RegisterTemplate();
        engine::GameObject& go = engine::GameObject::CreateInactive("AudioManager");
        ObjectPool& pool = go.AddComponent<ObjectPool>();
        pool.prefab = std::string(AudioFx::kTemplatePath);
        pool.initSize = 2;
        pool.maxSize = maxSize;
        AudioManager& manager = go.AddComponent<AudioManager>();
        manager.bgmClip = Clip("bgm", 60.f);
        // One clip per enum value, pushed in enum order, so that a MusicName cast to int is the
        // index of its clip. Each lasts 0.5 s, and the step lengths in the tests below are chosen
        // to match.
        for (int i = 0; i < Common::kMusicNameCount; ++i)
            manager.audioClipList.push_back(Clip(Common::MusicNameText(MusicName(i)), 0.5f));
        go.SetActive(true);
        scenes.Step();  // Start fills the pool
        return manager;
    }
    static engine::AudioSource& Music(AudioManager& m) { return *m.bgmAudioSource.Get(); }
    static ObjectPool& Pool(AudioManager& m) { return *m.audioFxPool.Get(); }
    // The search leaves out inactive objects here, so players resting in the pool are not counted,
    // only those in use.
    static std::vector<AudioFx*> Players() { return engine::FindObjectsOfType<AudioFx>(); }

    // Declared before scenes, so it is built first and destroyed last: the store and the world it
    // holds outlive the scene fixture.
    core_test::TempDataDir dir;
    core_test::SceneFixture scenes;
};

TEST_F(AudioManagerTest, FirstStartPlaysMusicAndSounds) {
    AudioManager& manager = MakeManager();
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), &manager);
    EXPECT_TRUE(manager.isHaveBgm && manager.isHaveSound);
    EXPECT_TRUE(Music(manager).IsPlaying());
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);

    manager.PlaySounds(MusicName::Button);
    // No time passes between the two calls, so the first player is still busy and the pool has to
    // hand out a different one.
    manager.PlaySounds(MusicName::Button);
    auto players = Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_NE(players[0], players[1]);
    EXPECT_EQ(Pool(manager).IdleCount(), 0u);

    scenes.Step(0.5, 1);  // clip over, 0.1 s still to wait
    EXPECT_EQ(Pool(manager).IdleCount(), 0u);
    // Brings the total to 0.61 s, just past the 0.5 s clip plus the 0.1 s wait, after which both
    // players are back in the pool.
    scenes.Step(0.11, 1);
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);
    EXPECT_TRUE(Players().empty());
}

TEST_F(AudioManagerTest, PlayersReturnWhileTheGamesTimeIsHeld) {
    AudioManager& manager = MakeManager();
    engine::Time::SetTimeScale(0.f);  // a pause panel holds the game's time
    manager.PlaySounds(MusicName::Button);
    EXPECT_EQ(Pool(manager).IdleCount(), 1u);
    // The same 0.61 s as above. Scaled time stands still at a scale of 0, so the player's return
    // has to be counted on a clock that the scale does not touch.
    scenes.Step(0.61, 1);
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);
    engine::Time::SetTimeScale(1.f);
}

TEST_F(AudioManagerTest, StoredSwitchesAreRespected) {
    // Both switches are stored before the manager is made, because it takes them over when it
    // starts.
    engine::KeyValueStore::SetInt("isHaveSound", 0);
    engine::KeyValueStore::SetInt("isHaveBgm", 0);
    AudioManager& manager = MakeManager();
    EXPECT_FALSE(manager.isHaveSound);
    EXPECT_FALSE(Music(manager).IsPlaying());
    // With sound off the request must not take a player at all: the idle count stays at 2 and no
    // player is active.
    manager.PlaySounds(MusicName::GetGold);
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);
    EXPECT_TRUE(Players().empty());

    manager.OpenBGM();
    EXPECT_TRUE(Music(manager).IsPlaying());
    manager.OpenSounds();
    // Opening a switch also writes it back, so the 0 stored at the start of the test has become 1.
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveSound"), 1);
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm"), 1);
}

TEST_F(AudioManagerTest, ClosingMusicStopsItButRunningEffectsFinish) {
    AudioManager& manager = MakeManager();
    manager.PlaySounds(MusicName::Win);
    manager.CloseBGM();
    manager.CloseSounds();
    EXPECT_FALSE(Music(manager).IsPlaying());
    // The Win effect began before the switch was closed, so its player is still out and sounding.
    // ASSERT is used because the next check indexes the list.
    ASSERT_EQ(Players().size(), 1u);
    EXPECT_TRUE(Players()[0]->audioSource->IsPlaying());
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm", -1), 0);
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveSound", -1), 0);
}

TEST_F(AudioManagerTest, AFullPoolDestroysTheThirdReturningPlayer) {
    AudioManager& manager = MakeManager(2);
    // The pool holds two players, so the third call needs an extra one. When all three come back,
    // only two fit under the maximum of 2.
    for (int i = 0; i < 3; ++i) manager.PlaySounds(MusicName::Coin);
    EXPECT_EQ(Players().size(), 3u);
    scenes.Step(0.7, 1);
    scenes.Step();
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);
    // Passing true counts inactive objects as well. A total of 2 means that the third player is
    // destroyed and not merely lying idle outside the pool.
    EXPECT_EQ(engine::FindObjectsOfType<AudioFx>(true).size(), 2u);
}

TEST_F(AudioManagerTest, BadIndexAndMissingClipAreSafe) {
    AudioManager& manager = MakeManager();
    engine::ScopedLogCapture log;
    // Leaves the indices 0 to 2, so the index 33 of ChallengeWin lies past the end. That must give
    // an error and take no player from the pool.
    manager.audioClipList.resize(3);
    manager.PlaySounds(MusicName::ChallengeWin);
    EXPECT_TRUE(log.Contains("no clip for sound 33", engine::LogLevel::Error));
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);

    // Now the index is in range but its slot holds null, which is a separate case from a list that
    // is too short.
    manager.audioClipList[1] = nullptr;
    manager.PlaySounds(MusicName::HitBall);
    EXPECT_EQ(Pool(manager).IdleCount(), 2u);  // straight back
    EXPECT_TRUE(Players().empty());
}

TEST_F(AudioManagerTest, ClipsLoadInMusicNameOrder) {
    AudioManager& manager = MakeManager();
    manager.LoadClips([](std::string_view name) -> Common::AudioClipPtr {
        // A missing clip still has to fill its slot with null. If it were left out, the later
        // clips would move down by one and sounds would play under the wrong names.
        if (name == "Rocket") return nullptr;  // a clip the build did not make
        return Clip(std::string(name), 1.f);
    });
    // MakeManager has already filled the list, so this size also shows that loading replaces the
    // old clips and does not append to them.
    ASSERT_EQ(manager.audioClipList.size(), static_cast<size_t>(Common::kMusicNameCount));
    EXPECT_EQ(manager.audioClipList[static_cast<int>(MusicName::GetGold)]->Name(), "GetGold");
    EXPECT_EQ(manager.audioClipList[static_cast<int>(MusicName::ChallengeWin)]->Name(), "ChallengeWin");
    EXPECT_EQ(manager.audioClipList[static_cast<int>(MusicName::Rocket)], nullptr);
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItself) {
    AudioManager& manager = MakeManager();
    engine::GameObject& other = engine::GameObject::Create("OtherAudio");
    other.AddComponent<AudioManager>();
    // A Ref is kept because the object is expected to be destroyed during the step. It then yields
    // null, where a plain reference would dangle.
    engine::Ref<engine::GameObject> otherHandle(other);
    scenes.Step();
    EXPECT_FALSE((otherHandle.Get() != nullptr));
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), &manager);
    scenes.SwitchScene("Battle");
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), &manager);
}

// The game's own manager, as the start-up makes it: the clips the build synthesised, the
// music on its own source, and one manager for the whole run.
TEST_F(AudioManagerTest, TheGamesManagerPlaysTheSynthesisedClipsAndOutlivesSceneSwitches) {
    // Empties the clip cache first, so that this test does not depend on clips cached by an
    // earlier one.
    engine::AudioClip::ClearCache();
    AudioManager& manager = Common::CreateAudioManager();
    scenes.Step();
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), &manager);
    ASSERT_EQ(manager.audioClipList.size(), static_cast<size_t>(Common::kMusicNameCount));
    for (int i = 0; i < Common::kMusicNameCount; ++i) {
        // ASSERT stops the test at a missing clip, since the next two checks dereference it.
        ASSERT_NE(manager.audioClipList[i], nullptr) << Common::MusicNameText(MusicName(i));
        EXPECT_EQ(manager.audioClipList[i]->Name(), Common::MusicNameText(MusicName(i)));
        EXPECT_GT(manager.audioClipList[i]->Length(), 0.f) << Common::MusicNameText(MusicName(i));
    }
    ASSERT_NE(manager.bgmClip, nullptr);
    EXPECT_TRUE(Music(manager).IsPlaying());
    EXPECT_EQ(Music(manager).Clip(), manager.bgmClip);
    EXPECT_TRUE(Music(manager).Loop());
    EXPECT_GT(Pool(manager).IdleCount(), 0u);

    // Taken while the music is already playing, so its voice is included and the button sound has
    // to add exactly one.
    const size_t voices = engine::Audio::PlayingVoiceCount();
    manager.PlaySounds(MusicName::Button);
    EXPECT_EQ(engine::Audio::PlayingVoiceCount(), voices + 1);

    scenes.SwitchScene("Battle");
    scenes.SwitchScene("Main");
    // Compares addresses: a second call has to return the living manager and not make another.
    EXPECT_EQ(&Common::CreateAudioManager(), &manager);
    EXPECT_EQ(Common::Global::Object::audioManager.Get(), &manager);
    EXPECT_EQ(engine::FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_TRUE(Music(manager).IsPlaying());
}

TEST_F(AudioManagerTest, SwitchesAreStoredAndANewStartReadsThemBack) {
    AudioManager& manager = Common::CreateAudioManager();
    scenes.Step();
    Common::SetMusicSwitch(false);
    Common::SetSoundSwitch(false);
    EXPECT_FALSE(Common::MusicSwitch() || Common::SoundSwitch());
    EXPECT_FALSE(Music(manager).IsPlaying());
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm", -1), 0);
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveSound", -1), 0);

    // A new start: the store reopened from its file, a fresh manager.
    engine::World::Clear();
    engine::KeyValueStore::Close();
    ASSERT_TRUE(engine::KeyValueStore::Open(dir.Path() / "prefs.json"));
    EXPECT_FALSE(Common::MusicSwitch());  // read from the store before any manager exists
    // A living manager would be returned as it is, so a new one is made here only because the
    // world was cleared above.
    AudioManager& again = Common::CreateAudioManager();
    scenes.Step();
    EXPECT_NE(Common::Global::Object::audioManager.Get(), nullptr);
    EXPECT_FALSE(again.isHaveBgm);
    EXPECT_FALSE(again.isHaveSound);
    EXPECT_FALSE(Music(again).IsPlaying());
    // CreateAudioManager sets the pool's size, so the idle count is compared with its own earlier
    // value and not with a fixed number.
    const size_t idle = Pool(again).IdleCount();
    again.PlaySounds(MusicName::Button);
    EXPECT_EQ(Pool(again).IdleCount(), idle);

    // The switch must act on the running manager at once, without a step, as well as store the 1.
    Common::SetMusicSwitch(true);
    EXPECT_TRUE(Music(again).IsPlaying());
    EXPECT_EQ(Common::SettingsStoreManager::GetInt("isHaveBgm", -1), 1);
}

}  // namespace

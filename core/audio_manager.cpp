/*
 * Plays looping music on one source and short effects on pooled players, and keeps both switches
 * in step with the settings store. CreateAudioManager sets the object up while inactive;
 * activating it runs Awake, which reads the switches and starts the music, and Start then prepares
 * the pool. PlaySounds takes a player from the pool and hands it a clip, and the player counts
 * down in Update and gives itself back. The free switch functions go through the registered
 * manager, or straight to the store when there is none.
 */
#include "core/audio_manager.h"

#include <string>

#include "core/global.h"
#include "core/settings_store_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"

namespace Common {

namespace {
// Must follow the order of MusicName, since the enum value is the index. A name left out leaves a
// null entry at the end without a compile error.
constexpr const char* kMusicNames[kMusicNameCount] = {
    "Button", "HitBall", "Arrow", "CollectStar", "GameGoal", "GameStar1", "GameStar2",
    "GameStar3", "GetGold", "GetProp", "go", "ScoreUpdate", "UseProp", "Win",
    "BubbleBlast", "BubbleReBound", "ChangeBubble", "Coin", "EnergyBallBlast", "EnergyBallGet", "EnergyBallCharge",
    "IceBlast", "IceClear", "Laser", "Lightning", "MissileBomb", "MissileFly", "MissileJet",
    "Rocket", "ShootBubble", "StarCoin1", "StarCoin2", "AirBubble", "ChallengeWin"};
// Also keeps the countdown above zero for a clip of zero length; at zero, Update would take the
// player for idle and never release it.
constexpr float kReturnDelay = 0.1f;
constexpr const char* kBgmKey = "isHaveBgm";
constexpr const char* kSoundKey = "isHaveSound";
constexpr const char* kMusicClip = "BGM";
// Players kept ready: a battle turn fires a handful of effects at once.
constexpr int kPlayersReady = 6;
constexpr int kPlayersKept = 16;
}  // namespace

const char* MusicNameText(MusicName name) {
    int index = static_cast<int>(name);
    // The range check lets PlaySounds put a bad value into its error message.
    return index >= 0 && index < kMusicNameCount ? kMusicNames[index] : "Unknown";
}

void AudioFx::RegisterTemplate() {
    engine::Templates::Register(std::string(kTemplatePath), [](engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("AudioFx", parent);
        // Added before AudioFx, so that Awake finds this source and does not add one of its own.
        go.AddComponent<engine::AudioSource>();
        go.AddComponent<AudioFx>();
        return go;
    });
}

void AudioFx::Awake() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    audioSource = source ? source : &GetGameObject().AddComponent<engine::AudioSource>();
}

void AudioFx::Play(AudioClipPtr clip) {
    if (!clip) {
        // Nothing to wait for: straight back to the pool, so players never leak out of it.
        engine::Log::Warning("[AudioFx] asked to play a missing clip");
        KillAudioFx();
        return;
    }
    // Read before the clip is moved into the source, after which the pointer is empty. A 0.5 s
    // clip gives a countdown of 0.6 s.
    float length = clip->Length() > 0.f ? clip->Length() : 0.f;
    engine::AudioSource* source = audioSource.Get();
    if (!source) {
        KillAudioFx();
        return;
    }
    source->SetClip(std::move(clip));
    source->Play();
    remaining_ = length + kReturnDelay;
}

void AudioFx::Update() {
    // Zero means idle: a player waiting in the pool must not release itself again.
    if (remaining_ <= 0.f) return;
    // A clip plays in real time, also while the game's time is held (a pause panel's clicks).
    remaining_ -= engine::Time::UnscaledDeltaTime();
    if (remaining_ <= 0.f) KillAudioFx();
}

void AudioFx::KillAudioFx() {
    // Ends the countdown, so Update does not release the player a second time.
    remaining_ = 0.f;
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
    PooledObject* pooled = GetComponent<PooledObject>();
    // A player that belongs to no pool has nowhere to return to and is destroyed.
    if (ObjectPool* pool = pooled ? pooled->objPool.Get() : nullptr) {
        pool->ReleaseObj(GetGameObject());
    } else {
        engine::Destroy(GetGameObject());
    }
}

void AudioManager::Awake() {
    if (AudioManager* live = Global::Object::audioManager.Get();
        live && live != this && Global::Object::audioManager.Live()) {
        // A copy leaves before it starts music or registers, so there is never a second track and
        // the global reference stays with the first manager.
        engine::Destroy(GetGameObject());
        return;
    }
    if (!bgmAudioSource.Live()) bgmAudioSource = &GetGameObject().AddComponent<engine::AudioSource>();
    bgmAudioSource->SetLoop(true);
    // Any stored value other than 1 counts as off.
    isHaveBgm = SettingsStoreManager::GetInt(kBgmKey, 1) == 1;
    if (isHaveBgm) StartMusic();
    isHaveSound = SettingsStoreManager::GetInt(kSoundKey, 1) == 1;
    audioFxPool = GetComponent<ObjectPool>();
    Global::Object::audioManager = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void AudioManager::Start() {
    if (ObjectPool* pool = audioFxPool.Get()) pool->Init();
}

void AudioManager::StartMusic() {
    engine::AudioSource* source = bgmAudioSource.Get();
    if (!source) return;
    // Without a clip of its own the manager plays whatever the source already holds.
    if (bgmClip) source->SetClip(bgmClip);
    source->Play();
}

void AudioManager::LoadClips(const std::function<AudioClipPtr(std::string_view name)>& loader) {
    // Gives the list its full length first, so a failed load leaves an empty slot and later clips
    // keep their index.
    audioClipList.assign(kMusicNameCount, nullptr);
    for (int i = 0; i < kMusicNameCount; ++i) {
        audioClipList[i] = loader ? loader(kMusicNames[i]) : engine::AudioClip::Load(kMusicNames[i]);
        if (!audioClipList[i]) engine::Log::Warning(std::string("[AudioManager] no clip for ") + kMusicNames[i]);
    }
}

void AudioManager::PlaySounds(MusicName musicName) {
    int index = static_cast<int>(musicName);
    // Also catches every sound asked for before LoadClips has run, as the list is then empty.
    if (index < 0 || static_cast<size_t>(index) >= audioClipList.size()) {
        engine::Log::Error("[AudioManager] no clip for sound " + std::to_string(index) + " (" +
                           MusicNameText(musicName) + ")");
        return;
    }
    // Comes after the range check, so a bad index is logged even with sounds off, and before the
    // pool, so no player is taken for nothing.
    if (!isHaveSound) return;
    ObjectPool* pool = audioFxPool.Get();
    if (!pool) {
        engine::Log::Error("[AudioManager] no sound player pool");
        return;
    }
    engine::GameObject* player = pool->GetObj();
    // When the pool has no player to give, the effect is dropped without a log entry.
    if (!player) return;
    if (AudioFx* fx = player->GetComponent<AudioFx>()) {
        // The slot may be empty; Play then logs a warning and returns the player.
        fx->Play(audioClipList[index]);
    } else {
        engine::Log::Error("[AudioManager] the pool's template has no AudioFx");
        // Handed back here because without an AudioFx nothing else would return it.
        pool->ReleaseObj(*player);
    }
}

void AudioManager::OpenSounds() {
    isHaveSound = true;
    SettingsStoreManager::SetInt(kSoundKey, 1);
}

void AudioManager::CloseSounds() {
    isHaveSound = false;
    SettingsStoreManager::SetInt(kSoundKey, 0);
}

void AudioManager::OpenBGM() {
    isHaveBgm = true;
    SettingsStoreManager::SetInt(kBgmKey, 1);
    StartMusic();
}

void AudioManager::CloseBGM() {
    isHaveBgm = false;
    SettingsStoreManager::SetInt(kBgmKey, 0);
    if (engine::AudioSource* source = bgmAudioSource.Get()) source->Stop();
}

AudioManager& CreateAudioManager() {
    if (AudioManager* live = Global::Object::audioManager.Get(); live && Global::Object::audioManager.Live())
        return *live;
    // Has to be registered before the activation below, because the pool refers to its template by
    // this path.
    AudioFx::RegisterTemplate();
    // Filled while inactive, so the manager wakes with its clips and its pool in place.
    engine::GameObject& go = engine::GameObject::CreateInactive("AudioManager");
    ObjectPool& pool = go.AddComponent<ObjectPool>();
    pool.prefab = std::string(AudioFx::kTemplatePath);
    pool.initSize = kPlayersReady;
    pool.maxSize = kPlayersKept;
    AudioManager& manager = go.AddComponent<AudioManager>();
    manager.LoadClips();
    manager.bgmClip = engine::AudioClip::Load(kMusicClip);
    if (!manager.bgmClip) engine::Log::Warning(std::string("[AudioManager] no music clip ") + kMusicClip);
    // Awake runs from here, so the music clip must be set by now for StartMusic to use it.
    go.SetActive(true);
    return manager;
}

bool MusicSwitch() {
    if (AudioManager* audio = Global::Object::audioManager.Get()) return audio->isHaveBgm;
    // The key and the default of 1 must match those in Awake, or the answer would change once the
    // manager exists.
    return SettingsStoreManager::GetInt(kBgmKey, 1) == 1;
}

bool SoundSwitch() {
    if (AudioManager* audio = Global::Object::audioManager.Get()) return audio->isHaveSound;
    return SettingsStoreManager::GetInt(kSoundKey, 1) == 1;
}

void SetMusicSwitch(bool on) {
    if (AudioManager* audio = Global::Object::audioManager.Get()) {
        on ? audio->OpenBGM() : audio->CloseBGM();
    } else {
        SettingsStoreManager::SetInt(kBgmKey, on ? 1 : 0);
    }
}

void SetSoundSwitch(bool on) {
    if (AudioManager* audio = Global::Object::audioManager.Get()) {
        on ? audio->OpenSounds() : audio->CloseSounds();
    } else {
        SettingsStoreManager::SetInt(kSoundKey, on ? 1 : 0);
    }
}

}  // namespace Common

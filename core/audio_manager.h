#pragma once
// The game's one sound service: background music on its own voice and one-shot effects, each
// on a pooled player that returns to the pool when its clip has ended. The music and sound
// switches are stored as "isHaveBgm" and "isHaveSound" (1 on, 0 off, on when absent).

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/object_pool.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/base/object.h"
#include "engine/object/component.h"

namespace Common {

// The sound effects; the value is the index into AudioManager::audioClipList.
enum class MusicName {
    Button = 0,
    HitBall = 1,
    Arrow = 2,
    CollectStar = 3,
    GameGoal = 4,
    GameStar1 = 5,
    GameStar2 = 6,
    GameStar3 = 7,
    GetGold = 8,
    GetProp = 9,
    go = 10,
    ScoreUpdate = 11,
    UseProp = 12,
    Win = 13,
    BubbleBlast = 14,
    BubbleReBound = 15,
    ChangeBubble = 16,
    Coin = 17,
    EnergyBallBlast = 18,
    EnergyBallGet = 19,
    EnergyBallCharge = 20,
    IceBlast = 21,
    IceClear = 22,
    Laser = 23,
    Lightning = 24,
    MissileBomb = 25,
    MissileFly = 26,
    MissileJet = 27,
    Rocket = 28,
    ShootBubble = 29,
    StarCoin1 = 30,
    StarCoin2 = 31,
    AirBubble = 32,
    ChallengeWin = 33,
};
inline constexpr int kMusicNameCount = 34;
// "Button", "HitBall", ...: also the clip names the audio build step makes.
const char* MusicNameText(MusicName name);

using AudioClipPtr = std::shared_ptr<engine::AudioClip>;

// A one-shot sound player, pooled, with an AudioSource on the same object. Returns itself to
// its pool 0.1 s after its clip ends (real time, as the clip plays); a player asked to play nothing returns at once.
class AudioFx final : public engine::Component {
public:
    static constexpr std::string_view kTemplatePath = "Audio/AudioFx";
    // Registers the player template (an AudioSource and an AudioFx) under kTemplatePath.
    static void RegisterTemplate();

    void Play(AudioClipPtr clip);
    void KillAudioFx();

    engine::Ref<engine::AudioSource> audioSource;

protected:
    void Awake() override;
    void Update() override;

private:
    float remaining_ = 0.f;
};

class AudioManager final : public engine::Component {
public:
    // The music source (set with the scene; made on this object when unset) and its clip,
    // and one clip per MusicName in value order.
    engine::Ref<engine::AudioSource> bgmAudioSource;
    AudioClipPtr bgmClip;
    std::vector<AudioClipPtr> audioClipList;
    bool isHaveBgm = true;
    bool isHaveSound = true;
    engine::Ref<ObjectPool> audioFxPool;

    // Fills audioClipList in MusicName order with the clips found by their MusicNameText
    // names (engine::AudioClip::Load unless a loader is given); a missing clip leaves an
    // empty slot, logged.
    void LoadClips(const std::function<AudioClipPtr(std::string_view name)>& loader = {});
    // Plays the effect once when sounds are on; an index without a clip is a logged error.
    void PlaySounds(MusicName musicName);
    void OpenSounds();
    void CloseSounds();
    void OpenBGM();
    void CloseBGM();

protected:
    // The first manager registers as Global::Object::audioManager and survives scene loads;
    // a later copy destroys its own object.
    void Awake() override;
    void Start() override;

private:
    void StartMusic();
};

// The game's sound service, made once with the first scene: the synthesised clips, the music
// on its own source and a pool of players. It lives across every scene; a second call returns
// the live one.
AudioManager& CreateAudioManager();

// The switches as the live service holds them; before it exists, as they are stored.
bool MusicSwitch();
bool SoundSwitch();
// Turns a switch through the live service (which stores it), or in the store alone.
void SetMusicSwitch(bool on);
void SetSoundSwitch(bool on);

}  // namespace Common

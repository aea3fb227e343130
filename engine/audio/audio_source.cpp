/*
 * Drives playback for a component by holding voice ids and forwarding operations to Audio. One id
 * belongs to Play and is replaced on every restart, while the ids of overlapping one-shots sit in
 * a list. Zero means no voice, and calls on the main voice are skipped while it is zero. Disabling
 * stops both kinds, and the destructor stops whatever ids are still held.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/object/game_object.h"

namespace engine {

AudioSource::~AudioSource() {
    if (voice_) Audio::StopVoice(voice_);
    for (AudioVoiceId v : oneShots_) Audio::StopVoice(v);
}

// Mute leaves the stored volume alone, so unmuting brings the old level back.
float AudioSource::EffectiveVolume() const { return mute_ ? 0.f : std::clamp(volume_, 0.f, 1.f); }

void AudioSource::Play() {
    if (!clip_) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("[Audio] cannot play a disabled audio source: " + GetGameObject().Name());
        return;
    }
    if (voice_) Audio::StopVoice(voice_);
    paused_ = false;
    voice_ = Audio::StartVoice(*this, clip_, loop_, EffectiveVolume(), true);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) return;
    // The level is fixed at this moment: later SetVolume and SetMute calls reach only the voice of
    // Play.
    AudioVoiceId v = Audio::StartVoice(*this, clip, false, EffectiveVolume() * std::max(0.f, volumeScale), false);
    if (v) oneShots_.push_back(v);
}

void AudioSource::Stop() {
    if (voice_) Audio::StopVoice(voice_);
    for (AudioVoiceId v : oneShots_) Audio::StopVoice(v);
    voice_ = 0;
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    if (!voice_ || paused_) return;
    paused_ = true;
    Audio::PauseVoice(voice_, true);
}

void AudioSource::UnPause() {
    if (!voice_ || !paused_) return;
    paused_ = false;
    Audio::PauseVoice(voice_, false);
}

bool AudioSource::IsPlaying() const { return voice_ != 0 && !paused_ && Audio::IsVoicePlaying(voice_); }

float AudioSource::Time() const { return voice_ ? Audio::VoiceTime(voice_) : 0.f; }

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (voice_) Audio::SetVoiceVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_) Audio::SetVoiceVolume(voice_, EffectiveVolume());
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

// Stop also clears the paused flag, so a source that is enabled again does not resume half way.
void AudioSource::OnDisable() { Stop(); }

bool AudioListener::Pause() { return Audio::GlobalPause(); }
void AudioListener::SetPause(bool paused) { Audio::SetGlobalPause(paused); }
float AudioListener::Volume() { return Audio::MasterVolume(); }
void AudioListener::SetVolume(float volume) { Audio::SetMasterVolume(volume); }

}  // namespace engine

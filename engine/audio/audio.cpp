/*
 * Keeps a list of playing voices beside a replaceable audio backend, and implements the silent
 * backend that ends voices by counting time. A new voice is offered to the backend first and
 * recorded only if it starts. Each update advances the voice clocks, polls the backend for ended
 * voices, clears their ids from the owning sources and then runs the finished callbacks. Volume
 * and pause settings are stored here as well as sent to the backend, so they can be applied again
 * later.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/base/log.h"
#include "engine/base/time.h"

namespace engine {

namespace {

struct Voice {
    AudioVoiceId id = 0;
    Ref<AudioSource> owner;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool paused = false;
    // A main voice is the one its source holds in voice_, and its natural end runs the finished
    // callback. Other voices are listed in the source's oneShots_ and end without one.
    bool main = false;
    int64_t startFrame = 0;  // the frame it started in: that frame's time passed before it began
    float time = 0.f;
    float volume = 1.f;  // the source's, before the master volume
};

struct State {
    std::unique_ptr<AudioBackend> backend;
    std::vector<Voice> voices;
    // Id 0 means no voice, so numbering starts at 1.
    AudioVoiceId nextId = 1;
    bool globalPause = false;
    float master = 1.f;
};

// Never destroyed: sources freed during static destruction may still stop their voices.
State& S() {
    static State* s = new State;
    return *s;
}

// The pointer is good only until a voice is added or removed, since the vector may move its
// elements.
Voice* Find(AudioVoiceId id) {
    for (Voice& v : S().voices) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

}  // namespace

// Sources are told to forget their voices, but no finished callback runs, because these voices did
// not end on their own.
void Audio::StopAllVoices() {
    State& s = S();
    if (s.backend) {
        for (Voice& v : s.voices) s.backend->Stop(v.id);
    }
    for (Voice& v : s.voices) {
        if (AudioSource* src = v.owner.Get()) {
            // The source may already hold a newer voice, which must keep its id.
            if (src->voice_ == v.id) src->voice_ = 0;
            std::erase(src->oneShots_, v.id);
        }
    }
    s.voices.clear();
}

// ---- null backend ----

bool NullAudioBackend::Start(AudioVoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, float) {
    float length = clip ? clip->Length() : 0.f;
    // A missing clip or one of length 0 has no time remaining, so a one-shot voice for it ends at
    // the first Poll.
    voices_.push_back({voice, length, length, loop, false, Time::FrameCount()});
    return true;
}

void NullAudioBackend::Stop(AudioVoiceId voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void NullAudioBackend::SetPaused(AudioVoiceId voice, bool paused) {
    for (Voice& v : voices_) {
        if (v.id == voice) v.paused = paused;
    }
}

void NullAudioBackend::Poll(float dt, std::vector<AudioVoiceId>& finished) {
    constexpr float kSlack = 1e-5f;  // frame steps that add up to the length end on that frame
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = *it;
        // The starting frame's dt covers time before the voice began, so counting it would end the
        // voice early.
        if (v.startFrame < Time::FrameCount() && !v.paused && !globalPause_) v.remaining -= dt;
        if (v.remaining <= kSlack) {
            // Adding whole lengths keeps the overshoot: with length 0.5, a remainder of -0.7
            // becomes -0.2, then 0.3. A looping voice of length 0 fails both branches and stays
            // until it is stopped.
            if (v.loop && v.length > 0.f) {
                while (v.remaining <= kSlack) v.remaining += v.length;
            } else if (!v.loop) {
                finished.push_back(v.id);
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// ---- Audio ----

void Audio::Init(AudioBackendKind kind) {
    std::unique_ptr<AudioBackend> backend;
    if (kind != AudioBackendKind::Null) backend = CreateMixerAudioBackend(kind == AudioBackendKind::Mixer);
    // Falling back to silence is normal for Auto, so only an explicit Mixer request logs a
    // warning.
    if (!backend) {
        if (kind == AudioBackendKind::Mixer) Log::Warning("[Audio] no audio device; sounds are silent");
        backend = std::make_unique<NullAudioBackend>();
    }
    Log::Info(std::string("[Audio] backend: ") + backend->Name());
    SetBackend(std::move(backend));
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = S();
    // Voices must stop while the old backend still exists. The new one starts with no voices and
    // needs only the global pause, as master volume is applied when each voice starts.
    StopAllVoices();
    s.backend = std::move(backend);
    if (s.backend) s.backend->SetGlobalPause(s.globalPause);
}

// The id counter is kept, so old ids are not handed out again at once. A later StartVoice opens a
// backend again with Auto.
void Audio::Shutdown() {
    State& s = S();
    StopAllVoices();
    s.backend.reset();
    s.globalPause = false;
    s.master = 1.f;
}

bool Audio::IsInitialized() { return S().backend != nullptr; }

std::string Audio::BackendName() { return S().backend ? S().backend->Name() : ""; }

size_t Audio::PlayingVoiceCount() { return S().voices.size(); }

void Audio::Update() {
    State& s = S();
    if (!s.backend) return;
    float dt = Time::UnscaledDeltaTime();
    for (Voice& v : s.voices) {
        if (v.startFrame >= Time::FrameCount() || v.paused || s.globalPause) continue;
        v.time += dt;
        float length = v.clip ? v.clip->Length() : 0.f;
        if (v.loop && length > 0.f) v.time = std::fmod(v.time, length);
    }
    std::vector<AudioVoiceId> finished;
    s.backend->Poll(dt, finished);
    std::vector<Ref<AudioSource>> callbacks;
    for (AudioVoiceId id : finished) {
        auto it = std::find_if(s.voices.begin(), s.voices.end(), [&](const Voice& v) { return v.id == id; });
        if (it == s.voices.end()) continue;  // already stopped
        if (AudioSource* src = it->owner.Get()) {
            if (it->main && src->voice_ == id) {
                src->voice_ = 0;
                src->paused_ = false;
                // Callbacks wait until the voice list is settled, because they may start or stop
                // voices and so change the vector being worked on here.
                callbacks.push_back(it->owner);
            } else {
                std::erase(src->oneShots_, id);
            }
        }
        s.voices.erase(it);
    }
    for (auto& ref : callbacks) {
        // An earlier callback may have destroyed this source, so the reference is resolved again
        // just before use.
        AudioSource* src = ref.Get();
        if (!src || !src->onFinished_) continue;
        auto callback = src->onFinished_;  // the callback may replace itself or destroy the source
        callback();
    }
}

// Returns 0 when the backend refuses the clip; nothing is recorded then, though the id is used up.
AudioVoiceId Audio::StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                               bool mainVoice) {
    State& s = S();
    if (!s.backend) Init(AudioBackendKind::Auto);
    AudioVoiceId id = s.nextId++;
    // The unsigned counter wraps to 0 after its largest value, and 0 must not be given to a voice.
    if (s.nextId == 0) s.nextId = 1;
    if (!s.backend->Start(id, clip, loop, volume * s.master)) return 0;
    Voice v;
    v.id = id;
    v.owner = Ref<AudioSource>(owner);
    v.clip = clip;
    v.loop = loop;
    v.main = mainVoice;
    v.volume = volume;
    v.startFrame = Time::FrameCount();
    s.voices.push_back(std::move(v));
    return id;
}

// Leaves the source's own ids alone and runs no callback; an unknown id is ignored.
void Audio::StopVoice(AudioVoiceId voice) {
    State& s = S();
    auto it = std::find_if(s.voices.begin(), s.voices.end(), [&](const Voice& v) { return v.id == voice; });
    if (it == s.voices.end()) return;
    if (s.backend) s.backend->Stop(voice);
    s.voices.erase(it);
}

void Audio::PauseVoice(AudioVoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) {
        v->paused = paused;
        // No null check is needed: voices exist only while a backend does, since replacing or
        // shutting down the backend clears the list.
        S().backend->SetPaused(voice, paused);
    }
}

void Audio::SetVoiceVolume(AudioVoiceId voice, float volume) {
    if (Voice* v = Find(voice)) {
        v->volume = volume;
        S().backend->SetVolume(voice, volume * S().master);
    }
}

bool Audio::IsVoicePlaying(AudioVoiceId voice) { return Find(voice) != nullptr; }

float Audio::VoiceTime(AudioVoiceId voice) {
    Voice* v = Find(voice);
    return v ? v->time : 0.f;
}

// The flag is remembered without a backend, and stays apart from each voice's own pause, so
// lifting it does not resume voices that were paused singly.
void Audio::SetGlobalPause(bool paused) {
    State& s = S();
    s.globalPause = paused;
    if (s.backend) s.backend->SetGlobalPause(paused);
}

bool Audio::GlobalPause() { return S().globalPause; }

void Audio::SetMasterVolume(float volume) {
    State& s = S();
    s.master = std::clamp(volume, 0.f, 1.f);
    if (!s.backend) return;
    // Each voice keeps its unscaled volume, so the master can change repeatedly without loss: 0.5
    // plays at 0.25 under a master of 0.5 and returns to 0.5 under 1.
    for (Voice& v : s.voices) s.backend->SetVolume(v.id, v.volume * s.master);
}

float Audio::MasterVolume() { return S().master; }

}  // namespace engine

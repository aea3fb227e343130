// SDL2_mixer backend. Every voice is a mixer channel playing a decoded chunk; the mixer's
// channel-finished callback runs on the audio thread and only posts the channel to the
// main-thread queue; its drain records it, and the next Poll hands it over.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/audio/audio_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/base/log.h"
#include "engine/task/main_thread_queue.h"

namespace engine {

namespace {

constexpr int kMaxChannels = 256;
// What the mixer opens the device with: the format the game's sounds are made in.
constexpr int kFrequency = 22050;
constexpr int kChannels = 1;

struct Finished {
    int channel;
    uint32_t serial;
};

// Ends recorded by the main-thread drain and not yet polled (main thread only).
std::vector<Finished> gEnded;
std::atomic<uint32_t> gSerial[kMaxChannels];  // bumped on every start of a channel
std::atomic<uint32_t> gGeneration{0};        // bumped on each opening of the device

MainThreadQueue::Lane AudioLane() {
    static const MainThreadQueue::Lane lane = MainThreadQueue::CreateLane("Audio");
    return lane;
}

void OnChannelFinished(int channel) {  // audio thread (or inside Mix_HaltChannel)
    if (channel < 0 || channel >= kMaxChannels) return;
    const Finished end{channel, gSerial[channel].load()};
    const uint32_t generation = gGeneration.load();
    // An end posted for a device closed since then is ignored.
    MainThreadQueue::Post([end, generation] {
        if (generation == gGeneration.load()) gEnded.push_back(end);
    }, AudioLane());
}

}  // namespace

class MixerAudioBackend final : public AudioBackend {
public:
    // With anyDriver false, SDL's "dummy" and "disk" drivers count as no device.
    static std::unique_ptr<AudioBackend> Create(bool anyDriver) {
        const char* wanted = SDL_getenv("SDL_AUDIODRIVER");
        bool fake = wanted && (std::strcmp(wanted, "dummy") == 0 || std::strcmp(wanted, "disk") == 0);
        if (fake && !anyDriver) return nullptr;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info(std::string("[Audio] no audio subsystem: ") + SDL_GetError());
            return nullptr;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || (!anyDriver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0))) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        // The game's sounds are 22050 Hz mono: mixed as they are, a clip is kept at its own
        // size (converting grows each one many times over) and mixing costs a quarter.
        // 512 frames keep about 23 ms of latency.
        if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, 512) != 0) {
            Log::Info(std::string("[Audio] cannot open the audio device: ") + Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        return std::unique_ptr<AudioBackend>(new MixerAudioBackend());
    }

    ~MixerAudioBackend() override {
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        channelVoice_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ++gGeneration;
        MainThreadQueue::ClearLane(AudioLane());
        gEnded.clear();
    }

    const char* Name() const override { return "mixer"; }

    bool Start(AudioVoiceId voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return false;
        int ch = FreeChannel();
        if (ch < 0) {
            Log::Warning("[Audio] out of channels");
            return false;
        }
        gSerial[ch].fetch_add(1);
        serialAtStart_[static_cast<size_t>(ch)] = gSerial[ch].load();
        channelVoice_[static_cast<size_t>(ch)] = voice;
        channelPaused_[static_cast<size_t>(ch)] = false;
        channelClip_[static_cast<size_t>(ch)] = clip;
        Mix_Volume(ch, ToMixVolume(volume));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            Log::Warning(std::string("[Audio] cannot play ") + clip->Name() + ": " + Mix_GetError());
            channelVoice_[static_cast<size_t>(ch)] = 0;
            channelClip_[static_cast<size_t>(ch)].reset();
            return false;
        }
        if (globalPause_) Mix_Pause(ch);
        return true;
    }

    void Stop(AudioVoiceId voice) override {
        int ch = ChannelOf(voice);
        if (ch < 0) return;
        channelVoice_[static_cast<size_t>(ch)] = 0;  // the halt's own finished report is now stale
        Mix_HaltChannel(ch);
        channelClip_[static_cast<size_t>(ch)].reset();
    }

    void SetPaused(AudioVoiceId voice, bool paused) override {
        int ch = ChannelOf(voice);
        if (ch < 0) return;
        channelPaused_[static_cast<size_t>(ch)] = paused;
        if (paused) Mix_Pause(ch);
        else if (!globalPause_) Mix_Resume(ch);
    }

    void SetVolume(AudioVoiceId voice, float volume) override {
        int ch = ChannelOf(voice);
        if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
    }

    void SetGlobalPause(bool paused) override {
        globalPause_ = paused;
        for (size_t ch = 0; ch < channelVoice_.size(); ++ch) {
            if (!channelVoice_[ch]) continue;
            if (paused) Mix_Pause(static_cast<int>(ch));
            else if (!channelPaused_[ch]) Mix_Resume(static_cast<int>(ch));
        }
    }

    void Poll(float, std::vector<AudioVoiceId>& finished) override {
        std::vector<Finished> events;
        events.swap(gEnded);
        for (const Finished& e : events) {
            auto ch = static_cast<size_t>(e.channel);
            if (ch >= channelVoice_.size() || !channelVoice_[ch] || e.serial != serialAtStart_[ch]) continue;
            finished.push_back(channelVoice_[ch]);
            channelVoice_[ch] = 0;
            channelClip_[ch].reset();
        }
    }

private:
    MixerAudioBackend() {
        AudioLane();  // made here, on the main thread
        ++gGeneration;
        Mix_QuerySpec(&frequency_, &format_, &channels_);
        Resize(32);
        Mix_ChannelFinished(&OnChannelFinished);
    }

    void Resize(int n) {
        Mix_AllocateChannels(n);
        auto size = static_cast<size_t>(n);
        channelVoice_.resize(size, 0);
        channelPaused_.resize(size, false);
        serialAtStart_.resize(size, 0);
        channelClip_.resize(size);
    }

    int FreeChannel() {
        for (size_t ch = 0; ch < channelVoice_.size(); ++ch) {
            if (!channelVoice_[ch] && !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
        }
        int n = static_cast<int>(channelVoice_.size());
        if (n >= kMaxChannels) return -1;
        Resize(std::min(kMaxChannels, n * 2));
        return n;
    }

    int ChannelOf(AudioVoiceId voice) const {
        for (size_t ch = 0; ch < channelVoice_.size(); ++ch) {
            if (channelVoice_[ch] == voice) return static_cast<int>(ch);
        }
        return -1;
    }

    static int ToMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }

    Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
        if (!clip) return nullptr;
        if (clip->backendData_ && clip->backendGeneration_ == gGeneration) {
            return static_cast<Mix_Chunk*>(clip->backendData_.get());
        }
        clip->backendGeneration_ = gGeneration;
        Mix_Chunk* chunk = nullptr;
        if (clip->File().empty()) {
            // A clip without a file plays its length of silence.
            int bytesPerFrame = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
            auto bytes = static_cast<Uint32>(clip->Length() * static_cast<float>(frequency_)) * static_cast<Uint32>(bytesPerFrame);
            if (bytes == 0) bytes = static_cast<Uint32>(bytesPerFrame);
            auto* buf = static_cast<Uint8*>(SDL_calloc(1, bytes));
            chunk = buf ? Mix_QuickLoad_RAW(buf, bytes) : nullptr;
            if (chunk) {
                chunk->allocated = 0;
                clip->backendData_ = std::shared_ptr<void>(chunk, [buf](void* c) {
                    Mix_FreeChunk(static_cast<Mix_Chunk*>(c));  // safe after the device closed
                    SDL_free(buf);
                });
            }
        } else {
            chunk = Mix_LoadWAV(clip->File().string().c_str());
            if (!chunk) {
                Log::Error("[Audio] cannot decode " + clip->File().string() + ": " + Mix_GetError());
                return nullptr;
            }
            clip->backendData_ = std::shared_ptr<void>(chunk, [](void* c) {
                Mix_FreeChunk(static_cast<Mix_Chunk*>(c));  // safe after the device closed
            });
            if (clip->length_ <= 0.f) {
                int bytesPerFrame = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
                clip->length_ = static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame * frequency_);
            }
        }
        return chunk;
    }

    int frequency_ = kFrequency;
    Uint16 format_ = MIX_DEFAULT_FORMAT;
    int channels_ = kChannels;
    bool globalPause_ = false;
    std::vector<AudioVoiceId> channelVoice_;
    std::vector<bool> channelPaused_;
    std::vector<uint32_t> serialAtStart_;
    std::vector<std::shared_ptr<AudioClip>> channelClip_;  // keeps a playing chunk alive
};

std::unique_ptr<AudioBackend> CreateMixerAudioBackend(bool anyDriver) { return MixerAudioBackend::Create(anyDriver); }

}  // namespace engine

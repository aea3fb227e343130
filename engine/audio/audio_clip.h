#pragma once
// A sound by name. Clips are looked up as "<resources>/Audio/<name>.wav" (then .ogg, .mp3),
// then in the folder of sounds synthesised by the build ("<build>/generated/Audio").
// A clip knows its length in seconds, so the null backend can end playback on time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip {
public:
    // The clip of that name, shared and cached; null (and a logged error) when no file exists.
    static std::shared_ptr<AudioClip> Load(std::string_view name);
    // A clip with no file: silent in every backend, but it plays for its length (tests, stand-ins).
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);
    // Forgets the cache (tests; clips still held elsewhere stay valid).
    static void ClearCache();

    // Where synthesised sounds are found; defaults to the build's folder, or $BUBBLE_AUDIO_DIR.
    static std::filesystem::path GeneratedFolder();
    static void SetGeneratedFolder(std::filesystem::path folder);

    AudioClip(std::string name, std::filesystem::path file, float lengthSeconds);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& Name() const { return name_; }
    // Seconds; 0 for a file whose length could not be read.
    float Length() const { return length_; }
    // Empty for a clip made by Create.
    const std::filesystem::path& File() const { return file_; }

private:
    friend class MixerAudioBackend;
    std::string name_;
    std::filesystem::path file_;
    float length_ = 0.f;
    std::shared_ptr<void> backendData_;  // decoded samples, owned by the backend that made them
    uint32_t backendGeneration_ = 0;     // which opening of the device decoded them
};

// Seconds of audio in a PCM WAV file, or a negative number when it is not one.
float WavFileLength(const std::filesystem::path& file);

}  // namespace engine

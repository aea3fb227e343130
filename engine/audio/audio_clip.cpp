/*
 * Finds clips by name, reads the length of WAV files from their headers and shares loaded clips
 * through a cache. A load tries the cache, then the resource folders, then the generated folder.
 * Failures are not cached, so a missing file is looked for again on the next call.
 */
#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace engine {

namespace {

struct ClipCache {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> byName;
    std::filesystem::path generated;
    bool generatedSet = false;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// Starts from the last byte, the most significant: bytes 0x10 0x27 give 0x2710, or 10000. At most
// 4 bytes fit the result.
uint32_t ReadLE(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Walks the chunks until it reaches the sample data and divides its size by the byte rate: 88200
// bytes at 44100 a second is 2 seconds. The format chunk must come first, as it holds the rate.
// Any failure returns -1.
float WavFileLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12)) return -1.f;
    if (std::string(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(header) + 8, 4) != "WAVE") {
        return -1.f;
    }
    uint32_t byteRate = 0;
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return -1.f;
        std::string id(reinterpret_cast<char*>(chunk), 4);
        uint32_t size = ReadLE(chunk + 4, 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1.f;
            byteRate = ReadLE(fmt + 8, 4);
            // Chunks are padded to an even size, so the skip covers the unread rest of the chunk
            // plus one byte when the size is odd.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            if (byteRate == 0) return -1.f;
            return static_cast<float>(size) / static_cast<float>(byteRate);
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
        if (!in) return -1.f;
    }
}

AudioClip::AudioClip(std::string name, std::filesystem::path file, float lengthSeconds)
    : name_(std::move(name)), file_(std::move(file)), length_(lengthSeconds) {}

AudioClip::~AudioClip() = default;

std::filesystem::path AudioClip::GeneratedFolder() {
    ClipCache& c = Cache();
    // A folder set by code wins over the environment variable and the build setting, even when it
    // is empty, which turns the generated folder off.
    if (c.generatedSet) return c.generated;
    if (const char* env = std::getenv("BUBBLE_AUDIO_DIR"); env && *env) return env;
#ifdef BUBBLE_GENERATED_AUDIO_DIR
    return BUBBLE_GENERATED_AUDIO_DIR;
#else
    return {};
#endif
}

void AudioClip::SetGeneratedFolder(std::filesystem::path folder) {
    Cache().generated = std::move(folder);
    Cache().generatedSet = true;
}

// Clips still held elsewhere live on through their shared pointers, but a later Load makes a new
// object. The folder set by code is dropped too.
void AudioClip::ClearCache() {
    Cache().byName.clear();
    Cache().generatedSet = false;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view name) {
    ClipCache& cache = Cache();
    std::string key(name);
    if (auto it = cache.byName.find(key); it != cache.byName.end()) return it->second;
    // The name becomes part of a file path, so it is checked before the disk is searched.
    if (name.empty() || !Resources::IsSafePath(name)) {
        Log::Error("[Audio] bad clip name: " + key);
        return nullptr;
    }
    std::optional<std::filesystem::path> file =
        Resources::FindFile("Audio/" + key, {".wav", ".ogg", ".mp3"});
    if (!file) {
        std::filesystem::path generated = GeneratedFolder() / (key + ".wav");
        std::error_code ec;
        // The error_code overload makes a file system error count as no file instead of throwing.
        if (!GeneratedFolder().empty() && std::filesystem::is_regular_file(generated, ec)) file = generated;
    }
    if (!file) {
        Log::Error("[Audio] missing clip: " + key);
        return nullptr;
    }
    float length = WavFileLength(*file);
    if (length < 0.f) {
        // A .wav file must have a readable header; other formats are accepted with an unknown
        // length.
        if (file->extension() == ".wav") {
            Log::Error("[Audio] not a PCM WAV file: " + file->string());
            return nullptr;
        }
        length = 0.f;  // the mixer backend measures compressed clips when it decodes them
    }
    auto clip = std::make_shared<AudioClip>(key, *file, length);
    cache.byName.emplace(key, clip);
    return clip;
}

// The clip has no file and is not cached, so Load cannot find it by this name and two calls give
// two separate clips.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(name), std::filesystem::path{}, std::max(0.f, lengthSeconds));
}

}  // namespace engine

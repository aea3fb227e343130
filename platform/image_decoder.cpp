/*
 * Turns PNG or JPEG bytes into a four-bytes-per-pixel image, with a cheap look at the header
 * deciding whether the pixel decoder runs at all. The signature picks the format, the header walk
 * yields the size, and only a size within the bound goes on to SDL_image, whose surface is
 * converted to RGBA and copied out row by row. The asynchronous form posts that same decode to one
 * lazily started thread and polls a flag from the awaiting task. The statistics have their own
 * lock, because decodes can run on the worker and on callers' threads at once.
 */
#include "platform/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/base/log.h"

namespace platform {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. The bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
int BigEndian16(const unsigned char* p) { return p[0] << 8 | p[1]; }

bool IsPng(std::string_view bytes) { return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0; }
bool IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The first chunk of a PNG is its IHDR: 13 bytes, width and height first.
std::optional<ImageSize> PngSize(const unsigned char* p, size_t n) {
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20. The chunk's checksum is not looked at.
    if (n < 24 || BigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t w = BigEndian32(p + 16);
    const uint32_t h = BigEndian32(p + 20);
    // The upper limit keeps both casts to int below from turning negative.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the segments up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC),
// as the decoder does; a scan or the end before it means no size.
std::optional<ImageSize> JpegSize(const unsigned char* p, size_t n) {
    // Starts behind the two-byte start marker that IsJpeg has already matched.
    size_t i = 2;
    while (i < n) {
        if (p[i] != 0xFF) return std::nullopt;
        while (i < n && p[i] == 0xFF) ++i;  // fill bytes
        if (i >= n) return std::nullopt;
        const unsigned marker = p[i++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00) return std::nullopt;
        if (i + 2 > n) return std::nullopt;
        const size_t length = static_cast<size_t>(BigEndian16(p + i));
        // The length counts its own two bytes, so less than 2 is malformed. Once this check
        // passes, reads within the segment stay inside the buffer.
        if (length < 2 || i + length > n) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // A frame header holds length (2 bytes), sample precision (1), height (2) and width
            // (2), so 7 bytes are needed to read up to the width.
            if (length < 7) return std::nullopt;
            const int h = BigEndian16(p + i + 3);
            const int w = BigEndian16(p + i + 5);
            if (w == 0 || h == 0) return std::nullopt;  // a height set later by DNL is not taken
            return ImageSize{w, h};
        }
        // Lands on the next marker. After FF D8 FF E0 00 10, i is 4 and the length 16, so the walk
        // goes on at offset 20.
        i += length;
    }
    return std::nullopt;
}

std::mutex gStatsLock;
ImageDecodeStats gStats;

// One worker thread for every picture, joined at exit; jobs still waiting then are dropped.
class DecodeWorker {
public:
    static DecodeWorker& Instance() {
        static DecodeWorker worker;
        return worker;
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard guard(lock_);
            // The thread starts with the first job, so a program that only decodes synchronously
            // never has one. Doing it under the lock keeps two first posts from both starting it.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    ~DecodeWorker() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
            // A decode under way is not interrupted; the join below waits for it to end.
            jobs_.clear();
        }
        ready_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock_);
                ready_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
                // Tested before the queue is touched, because the wait also ends on stopping with
                // nothing queued.
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the lock released, so Post does not block for the length of a decode.
            job();
        }
    }
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// Shared by the worker and the waiting task. Until done is set the image belongs to the worker,
// afterwards to the task, so neither needs a lock.
struct Pending {
    std::string bytes;
    int maxSide = 0;
    std::optional<engine::Image> image;
    std::atomic<bool> done{false};
};

}  // namespace

std::optional<ImageSize> ReadImageSize(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (IsPng(bytes)) return PngSize(p, bytes.size());
    if (IsJpeg(bytes)) return JpegSize(p, bytes.size());
    return std::nullopt;
}

std::optional<engine::Image> DecodeImage(std::string_view bytes, int maxSide) {
    const bool png = IsPng(bytes);
    if (!png && !IsJpeg(bytes)) return std::nullopt;
    // SDL takes the buffer's size as an int, so a larger one could not be passed on intact.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    const auto size = ReadImageSize(bytes);
    if (!size) {
        engine::Log::Error("DecodeImage: the picture's header states no size");
        return std::nullopt;
    }
    // Each side is judged alone and the bound itself is allowed: with 2048, a picture of 2048 x
    // 2048 passes and one of 2049 x 10 is refused.
    if (size->width > maxSide || size->height > maxSide) {
        engine::Log::Error("DecodeImage: a picture of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                           " is over the bound of " + std::to_string(maxSide) + " x " + std::to_string(maxSide) +
                           " and is not decoded");
        return std::nullopt;
    }
    {
        std::lock_guard guard(gStatsLock);
        // Counted before the decoder runs, so a picture that then fails to decode is included.
        ++gStats.decodes;
        gStats.lastThread = std::this_thread::get_id();
    }
    // Reads straight from the caller's bytes without a copy, so they must stay alive until the
    // load below returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    // The 1 hands the stream over to be closed by the loader, on failure too, so no path here
    // closes it.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "JPG");
    if (!loaded) return std::nullopt;
    // The header was read by our own walk; the decoder's own result is held to the same bound.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide) {
        SDL_FreeSurface(loaded);
        return std::nullopt;
    }
    // The loaded surface may be palettised or lack alpha. RGBA32 means the byte order R, G, B, A
    // in memory on any platform, which the plain row copy relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    engine::Image image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows are pitch bytes apart, which may be more than width * 4, so one copy of the
        // whole block could carry padding along.
        std::memcpy(image.At(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

engine::Task<std::optional<engine::Image>> DecodeImageAsync(std::string bytes, int maxSide) {
    auto pending = std::make_shared<Pending>();
    pending->bytes = std::move(bytes);
    pending->maxSide = maxSide;
    // The job holds its own share of the state, so the worker can finish and write its result even
    // if the task has been dropped meanwhile.
    DecodeWorker::Instance().Post([pending] {
        pending->image = DecodeImage(pending->bytes, pending->maxSide);
        pending->bytes.clear();
        // Must come last: the release pairs with the acquire in the wait condition, so a task that
        // sees the flag also sees the finished image.
        pending->done.store(true, std::memory_order_release);
    });
    // The frame holds `pending` for as long as it waits, so the condition needs no share of
    // it (and a condition that owns nothing is also safe to copy or drop anywhere).
    const Pending* state = pending.get();
    co_await engine::WaitUntil([state] { return state->done.load(std::memory_order_acquire); });
    co_return std::move(pending->image);
}

ImageDecodeStats DecodeStats() {
    std::lock_guard guard(gStatsLock);
    return gStats;
}

}  // namespace platform

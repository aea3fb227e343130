#pragma once
// Decodes PNG or JPEG bytes (SDL2_image) into an engine image.
//
// The size a picture's header states is read first and a picture over the bound is
// refused before any pixel is decoded, so a small file cannot make the decoder allocate
// a huge surface. DecodeImageAsync decodes on the decoder's own worker thread; its task
// continues on the main thread, in a later frame's task pass.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/render/image.h"
#include "engine/task/task.h"

namespace platform {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The width and height a PNG's or JPEG's header states, read without decoding; none for
// other bytes or a header that is cut short or malformed.
std::optional<ImageSize> ReadImageSize(std::string_view bytes);

// None for bytes that are not a PNG or JPEG, or an image wider or higher than maxSide.
// Blocks the calling thread for the decode.
std::optional<engine::Image> DecodeImage(std::string_view bytes, int maxSide = 2048);

// The same decode on the decoder's worker thread. Call from the main thread.
engine::Task<std::optional<engine::Image>> DecodeImageAsync(std::string bytes, int maxSide = 2048);

// Pictures handed to the pixel decoder (their header passed) and the thread that ran the
// last one (tests).
struct ImageDecodeStats {
    size_t decodes = 0;
    std::thread::id lastThread;
};
ImageDecodeStats DecodeStats();

}  // namespace platform

#pragma once
// A CPU image in RGBA8, top row first: what recipes paint into and PNGs load into.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, straight (not premultiplied) alpha

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Source-over blend of c with coverage (0..1) onto the pixel.
    void BlendPixel(int x, int y, Color c, float coverage = 1.f);

    // PNG through SDL2_image; nullopt (with a logged error) when it cannot be read.
    static std::optional<Image> LoadPng(const std::filesystem::path& path);
    bool SavePng(const std::filesystem::path& path) const;
};

}  // namespace engine

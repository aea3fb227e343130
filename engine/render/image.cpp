/*
 * Reads, writes and blends single pixels of a 4-byte RGBA image held in memory, and moves whole
 * images to and from PNG files through SDL surfaces. Pixel access outside the image is ignored or
 * reads as clear, so drawing code may run over the edges. File errors are logged and returned, as
 * nullopt or false.
 */
#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"

namespace engine {

Color Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = At(x, y);
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = At(x, y);
    p[0] = static_cast<uint8_t>(Color::ToByte(c.r));
    p[1] = static_cast<uint8_t>(Color::ToByte(c.g));
    p[2] = static_cast<uint8_t>(Color::ToByte(c.b));
    p[3] = static_cast<uint8_t>(Color::ToByte(c.a));
}

// Source-over blending with alpha kept separate from colour. Half-covered opaque white over opaque
// black gives sa 0.5 and oa 1, so each colour becomes 0.5.
void Image::BlendPixel(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float sa = Clamp01(c.a * coverage);
    // Leaving here also keeps oa above 0, so the division in mix is defined.
    if (sa <= 0.f) return;
    uint8_t* p = At(x, y);
    float da = p[3] / 255.f;
    float oa = sa + da * (1.f - sa);
    auto mix = [&](float s, uint8_t d) {
        float v = (s * sa + (d / 255.f) * da * (1.f - sa)) / oa;
        return static_cast<uint8_t>(Color::ToByte(v));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(Color::ToByte(oa));
}

std::optional<Image> Image::LoadPng(const std::filesystem::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        Log::Error("[Render] cannot read image " + path.string() + ": " + IMG_GetError());
        return std::nullopt;
    }
    // This format puts the bytes in memory as R, G, B, A on any byte order, which is the layout At
    // expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("[Render] cannot convert image " + path.string() + ": " + SDL_GetError());
        return std::nullopt;
    }
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one by one because a surface's pitch may be larger than width * 4.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<size_t>(rgba->w) * 4, img.At(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

bool Image::SavePng(const std::filesystem::path& path) const {
    if (IsEmpty()) {
        Log::Error("[Render] cannot save an empty image to " + path.string());
        return false;
    }
    // The surface borrows the image's pixels without copying; freeing it leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("[Render] cannot wrap image: ") + SDL_GetError());
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int rc = IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("[Render] cannot write " + path.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine

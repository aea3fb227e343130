/*
 * Reads the size and sprite hints from an SVG's root tag with a small text scanner, and draws
 * whole documents into images through SDL_image. ReadSvgHeader isolates the root's start tag, then
 * Attribute picks out quoted values and Numbers parses them. RasterizeSvg does not consult the
 * header, so the caller must work out the pixel size first. Both report failure as nullopt, but
 * only RasterizeSvg logs.
 */
#include "engine/render/svg_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

// The value of attribute `name` inside one start tag, or nullopt.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // Whitespace must come before the name, so "width" is not matched inside "stroke-width";
        // the check for '=' below turns away longer names that merely begin with it.
        const bool startsWord = pos > 0 && (std::isspace(static_cast<unsigned char>(tag[pos - 1])) != 0);
        size_t p = pos + name.size();
        // The search resumes past this match, so a rejected one cannot be found again and loop
        // forever.
        pos = p;
        if (!startsWord) continue;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const char quote = tag[p++];
        size_t end = tag.find(quote, p);
        if (end == std::string_view::npos) return std::nullopt;
        // The result is a view into the caller's text and lives only as long as that text.
        return tag.substr(p, end - p);
    }
    return std::nullopt;
}

// Numbers separated by spaces or commas; a unit suffix "px" is allowed on each.
std::vector<float> Numbers(std::string_view s) {
    std::vector<float> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        float v = 0.f;
        auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
        // One bad entry discards the whole list, so callers can judge a value by its count alone.
        if (ec != std::errc() || !std::isfinite(v)) return {};
        out.push_back(v);
        i = static_cast<size_t>(ptr - s.data());
        if (s.substr(i).starts_with("px")) i += 2;
        // Any other unit is refused here: "100%" or "12em" gives an empty list, and a width
        // written that way counts as missing.
        if (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != ',') return {};
    }
    return out;
}

// One number exactly; a list, a malformed value or a missing attribute all give nullopt.
std::optional<float> Number(std::string_view tag, std::string_view name) {
    auto value = Attribute(tag, name);
    if (!value) return std::nullopt;
    std::vector<float> n = Numbers(*value);
    if (n.size() != 1) return std::nullopt;
    return n[0];
}

}  // namespace

std::optional<SvgHeader> ReadSvgHeader(std::string_view text) {
    // The first <svg element outside comments (past the XML declaration and a doctype).
    size_t start = 0;
    while ((start = text.find('<', start)) != std::string_view::npos) {
        // Comments are skipped whole, so an <svg> tag that is commented out is not taken for the
        // root.
        if (text.substr(start).starts_with("<!--")) {
            const size_t close = text.find("-->", start + 4);
            if (close == std::string_view::npos) return std::nullopt;
            start = close + 3;
            continue;
        }
        // The character after "<svg" must end the name, so an element whose name only begins that
        // way is passed over.
        const size_t after = start + 4;
        if (text.substr(start).starts_with("<svg") && after < text.size() &&
            (std::isspace(static_cast<unsigned char>(text[after])) || text[after] == '>')) {
            break;
        }
        ++start;
    }
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = text.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(start, end - start);

    SvgHeader h;
    std::optional<float> w = Number(tag, "width"), ht = Number(tag, "height");
    // Both are needed; if either is missing or has an unusable unit, the viewBox supplies the two
    // together. A box of "0 0 64 32" gives 64 x 32.
    if (w && ht) {
        h.width = *w;
        h.height = *ht;
    } else if (auto box = Attribute(tag, "viewBox")) {
        std::vector<float> v = Numbers(*box);
        if (v.size() == 4) {
            h.width = v[2];
            h.height = v[3];
        }
    }
    // The size is still zero here if neither source gave one, so this one test covers missing,
    // negative and oversized values.
    if (!(h.width > 0.f) || !(h.height > 0.f) || h.width > 8192.f || h.height > 8192.f) return std::nullopt;
    // Hints are optional: a malformed one is left unset and does not fail the header.
    if (auto b = Attribute(tag, "data-border")) {
        std::vector<float> v = Numbers(*b);
        if (v.size() == 4 && std::all_of(v.begin(), v.end(), [](float f) { return f >= 0.f; })) {
            h.border = std::array<float, 4>{v[0], v[1], v[2], v[3]};
        }
    }
    if (auto p = Attribute(tag, "data-pivot")) {
        std::vector<float> v = Numbers(*p);
        if (v.size() == 2) h.pivot = std::array<float, 2>{v[0], v[1]};
    }
    if (auto ppu = Number(tag, "data-ppu"); ppu && *ppu > 0.f) h.pixelsPerUnit = *ppu;
    return h;
}

std::optional<Image> RasterizeSvg(std::string_view text, int width, int height, std::string_view what) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::Error("[Render] cannot draw " + std::string(what) + " at " + std::to_string(width) + " x " +
                   std::to_string(height));
        return std::nullopt;
    }
    // The stream reads straight from the caller's text without copying it, so the text must
    // outlive the load below.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) {
        Log::Error("[Render] cannot read " + std::string(what) + ": " + SDL_GetError());
        return std::nullopt;
    }
    SDL_Surface* drawn = IMG_LoadSizedSVG_RW(rw, width, height);
    // The loader does not close the stream, so it is closed here before the result is checked.
    SDL_RWclose(rw);
    if (!drawn) {
        Log::Error("[Render] cannot draw " + std::string(what) + ": " + IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 means the bytes R, G, B, A in memory on any byte order, which lets the loop below
    // copy pixels as four raw bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the first one is released whether or not that
    // worked.
    SDL_FreeSurface(drawn);
    if (!rgba) {
        Log::Error("[Render] cannot convert " + std::string(what) + ": " + SDL_GetError());
        return std::nullopt;
    }
    // The rasteriser rounds its size up from the scale it fits; the picture is placed
    // centred in exactly the size asked for.
    Image img(width, height);
    // The offsets are negative when the drawing is larger than asked: 103 columns for a width of
    // 100 give -1, and the bounds checks below drop the columns that fall outside.
    const int ox = (width - rgba->w) / 2, oy = (height - rgba->h) / 2;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= height) continue;
        // Rows are stepped by pitch, as a surface may pad them beyond four bytes per pixel.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= width) continue;
            std::memcpy(img.At(tx, ty), row + static_cast<size_t>(x) * 4, 4);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace engine

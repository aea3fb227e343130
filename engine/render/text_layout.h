#pragma once
// Fonts and line layout for the SDL backend (internal to engine_render).
//
// Text is split into runs (rich-text tags), runs into words, words into lines that fit
// the box. Thai words use the Thai font; everything else DejaVu Sans.

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/rich_text.h"

struct _TTF_Font;

namespace engine {

enum class FontFace : uint8_t { Regular, Bold, Thai, ThaiBold };

// Open fonts by face and pixel size, least recently used closed beyond a bound.
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null when the face's file is missing (logged once).
    _TTF_Font* Get(FontFace face, int pixelSize);
    bool Available() const;

private:
    struct Entry {
        _TTF_Font* font = nullptr;
        std::list<uint64_t>::iterator lru;
    };
    std::unordered_map<uint64_t, Entry> fonts_;
    std::list<uint64_t> lru_;
    bool missingLogged_[4] = {};
    bool ttfStarted_ = false;
};

struct LaidPiece {
    std::string text;
    Color color;
    FontFace face = FontFace::Regular;
    int pixelSize = 0;
    float x = 0.f;      // from the line's left edge
    float width = 0.f;
    float ascent = 0.f;
};

struct LaidLine {
    std::vector<LaidPiece> pieces;
    float width = 0.f;
    float height = 0.f;
    float ascent = 0.f;
};

struct TextLayout {
    std::vector<LaidLine> lines;
    float width = 0.f;
    float height = 0.f;
};

// Lays out draw.text at `scale` (output pixels per text unit) in a box maxWidth wide
// (0 or less: no wrapping).
TextLayout LayoutText(FontCache& fonts, const TextDraw& draw, float scale, float maxWidth);

// Whether a UTF-8 string holds Thai letters.
bool HasThai(std::string_view text);

}  // namespace engine

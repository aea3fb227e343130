/*
 * Breaks styled text into lines of positioned pieces, measured with SDL_ttf. LayoutText splits the
 * runs into words, picks a Thai or a Latin face for each, and adds them to the current line until
 * one no longer fits. FontCache opens a face at a pixel size on first use and closes the least
 * recently used beyond a limit. A later Get may therefore close a font handed out earlier, so the
 * code here asks again for each measurement instead of keeping pointers.
 */
#include "engine/render/text_layout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace engine {
namespace {

// Counts open fonts, where one face at two pixel sizes takes two places.
constexpr size_t kMaxFonts = 32;

const char* FaceFile(FontFace face) {
    switch (face) {
        case FontFace::Regular: return "DejaVuSans.ttf";
        case FontFace::Bold: return "DejaVuSans-Bold.ttf";
        case FontFace::Thai: return "Loma.ttf";
        case FontFace::ThaiBold: return "Loma-Bold.ttf";
    }
    return "DejaVuSans.ttf";
}

// resources/fonts first (lets a build ship its own), then the system fonts.
std::filesystem::path FindFace(FontFace face) {
    std::string file = FaceFile(face);
    // With an error code, an unreadable or absent path reads as "not a file" and does not throw.
    std::error_code ec;
    std::filesystem::path local = Resources::Root() / "fonts" / file;
    if (std::filesystem::is_regular_file(local, ec)) return local;
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/tlwg",
                          "/usr/share/fonts/opentype/tlwg", "/usr/share/fonts/dejavu"};
    for (const char* d : dirs) {
        std::filesystem::path p = std::filesystem::path(d) / file;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// Decodes one UTF-8 code point at s[i]; advances i. Invalid bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow; -1 marks a stray
    // continuation byte or an invalid lead.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload. For E0 B8 81, two bytes follow, the mask is 0x0F,
    // and the parts 0, 0x38 and 1 join to U+0E01.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh by the next call.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Thai vowel and tone marks sit on the letter before them: never break before one.
bool IsCombining(uint32_t cp) {
    // The last range is the combining diacritical marks, so an accent written as its own code
    // point also stays with its letter.
    return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) ||
           (cp >= 0x0300 && cp <= 0x036F);
}

FontFace FaceFor(bool bold, bool thai) {
    if (thai) return bold ? FontFace::ThaiBold : FontFace::Thai;
    return bold ? FontFace::Bold : FontFace::Regular;
}

float Width(FontCache& fonts, FontFace face, int px, const std::string& text) {
    if (text.empty()) return 0.f;
    TTF_Font* f = fonts.Get(face, px);
    // Without a font the width is estimated per byte, so layout still works: 10 bytes at 20 pixels
    // count as 110.
    if (!f) return static_cast<float>(text.size()) * px * 0.55f;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0.f;
    return static_cast<float>(w);
}

// Either string may be empty: leading spaces make a word with no text, and a blank line is a word
// with only the newline flag.
struct Word {
    std::string text;    // without trailing spaces
    std::string spaces;  // trailing spaces
    bool newline = false;  // a line break follows
    size_t run = 0;
};

}  // namespace

// One Thai code point is enough, and the caller then sets the whole word in the Thai face. ASCII
// bytes skip the decoder.
bool HasThai(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp = NextCodepoint(text, i);
        if (cp >= 0x0E00 && cp <= 0x0E7F) return true;
    }
    return false;
}

FontCache::FontCache() {
    // TTF_Init and TTF_Quit are reference counted, so each cache holds one start.
    if (TTF_Init() == 0) ttfStarted_ = true;
    else Log::Error(std::string("[Render] SDL_ttf failed to start: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // Fonts must be closed before TTF_Quit, which may shut the library down.
    for (auto& [key, e] : fonts_) TTF_CloseFont(e.font);
    if (ttfStarted_) TTF_Quit();  // reference counted by SDL_ttf
}

bool FontCache::Available() const { return ttfStarted_; }

TTF_Font* FontCache::Get(FontFace face, int px) {
    if (!ttfStarted_) return nullptr;
    px = std::clamp(px, 1, 1000);
    // The face takes the upper 32 bits and the size the lower, so no two pairs share a key.
    uint64_t key = (static_cast<uint64_t>(face) << 32) | static_cast<uint32_t>(px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        // Splicing moves the list node without invalidating iterators, so the one stored in the
        // entry still points at it.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second.font;
    }
    int idx = static_cast<int>(face);
    std::filesystem::path path = FindFace(face);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.string().c_str(), px);
    if (!font) {
        // A missing Thai face falls back to DejaVu (boxes for Thai, but text for the rest).
        if (!missingLogged_[idx]) {
            missingLogged_[idx] = true;
            Log::Error(std::string("[Render] font missing: ") + FaceFile(face));
        }
        // The chain is ThaiBold to Bold to Regular, or Thai to Regular, so the recursion ends. The
        // substitute is stored under its own face's key, not under the one asked for.
        if (face == FontFace::Thai || face == FontFace::ThaiBold) {
            return Get(face == FontFace::Thai ? FontFace::Regular : FontFace::Bold, px);
        }
        if (face == FontFace::Bold) return Get(FontFace::Regular, px);
        return nullptr;
    }
    lru_.push_front(key);
    fonts_[key] = Entry{font, lru_.begin()};
    // The new font sits at the front of the list, so the one about to be returned is not the one
    // closed. The list and the map must hold the same keys for this to work.
    while (fonts_.size() > kMaxFonts) {
        uint64_t old = lru_.back();
        lru_.pop_back();
        TTF_CloseFont(fonts_[old].font);
        fonts_.erase(old);
    }
    return font;
}

// Works in two passes: the runs are first cut into words, then the words are placed on lines. A
// maxWidth of zero or less, or wrap turned off, leaves only the breaks written in the text.
TextLayout LayoutText(FontCache& fonts, const TextDraw& draw, float scale, float maxWidth) {
    TextStyle base{draw.color, draw.fontSize, draw.bold};
    std::vector<TextRun> runs = draw.richText ? ParseRichText(draw.text, base)
                                              : std::vector<TextRun>{TextRun{std::string(draw.text), base}};
    // Words with their trailing spaces, and forced breaks.
    std::vector<Word> words;
    for (size_t r = 0; r < runs.size(); ++r) {
        // Tabs read as spaces; "\r\n" from files edited elsewhere as one break.
        std::string t;
        t.reserve(runs[r].text.size());
        for (char c : runs[r].text) {
            if (c == '\t') t += ' ';
            else if (c != '\r') t += c;
        }
        size_t i = 0;
        // Each round takes text, then spaces, then at most one newline, and always consumes
        // something. "a  b\n" gives "a" with two spaces and "b" with a break.
        while (i < t.size()) {
            Word w;
            w.run = r;
            while (i < t.size() && t[i] != ' ' && t[i] != '\n') w.text += t[i++];
            while (i < t.size() && t[i] == ' ') w.spaces += t[i++];
            if (i < t.size() && t[i] == '\n') {
                w.newline = true;
                ++i;
            }
            words.push_back(std::move(w));
        }
    }

    TextLayout layout;
    LaidLine line;
    auto styleOf = [&](size_t run) -> const TextStyle& { return runs[run].style; };
    // The size is capped before rounding so that a huge scale cannot overflow the int; a size of
    // 24 at scale 1.5 gives 36.
    auto pxOf = [&](size_t run) { return std::clamp(static_cast<int>(std::lround(std::min(styleOf(run).size * scale, 512.f))), 1, 512); };
    auto finishLine = [&] {
        // Drop trailing spaces from the width; an empty line still takes the base height.
        if (line.pieces.empty()) {
            int px = std::clamp(static_cast<int>(std::lround(std::clamp(draw.fontSize * scale, 1.f, 512.f))), 1, 512);
            TTF_Font* f = fonts.Get(FaceFor(draw.bold, false), px);
            // Without a font, 1.2 and 0.9 of the pixel size stand for line skip and ascent: 24 and
            // 18 at 20 pixels.
            line.height = (f ? static_cast<float>(TTF_FontLineSkip(f)) : px * 1.2f) * draw.lineSpacing;
            line.ascent = f ? static_cast<float>(TTF_FontAscent(f)) : px * 0.9f;
        }
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
        layout.lines.push_back(std::move(line));
        // The line was just moved from, so it must be replaced before anything else is added.
        line = LaidLine{};
    };
    auto addPiece = [&](const std::string& text, size_t run, bool thai, float width) {
        const TextStyle& st = styleOf(run);
        int px = pxOf(run);
        FontFace face = FaceFor(st.bold, thai);
        TTF_Font* f = fonts.Get(face, px);
        float ascent = f ? static_cast<float>(TTF_FontAscent(f)) : px * 0.9f;
        float skip = (f ? static_cast<float>(TTF_FontLineSkip(f)) : px * 1.2f) * draw.lineSpacing;
        if (!line.pieces.empty()) {
            LaidPiece& last = line.pieces.back();
            // Text of the same face, size and colour joins the last piece. The joined string is
            // measured again, since kerning across the join can make it differ from the sum;
            // height and ascent cannot change, as the font is the same.
            if (last.face == face && last.pixelSize == px && last.color == st.color) {
                last.text += text;
                last.width = Width(fonts, face, px, last.text);
                line.width = last.x + last.width;
                return;
            }
        }
        LaidPiece p;
        p.text = text;
        p.color = st.color;
        p.face = face;
        p.pixelSize = px;
        p.x = line.width;
        p.width = width;
        p.ascent = ascent;
        line.width += width;
        line.height = std::max(line.height, skip);
        line.ascent = std::max(line.ascent, ascent);
        line.pieces.push_back(std::move(p));
    };
    float spaceCarry = 0.f;  // width of spaces pending after the last word on the line
    std::string spaceText;
    size_t spaceRun = 0;
    for (const Word& w : words) {
        bool thai = HasThai(w.text);
        FontFace face = FaceFor(styleOf(w.run).bold, thai);
        int px = pxOf(w.run);
        float ww = Width(fonts, face, px, w.text);
        bool wraps = maxWidth > 0.f && draw.wrap;
        // Pending spaces count towards the fit but are dropped if the word moves down. The half
        // pixel absorbs rounding: at a limit of 99.6, a total of 100 stays and 101 wraps. The
        // first word on a line is not moved, since an empty line would gain nothing.
        if (wraps && !line.pieces.empty() && line.width + spaceCarry + ww > maxWidth + 0.5f) {
            finishLine();
            spaceCarry = 0.f;
            spaceText.clear();
        }
        // Spaces are placed only after an existing piece, so those at the start of a line vanish.
        if (!spaceText.empty() && !line.pieces.empty()) {
            addPiece(spaceText, spaceRun, false, spaceCarry);
        }
        spaceText.clear();
        spaceCarry = 0.f;
        if (wraps && ww > maxWidth && !w.text.empty()) {
            // Too long for a line on its own (or unspaced script): break between letters.
            std::string chunk;
            size_t i = 0;
            while (i < w.text.size()) {
                // A cluster is one code point plus the combining marks after it, the smallest unit
                // a line may break between.
                size_t start = i;
                NextCodepoint(w.text, i);
                while (i < w.text.size()) {
                    size_t peek = i;
                    uint32_t cp = NextCodepoint(w.text, peek);
                    if (!IsCombining(cp)) break;
                    i = peek;
                }
                std::string cluster = w.text.substr(start, i - start);
                float cw = Width(fonts, face, px, chunk + cluster);
                // The test for an empty chunk lets at least one cluster onto a line even when it
                // is wider than the limit. With clusters 30 wide and a limit of 100, three fit and
                // the fourth, reaching 120, starts the next line.
                if (!chunk.empty() && line.width + cw > maxWidth + 0.5f) {
                    addPiece(chunk, w.run, thai, Width(fonts, face, px, chunk));
                    finishLine();
                    chunk.clear();
                }
                chunk += cluster;
            }
            // The remainder leaves its line open, so the following words can continue on it.
            if (!chunk.empty()) addPiece(chunk, w.run, thai, Width(fonts, face, px, chunk));
        } else if (!w.text.empty()) {
            addPiece(w.text, w.run, thai, ww);
        }
        if (!w.spaces.empty()) {
            spaceText = w.spaces;
            spaceRun = w.run;
            // Measured in the Latin face even after a Thai word, because addPiece is later told to
            // set spaces in that face; the two must agree or the next piece would be misplaced.
            spaceCarry = Width(fonts, FaceFor(styleOf(w.run).bold, false), px, w.spaces);
        }
        if (w.newline) {
            finishLine();
            spaceCarry = 0.f;
            spaceText.clear();
        }
    }
    // Closes a line still holding pieces, gives empty text one line of the base height, and adds
    // an empty last line after a final newline, so "a\n" has two lines.
    if (!line.pieces.empty() || layout.lines.empty() || (!words.empty() && words.back().newline)) finishLine();
    return layout;
}

}  // namespace engine

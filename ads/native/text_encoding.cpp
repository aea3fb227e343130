/*
 * Converts text between character sets through iconv and shortens UTF-8 text without splitting a
 * character. Both public conversions go through Convert, which gives nothing on failure; the
 * cutting functions tell characters apart by their leading bytes and do not validate.
 */
#include "ads/native/text_encoding.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace OppoAds {

namespace {

std::optional<std::string> Convert(std::string_view bytes, const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return std::nullopt;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    // A first guess that grows on demand: 10 input bytes get 56. Empty input skips the loop and
    // gives an empty string, not a failure.
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // iconv has already moved in and dst past what it converted. Resizing may move the
                // buffer, so dst is rebuilt from its offset and the conversion goes on from there.
                const size_t used = static_cast<size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // Drops the unwritten tail; outLeft counts it across every growth.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset) {
    std::string upper;
    for (char c : charset) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper == "UTF-8" || upper == "UTF8") {
        if (!Convert(bytes, "UTF-8", "UTF-8")) return std::nullopt;  // validates
        return std::string(bytes);
    }
    return Convert(bytes, charset, "UTF-8");
}

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const std::string& charset) {
    return Convert(utf8, "UTF-8", charset);
}

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of at most `bytes` bytes that ends on a character's start.
size_t CharacterBoundary(std::string_view text, size_t bytes) {
    if (bytes >= text.size()) return text.size();
    while (bytes > 0 && IsContinuation(text[bytes])) --bytes;
    return bytes;
}

}  // namespace

std::string CutToCharacters(std::string_view utf8, size_t characters) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Continuation bytes are not counted, so the cut falls on a leading byte: "aéb" cut to 2
        // stops at index 3 and keeps "aé", three bytes.
        if (IsContinuation(utf8[i])) continue;
        if (count == characters) return std::string(utf8.substr(0, i));
        ++count;
    }
    return std::string(utf8);
}

std::string LogExcerpt(std::string_view text) {
    if (text.size() <= kLogExcerptBytes) return std::string(text);
    return std::string(text.substr(0, CharacterBoundary(text, kLogExcerptBytes))) + "... (" + std::to_string(text.size()) +
           " bytes)";
}

}  // namespace OppoAds

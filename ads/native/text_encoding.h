#pragma once
// Character-set conversion (iconv) for answers and text files.

#include <optional>
#include <string>
#include <string_view>

namespace OppoAds {

// The text in UTF-8; none for an unknown character set or bytes invalid in it.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset);
std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const std::string& charset);

// The first `characters` characters of a UTF-8 text (never cut inside a character).
std::string CutToCharacters(std::string_view utf8, size_t characters);
// A text as a log line holds it: up to kLogExcerptBytes (cut at a character) and, when
// longer, its whole size, so one answer never fills the log.
inline constexpr size_t kLogExcerptBytes = 512;
std::string LogExcerpt(std::string_view text);

}  // namespace OppoAds

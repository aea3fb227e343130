#pragma once
// Character-set conversion (iconv) for answers and text files.

#include <optional>
#include <string>
#include <string_view>

namespace OppoAds {

// The text in UTF-8; none for an unknown character set or bytes invalid in it.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset);
std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const std::string& charset);

}  // namespace OppoAds

#pragma once
// The localisation table: keys to text in the five languages the game ships.
//
// Loaded from the resource "Localization/Localization" (JSON: key -> {"en","ru","vi",
// "th","id"}). A key missing from the table shows the key itself; a language missing
// for a key falls back to English. "{0}", "{1}", ... in a text are replaced by the
// arguments; a placeholder with no argument is left as it stands.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Language { English, Russian, Vietnamese, Thai, Indonesian };

class Localization {
public:
    static Language CurrentLanguage();
    static void SetLanguage(Language language);
    // "en", "ru", "vi", "th", "id".
    static std::string_view Code(Language language);
    static std::optional<Language> FromCode(std::string_view code);

    static std::string Get(std::string_view key);
    static std::string Get(std::string_view key, std::initializer_list<std::string_view> args);
    static bool Has(std::string_view key);
    // Replaces {0}, {1}, ... in text.
    static std::string Format(std::string_view text, std::initializer_list<std::string_view> args);
    static std::string Format(std::string_view text, const std::vector<std::string>& args);

    // Loads (again) from the resources; false with a logged error when the table is
    // missing or malformed, keeping whatever was loaded before.
    static bool Load();
    // Adds or replaces one entry in memory (tests, tools).
    static void Set(std::string key, Language language, std::string text);
    // Forgets the table and goes back to English (tests).
    static void Reset();
};

}  // namespace engine

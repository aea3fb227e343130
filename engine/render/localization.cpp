/*
 * Turns text keys into strings of the current language, all from one process-wide state. Get and
 * Has go through Lookup, which reads the table the first time it is needed and picks the text, and
 * the Get with arguments then passes it to Format. Set changes that same table, and Reset puts the
 * state back to unloaded, so the next lookup reads the resource again.
 */
#include "engine/render/localization.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace engine {
namespace {

// In the order of Language: a position here is both the enum value and the column in a table
// entry, so Thai is 3, "th" and entry[3].
constexpr std::array<std::string_view, 5> kCodes = {"en", "ru", "vi", "th", "id"};
constexpr const char* kResource = "Localization/Localization";

struct State {
    Language language = Language::English;
    bool loaded = false;
    // An unset column means no translation and falls back to English; an empty string counts as a
    // translation and is shown.
    std::unordered_map<std::string, std::array<std::optional<std::string>, 5>> table;
};

State& S() {
    static State s;
    return s;
}

void EnsureLoaded() {
    if (!S().loaded) Localization::Load();
}

// The pointer leads into the table, so it holds until that entry changes or the table is replaced;
// callers copy the text at once.
const std::string* Lookup(std::string_view key) {
    EnsureLoaded();
    auto it = S().table.find(std::string(key));
    if (it == S().table.end()) return nullptr;
    const auto& entry = it->second;
    const auto& own = entry[static_cast<size_t>(S().language)];
    if (own) return &*own;
    if (entry[0]) return &*entry[0];
    return nullptr;
}

template <class Args>
std::string FormatImpl(std::string_view text, const Args& args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t close = text.find('}', i + 1);
            // Rejects "{}" and anything over three characters between the braces, which keeps the
            // index below 1000: "{12}" gives close - i = 3.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (text[k] < '0' || text[k] > '9') { digits = false; break; }
                    index = index * 10 + static_cast<size_t>(text[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += *(args.begin() + static_cast<std::ptrdiff_t>(index));
                    // Jumps past the placeholder, so braces inside an inserted argument are not
                    // expanded in turn.
                    i = close;
                    continue;
                }
            }
        }
        // A brace that starts no usable placeholder is copied alone and scanning goes on right
        // after it: "{a{0}" still fills the {0}.
        out += text[i];
    }
    return out;
}

}  // namespace

Language Localization::CurrentLanguage() { return S().language; }
void Localization::SetLanguage(Language language) { S().language = language; }
std::string_view Localization::Code(Language language) { return kCodes[static_cast<size_t>(language)]; }

std::optional<Language> Localization::FromCode(std::string_view code) {
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (kCodes[i] == code) return static_cast<Language>(i);
    }
    return std::nullopt;
}

std::string Localization::Get(std::string_view key) {
    const std::string* t = Lookup(key);
    return t ? *t : std::string(key);
}

std::string Localization::Get(std::string_view key, std::initializer_list<std::string_view> args) {
    const std::string* t = Lookup(key);
    return Format(t ? std::string_view(*t) : key, args);
}

bool Localization::Has(std::string_view key) { return Lookup(key) != nullptr; }

std::string Localization::Format(std::string_view text, std::initializer_list<std::string_view> args) {
    return FormatImpl(text, args);
}

std::string Localization::Format(std::string_view text, const std::vector<std::string>& args) {
    return FormatImpl(text, args);
}

bool Localization::Load() {
    State& s = S();
    s.loaded = true;  // a failed load is not retried on every lookup
    auto json = Resources::LoadJson(kResource);
    if (!json) return false;
    if (!json->is_object()) {
        Log::Error("[Localization] the table is not a JSON object; keys show as themselves");
        return false;
    }
    // Built aside and moved in at the end, so the failure returns above leave the old table
    // untouched.
    decltype(s.table) table;
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (!it.value().is_object()) {
            Log::Warning("[Localization] entry " + it.key() + " is not an object; skipped");
            continue;
        }
        // Created even if no language below matches. The merge goes by key, so this entry replaces
        // all languages set in memory for it.
        auto& entry = table[it.key()];
        for (size_t i = 0; i < kCodes.size(); ++i) {
            auto v = it.value().find(std::string(kCodes[i]));
            if (v != it.value().end() && v->is_string()) entry[i] = v->get<std::string>();
        }
    }
    // Entries set in memory before the load stay unless the file has them too.
    for (auto& [k, v] : s.table) table.try_emplace(k, v);
    s.table = std::move(table);
    return true;
}

void Localization::Set(std::string key, Language language, std::string text) {
    // Loading first keeps a later first lookup from putting the file's entry over this text.
    EnsureLoaded();
    S().table[std::move(key)][static_cast<size_t>(language)] = std::move(text);
}

void Localization::Reset() { S() = State{}; }

}  // namespace engine

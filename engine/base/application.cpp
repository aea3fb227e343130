/*
 * Keeps process-wide facts in one state object, built on first use, and announces changes to
 * listeners. Access to the facts takes the state's mutex, while the listener list stays outside it
 * and belongs to the main thread. Raising pause or focus updates the flag under the lock, releases
 * it and only then dispatches. The data folder is resolved on first request and cached until the
 * override is set or reset.
 */
#include "engine/base/application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/base/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct AppState {
    std::mutex mutex;
    std::optional<fs::path> dataPathOverride;
    // Empty until DataPath first runs, and emptied again whenever the override changes.
    std::optional<std::string> resolvedDataPath;
    std::string version = "1.0.0";
    bool quitRequested = false;
    bool paused = false;
    bool focused = true;
    Listeners<AppNotice, bool> listeners;  // main thread only: not under the mutex
};

AppState& State() {
    static AppState state;
    return state;
}

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The first non-empty variable wins; with none of the three set, the system's temporary folder is
// the last resort.
fs::path DefaultDataPath() {
    if (std::string dir = Env("BUBBLE_DATA_DIR"); !dir.empty()) return dir;
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty()) return fs::path(xdg) / "bubble-shooter";
    if (std::string home = Env("HOME"); !home.empty()) return fs::path(home) / ".local/share/bubble-shooter";
    return fs::temp_directory_path() / "bubble-shooter";
}

// Stops at one character so that the root "/" survives, while "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Call with the state mutex released: a listener may ask IsPaused or another getter, and locking a
// std::mutex twice on one thread is not allowed.
void Dispatch(AppNotice notice, bool value) { State().listeners.Invoke(notice, value); }

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::English: return "English";
        case SystemLanguage::Russian: return "Russian";
        case SystemLanguage::Vietnamese: return "Vietnamese";
        case SystemLanguage::Thai: return "Thai";
        case SystemLanguage::Indonesian: return "Indonesian";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::German: return "German";
        case SystemLanguage::French: return "French";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Portuguese: return "Portuguese";
        case SystemLanguage::Italian: return "Italian";
        case SystemLanguage::Turkish: return "Turkish";
        case SystemLanguage::Arabic: return "Arabic";
        case SystemLanguage::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "Unknown";
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // "ru_RU.UTF-8@euro" -> "ru"
    size_t end = locale.find_first_of("_.@-");
    // With no separator, end is npos and substr keeps the whole text, so "vi" passes through
    // unchanged.
    std::string code(locale.substr(0, end));
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // it does not accept.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    if (code.empty() || code == "c" || code == "posix") return SystemLanguage::English;
    struct Entry {
        const char* code;
        SystemLanguage language;
    };
    // Indonesian appears twice because "in" is the older ISO 639 code for what is now "id".
    static constexpr Entry kTable[] = {
        {"en", SystemLanguage::English},    {"ru", SystemLanguage::Russian},   {"vi", SystemLanguage::Vietnamese},
        {"th", SystemLanguage::Thai},       {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
        {"zh", SystemLanguage::Chinese},    {"ja", SystemLanguage::Japanese},  {"ko", SystemLanguage::Korean},
        {"de", SystemLanguage::German},     {"fr", SystemLanguage::French},    {"es", SystemLanguage::Spanish},
        {"pt", SystemLanguage::Portuguese}, {"it", SystemLanguage::Italian},   {"tr", SystemLanguage::Turkish},
        {"ar", SystemLanguage::Arabic},
    };
    for (const Entry& e : kTable) {
        if (code == e.code) return e.language;
    }
    return SystemLanguage::Unknown;
}

std::string Application::DataPath() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.resolvedDataPath) {
        fs::path path = s.dataPathOverride ? *s.dataPathOverride : DefaultDataPath();
        std::error_code ec;
        fs::create_directories(path, ec);
        // A failure is only logged: the path is still cached and returned, so getting a path does
        // not prove that the folder exists.
        if (ec) Log::Error("[Application] cannot create data folder " + path.string() + ": " + ec.message());
        s.resolvedDataPath = WithoutTrailingSlash(path.string());
    }
    return *s.resolvedDataPath;
}

void Application::SetDataPath(fs::path path) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.dataPathOverride = std::move(path);
    // Without this, DataPath would go on returning the folder resolved earlier.
    s.resolvedDataPath.reset();
}

void Application::ResetDataPath() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.dataPathOverride.reset();
    s.resolvedDataPath.reset();
}

std::string Application::Version() {
    std::lock_guard lock(State().mutex);
    return State().version;
}

void Application::SetVersion(std::string version) {
    std::lock_guard lock(State().mutex);
    State().version = std::move(version);
}

SystemLanguage Application::GetSystemLanguage() {
    // LANGUAGE is a colon-separated priority list and wins over the locale variables.
    std::string language = Env("LANGUAGE");
    // "ru:en" gives Russian. A value that starts with a colon has an empty first entry and falls
    // through to the locale variables.
    if (!language.empty()) {
        std::string first = language.substr(0, language.find(':'));
        if (!first.empty()) return LanguageFromLocale(first);
    }
    // The first non-empty variable decides, even when its language is not in the table: the result
    // is then Unknown and the later ones are not tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = Env(name);
        if (!value.empty()) return LanguageFromLocale(value);
    }
    return SystemLanguage::English;
}

// Only sets a flag, which stays set until ResetState; no notice is sent from here.
void Application::Quit() {
    std::lock_guard lock(State().mutex);
    State().quitRequested = true;
}

bool Application::IsQuitRequested() {
    std::lock_guard lock(State().mutex);
    return State().quitRequested;
}

bool Application::IsPaused() {
    std::lock_guard lock(State().mutex);
    return State().paused;
}

bool Application::IsFocused() {
    std::lock_guard lock(State().mutex);
    return State().focused;
}

ListenerId Application::AddNoticeListener(NoticeListener listener) { return State().listeners.Add(std::move(listener)); }

ListenerId Application::AddNoticeListener(const Object& owner, NoticeListener listener) {
    return State().listeners.Add(owner, std::move(listener));
}

void Application::RemoveNoticeListener(ListenerId id) { State().listeners.Remove(id); }

void Application::RaisePause(bool paused) {
    {
        std::lock_guard lock(State().mutex);
        // The comparison and the update share one lock, so two equal calls cannot both see a
        // change.
        if (State().paused == paused) return;
        State().paused = paused;
    }
    Dispatch(AppNotice::Pause, paused);
}

void Application::RaiseFocus(bool focused) {
    {
        std::lock_guard lock(State().mutex);
        if (State().focused == focused) return;
        State().focused = focused;
    }
    Dispatch(AppNotice::Focus, focused);
}

// No flag is kept for this, so two calls in a row reach the listeners twice.
void Application::RaiseLowMemory() { Dispatch(AppNotice::LowMemory, true); }

// Leaves quitRequested untouched; the request to stop and the notice of shutdown are separate
// steps.
void Application::RaiseQuit() { Dispatch(AppNotice::Quit, true); }

// Changes the flags silently, so a listener that mirrors the pause or focus state is not told.
// Version and data path keep their values.
void Application::ResetState() {
    std::lock_guard lock(State().mutex);
    State().quitRequested = false;
    State().paused = false;
    State().focused = true;
}

}  // namespace engine

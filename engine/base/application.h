#pragma once
// Process-level facts and notices: data folder, version, language, quit, pause and focus.
//
// The frame loop and the input module raise the notices; the object model subscribes and
// forwards them to components. Listeners run on the thread that raises (the main thread).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/listeners.h"

namespace engine {

enum class AppNotice { Pause, Focus, LowMemory, Quit };

enum class SystemLanguage {
    English,
    Russian,
    Vietnamese,
    Thai,
    Indonesian,
    Chinese,
    Japanese,
    Korean,
    German,
    French,
    Spanish,
    Portuguese,
    Italian,
    Turkish,
    Arabic,
    Unknown,
};

// "English", "Russian", ...
const char* SystemLanguageName(SystemLanguage language);
// Maps a locale such as "ru_RU.UTF-8", "vi", "th_TH" or "id_ID" to a language.
// "C", "POSIX" and empty give English; anything not listed gives Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

class Application {
public:
    using NoticeListener = Listeners<AppNotice, bool>::Fn;

    // The per-user data folder, created on first use, without a trailing slash:
    // SetDataPath, else $BUBBLE_DATA_DIR, else $XDG_DATA_HOME/bubble-shooter,
    // else ~/.local/share/bubble-shooter.
    static std::string DataPath();
    static void SetDataPath(std::filesystem::path path);
    // Forgets SetDataPath so the environment decides again (tests).
    static void ResetDataPath();

    static std::string Version();
    static void SetVersion(std::string version);

    // From LANGUAGE (first entry), LC_ALL, LC_MESSAGES, LANG, in that order of precedence.
    static ::engine::SystemLanguage GetSystemLanguage();
    static ::engine::SystemLanguage SystemLanguage() { return GetSystemLanguage(); }

    // Asks the frame loop to stop after the current frame.
    static void Quit();
    static bool IsQuitRequested();
    static bool IsPaused();
    static bool IsFocused();

    // The listener gets (Pause, paused), (Focus, focused), (LowMemory, true), (Quit, true).
    // Main thread only, like the notices.
    static ListenerId AddNoticeListener(NoticeListener listener);
    static ListenerId AddNoticeListener(const Object& owner, NoticeListener listener);
    static void RemoveNoticeListener(ListenerId id);

    // Each notice goes out only when the state changes (two pauses in a row send one).
    static void RaisePause(bool paused);
    static void RaiseFocus(bool focused);
    static void RaiseLowMemory();
    // Sent once by the frame loop as the program shuts down.
    static void RaiseQuit();

    // Back to a running, focused, not-quitting state; listeners stay (tests).
    static void ResetState();
};

}  // namespace engine

/*
 * Checks the application's process-wide state: system language, data path, notices to listeners,
 * quit flag and version. It is reached through static calls and outlasts a single test, so the
 * tests reset what they depend on, and those that change environment variables hold an EnvGuard
 * for each. The language and path tests begin with the weakest source and add a stronger one at
 * each step, so the newest has to win over those still set.
 */
#include "engine/base/application.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "test_dir.h"

namespace engine {
namespace {

TEST(ApplicationTest, LanguageFromLocaleTable) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // The rows vary the form as well as the language: with a codeset after a dot, a modifier after
    // @, a script part, or the bare code in either case. "in" is the older code for Indonesian.
    // "C" and "POSIX" count as English, while a well-formed code outside the known languages gives
    // Unknown.
    const Case kCases[] = {
        {"en_US.UTF-8", SystemLanguage::English}, {"ru_RU.UTF-8", SystemLanguage::Russian},
        {"vi_VN", SystemLanguage::Vietnamese},    {"th_TH.UTF-8", SystemLanguage::Thai},
        {"id_ID.UTF-8", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
        {"RU", SystemLanguage::Russian},          {"de_DE@euro", SystemLanguage::German},
        {"zh-Hans", SystemLanguage::Chinese},     {"C", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},       {"", SystemLanguage::English},
        {"xx_YY", SystemLanguage::Unknown},       {"sw_KE", SystemLanguage::Unknown},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
    }
}

// Remembers a variable's value and puts it back on destruction, also when a failed assertion
// leaves the test early. A variable that was not set is unset again, not left with empty text. The
// name is kept as a pointer, so it must outlive the guard, as a literal does.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied into a string because a later setenv may invalidate the pointer from getenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ApplicationTest, SystemLanguagePrecedence) {
    EnvGuard a("LANGUAGE"), b("LC_ALL"), c("LC_MESSAGES"), d("LANG");
    // Cleared so that the settings of the machine running the test can't outrank LANG.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "th_TH.UTF-8", 1);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Thai);
    setenv("LC_MESSAGES", "vi_VN", 1);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Vietnamese);
    setenv("LC_ALL", "id_ID", 1);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Indonesian);
    // LANGUAGE holds a list in order of preference, and its first entry decides.
    setenv("LANGUAGE", "ru:en", 1);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Russian);
}

TEST(ApplicationTest, DataPathOrder) {
    testing::TempDir dir;
    EnvGuard a("BUBBLE_DATA_DIR"), b("XDG_DATA_HOME");
    unsetenv("BUBBLE_DATA_DIR");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // Makes the next DataPath work the path out again from the environment.
    Application::ResetDataPath();
    EXPECT_EQ(Application::DataPath(), (dir / "xdg/bubble-shooter").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/bubble-shooter"));

    setenv("BUBBLE_DATA_DIR", (dir / "env/").c_str(), 1);
    Application::ResetDataPath();
    EXPECT_EQ(Application::DataPath(), (dir / "env").string());  // no trailing slash

    // BUBBLE_DATA_DIR is still set here, so this shows that an explicit path goes before it.
    Application::SetDataPath(dir / "option");
    EXPECT_EQ(Application::DataPath(), (dir / "option").string());
    Application::ResetDataPath();
}

TEST(ApplicationTest, NoticesReachListenersOncePerChange) {
    Application::ResetState();
    std::vector<std::pair<AppNotice, bool>> seen;
    auto token = Application::AddNoticeListener([&](AppNotice n, bool v) { seen.emplace_back(n, v); });
    Application::RaisePause(true);
    // Repeats the current state, so it adds no entry to seen.
    Application::RaisePause(true);
    EXPECT_TRUE(Application::IsPaused());
    Application::RaisePause(false);
    Application::RaiseFocus(false);
    Application::RaiseLowMemory();
    Application::RaiseQuit();
    Application::RemoveNoticeListener(token);
    // Raised after the listener is removed: the focus state changes, but seen does not grow.
    Application::RaiseFocus(true);

    std::vector<std::pair<AppNotice, bool>> expected{
        {AppNotice::Pause, true}, {AppNotice::Pause, false}, {AppNotice::Focus, false},
        {AppNotice::LowMemory, true}, {AppNotice::Quit, true}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Application::IsFocused());
}

TEST(ApplicationTest, ListenerMayRemoveAnotherDuringDispatch) {
    Application::ResetState();
    int secondCalls = 0;
    // Declared before the first listener, which captures it by reference and reads the id when the
    // notice arrives.
    ListenerId second = kNoListener;
    auto first = Application::AddNoticeListener([&](AppNotice, bool) { Application::RemoveNoticeListener(second); });
    second = Application::AddNoticeListener([&](AppNotice, bool) { ++secondCalls; });
    // The first listener runs first and removes the second, which must then be skipped within the
    // same dispatch.
    Application::RaiseLowMemory();
    EXPECT_EQ(secondCalls, 0);
    Application::RemoveNoticeListener(first);
}

TEST(ApplicationTest, QuitAndVersion) {
    Application::ResetState();
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    Application::ResetState();
    EXPECT_EQ(Application::Version(), "1.0.0");
    Application::SetVersion("1.2.3");
    EXPECT_EQ(Application::Version(), "1.2.3");
    // Puts back the default, since the version would otherwise carry over into other tests.
    Application::SetVersion("1.0.0");
}

}  // namespace
}  // namespace engine

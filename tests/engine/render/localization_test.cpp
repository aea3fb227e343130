/*
 * Checks how a key and a language become shown text: lookup in the shipped table, fallback when an
 * entry is absent, filling of numbered arguments, and behaviour when the table can't be parsed.
 * The language is static state, so a test that depends on it selects it before calling Get.
 */
#include "engine/render/localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

class LocalizationTest : public test_world::EngineWorldTest {};

TEST_F(LocalizationTest, ShippedTableHasEveryLanguage) {
    ASSERT_TRUE(Localization::Load());
    struct Case {
        Language lang;
        const char* expected;
    };
    // English and Indonesian expect the same text, so those two rows alone would not show that the
    // language was switched; the other three do.
    const Case cases[] = {{Language::English, "Level 7"},
                          {Language::Russian, "Уровень 7"},
                          {Language::Vietnamese, "Cấp 7"},
                          {Language::Thai, "ด่าน 7"},
                          {Language::Indonesian, "Level 7"}};
    for (const Case& c : cases) {
        Localization::SetLanguage(c.lang);
        EXPECT_EQ(Localization::Get("Level", {"7"}), c.expected) << Localization::Code(c.lang);
    }
}

TEST_F(LocalizationTest, MissingKeyShowsTheKeyAndMissingLanguageFallsBackToEnglish) {
    Localization::Set("OnlyEnglish", Language::English, "Hi {0}");
    Localization::SetLanguage(Language::Thai);
    EXPECT_EQ(Localization::Get("NoSuchKey"), "NoSuchKey");
    // The key stands in for the absent text before formatting, so its own {0} is still filled.
    EXPECT_EQ(Localization::Get("NoSuchKey {0}", {"x"}), "NoSuchKey x");
    EXPECT_FALSE(Localization::Has("NoSuchKey"));
    EXPECT_EQ(Localization::Get("OnlyEnglish", {"Ann"}), "Hi Ann");
}

TEST_F(LocalizationTest, FormatReplacesNumberedArguments) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
        const char* expected;
    };
    // An argument number past the end of the list, such as {2} with one argument, stays in the
    // text as written, and so do braces without a number.
    const Case cases[] = {
        {"{0} of {1}", {"3", "5"}, "3 of 5"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"{0}{0}", {"x"}, "xx"},
        {"missing {2}", {"a"}, "missing {2}"},
        {"braces {x} {} {", {"a"}, "braces {x} {} {"},
        {"no args", {}, "no args"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localization::Format(c.text, c.args), c.expected) << c.text;
}

TEST_F(LocalizationTest, MalformedTableIsLoggedAndKeysShowThemselves) {
    auto root = std::filesystem::temp_directory_path() / ("loc_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    // The temporary stream closes at the end of this statement, so the broken table is on disk
    // before Load reads it.
    std::ofstream(root / "Localization" / "Localization.json") << "{ not json";
    Resources::SetRoot(root);
    // The capture has to exist before Load, or the error logged there would not be counted.
    ScopedLogCapture log;
    EXPECT_FALSE(Localization::Load());
    EXPECT_EQ(Localization::Get("OK"), "OK");
    EXPECT_GT(log.Count(LogLevel::Error), 0u);
    std::filesystem::remove_all(root);
}

TEST_F(LocalizationTest, CodesRoundTrip) {
    for (Language l : {Language::English, Language::Russian, Language::Vietnamese, Language::Thai, Language::Indonesian}) {
        EXPECT_EQ(Localization::FromCode(Localization::Code(l)), l);
    }
    EXPECT_FALSE(Localization::FromCode("xx").has_value());
}

}  // namespace
}  // namespace engine

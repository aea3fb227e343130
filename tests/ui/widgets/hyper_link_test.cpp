/*
 * Checks that link tags are taken out of a label's text, that the place of the linked words is
 * remembered, and that a click on them opens the address. The parsing tests call ParseLinks
 * directly with a table of markups. The click tests build a real label on a canvas, because
 * finding the link under a point depends on the laid-out text. A recorder collects the opened
 * addresses for comparison.
 */
#include "ui/hyper_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/url_opener.h"

namespace {

using engine::GameObject;

// begin and end count characters of the shown text, with end one past the last. In "Read the
// privacy policy." the link starts after 9 characters and is 14 long, giving 9 and 23.
struct ParseCase {
    // Becomes the last part of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    const char* markup;
    const char* shown;
    std::vector<HyperLink::Link> links;
};

class HyperLinkParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HyperLinkParseTest, ShowsTheTextAndKeepsWhereEachLinkLies) {
    const ParseCase& c = GetParam();
    std::vector<HyperLink::Link> links;
    EXPECT_EQ(HyperLink::ParseLinks(c.markup, links), c.shown);
    // Stops here on a mismatch, as the loop indexes both lists with the same i.
    ASSERT_EQ(links.size(), c.links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].id, c.links[i].id) << i;
        EXPECT_EQ(links[i].begin, c.links[i].begin) << i;
        EXPECT_EQ(links[i].end, c.links[i].end) << i;
    }
}

// Tags that stay in the text are not counted: in the bold and coloured case "x" is character 0 and
// "red" covers 1 to 4. The accented case gives 3 and 4, where counting UTF-8 bytes would give 5
// and 7. A link without a closing tag runs to the end of the text, and one with no text is left
// out of the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, HyperLinkParseTest,
    ::testing::Values(
        ParseCase{"Quoted", R"(Read the <link="https://example.com/p">privacy policy</link>.)",
                  "Read the privacy policy.", {{"https://example.com/p", 9, 23}}},
        ParseCase{"Unquoted", "<link=http://a.example>a</link> and <link=https://b.example>bb</link>", "a and bb",
                  {{"http://a.example", 0, 1}, {"https://b.example", 6, 8}}},
        ParseCase{"OtherTagsStayAndDoNotCount", R"(<b>x</b><color=#ff0000><link="https://a.example">red</link></color>)",
                  "<b>x</b><color=#ff0000>red</color>", {{"https://a.example", 1, 4}}},
        ParseCase{"CharactersNotBytes", "\u00e9\u00e9 <link=https://x.example>\u00fc</link>",
                  "\u00e9\u00e9 \u00fc", {{"https://x.example", 3, 4}}},
        ParseCase{"LeftOpenRunsToTheEnd", "go <link=https://x.example>here", "go here", {{"https://x.example", 3, 7}}},
        ParseCase{"EmptyLinkIsDropped", "<link=https://x.example></link>z", "z", {}},
        ParseCase{"NotALinkTagStaysText", "<link>a</link> <link=\"x\"y\">b", "<link>a</link> <link=\"x\"y\">b", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

class HyperLinkClickTest : public ::testing::Test {
protected:
    // Left alignment makes the text begin at the box's left edge, which the test with two links
    // uses to work out its points.
    HyperLinkClickTest() {
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        label = &GameObject::Create("Label", &canvas);
        label->AddComponent<engine::RectTransform>().SetSizeDelta({1000, 100});
        text = &label->AddComponent<engine::Text>();
        text->SetAlignment(engine::TextAnchor::MiddleLeft);
    }

    // The markup must be in the label before the component is added, because the tests read the
    // stripped text right afterwards without stepping a frame.
    HyperLink& Make(const std::string& markup) {
        text->SetText(markup);
        return label->AddComponent<HyperLink>();
    }

    // A click at the middle of the label.
    void Click(HyperLink& link) {
        // Calls the handler directly with a computed screen point, so no event system takes part.
        auto& rect = *label->GetComponent<engine::RectTransform>();
        engine::PointerEventData data;
        data.position = engine::RectTransformUtility::WorldToScreenPoint(rect, label->GetTransform().Position());
        link.OnPointerClick(data);
    }

    engine::test::HeadlessEngine eng;
    platform::ScopedUrlRecorder opened;
    GameObject* label = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(HyperLinkClickTest, ClickOpensTheLinkOnce) {
    HyperLink& link = Make(R"(See <link="https://example.com/terms">the terms</link>)");
    EXPECT_EQ(text->GetText(), "See the terms");
    Click(link);
    // Comparing the whole list also catches a second opening.
    EXPECT_EQ(opened.Opened(), std::vector<std::string>{"https://example.com/terms"});
}

// Only short http and https addresses reach the desktop's opener.
TEST_F(HyperLinkClickTest, OnlyWebAddressesOfBoundedLengthOpen) {
    // The prefix adds 20 characters to a run that already has the maximum length, so the address
    // is over the limit although its form is valid.
    const std::string tooLong = "https://example.com/" + std::string(platform::UrlOpener::kMaxLength, 'a');
    for (const std::string& address : {std::string("javascript:alert(1)"), std::string("file:///etc/passwd"),
                                       std::string("https://"), std::string("ftp://example.com/x"),
                                       std::string("https://exa mple.com"), tooLong}) {
        HyperLink& link = Make("<link=" + address + ">x</link>");
        Click(link);
        // Removed at once, so that the next address gets a fresh component on the same label.
        engine::DestroyImmediate(link);
    }
    EXPECT_TRUE(opened.Opened().empty());
}

TEST_F(HyperLinkClickTest, ThePointerPicksOneOfSeveralLinks) {
    HyperLink& link = Make("<link=https://a.example>aaaa</link><link=https://b.example>bbbb</link>");
    const engine::Rect box = label->GetComponent<engine::RectTransform>()->Rect();
    const float width = text->PreferredSize().x;
    ASSERT_GT(width, 0.f);
    ASSERT_LT(width, box.width);
    // share is a fraction of the drawn text's width, not of the box. With two links of four
    // letters, 0.2 falls in the first and 0.8 in the second, while 1.2 and -0.1 lie beyond the
    // text.
    const auto at = [&](float share) { return link.LinkAtLocalPoint({box.x + width * share, 0.f}); };
    ASSERT_NE(at(0.2f), nullptr);
    EXPECT_EQ(at(0.2f)->id, "https://a.example");
    ASSERT_NE(at(0.8f), nullptr);
    EXPECT_EQ(at(0.8f)->id, "https://b.example");
    EXPECT_EQ(at(1.2f), nullptr);
    EXPECT_EQ(at(-0.1f), nullptr);
}

}  // namespace

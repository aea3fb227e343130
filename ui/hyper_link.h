#pragma once
// Opens the web address of a link in its label when the link is clicked.
//
// The label's text marks links as <link="https://...">shown text</link> (the quotes may be
// left out). The component shows the text without the link tags (other rich-text tags stay)
// and keeps where each link lies. A click opens the link under the pointer through the one
// URL opener, which takes only http and https addresses of bounded length; anything else is
// refused there with a logged warning.
//
// The text renderer reports no glyph positions, so the pointer is placed by its share of the
// label's one-line width: exact enough for the short links of a label, and a label with a
// single link opens it wherever it is clicked.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/object/component.h"
#include "engine/ui/event_system.h"

namespace engine {
class Text;
}

class HyperLink final : public engine::Component, public engine::IPointerClickHandler {
public:
    struct Link {
        std::string id;      // the address to open
        size_t begin = 0;    // first character of the shown plain text
        size_t end = 0;      // one past the last
    };

    // Takes markup with link tags, shows it without them on the label and keeps the links.
    void SetText(std::string_view markup);
    const std::vector<Link>& Links() const { return links_; }
    // The link covering a character of the shown plain text (counted in code points); null
    // outside every link.
    const Link* LinkAtCharacter(size_t index) const;
    // The link under a point given in the label's local space; null when there is none.
    const Link* LinkAtLocalPoint(engine::Vec2 local) const;
    // Opens the link under the pointer, when there is one.
    void OnPointerClick(engine::PointerEventData& data) override;

    // Splits markup into the text to show and its links (also used by SetText).
    static std::string ParseLinks(std::string_view markup, std::vector<Link>& links);

protected:
    // The label's text as it stands is taken as markup.
    void Awake() override;

private:
    engine::Text* Label() const;

    std::vector<Link> links_;
    size_t plainLength_ = 0;
};

/*
 * Turns link markup into shown text plus character ranges, and maps a click back onto those
 * ranges. SetText fills links_ and plainLength_ together from the same text. A click then goes
 * from screen point to local point, to a share of the text width, to a character index, to a link.
 * Ranges and length are both code points counted after StripRichText, and the lookup works only
 * while they stay in that one unit.
 */
#include "ui/hyper_link.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/render/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/url_opener.h"

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "né" has 3 bytes but gives 2.
size_t CodePoints(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The address of an opening tag "<link=...>" or "<link="...">" starting at pos, and the end
// of the tag; false when the text there is no such tag.
bool ReadOpenTag(std::string_view text, size_t pos, std::string& id, size_t& after) {
    constexpr std::string_view kOpen = "<link=";
    if (text.substr(pos, kOpen.size()) != kOpen) return false;
    size_t start = pos + kOpen.size();
    size_t close = text.find('>', start);
    if (close == std::string_view::npos) return false;
    std::string_view value = text.substr(start, close - start);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // On false, id and after stay untouched and the caller copies the tag into the shown text as
    // ordinary characters.
    if (value.empty() || value.find('"') != std::string_view::npos) return false;
    id = std::string(value);
    after = close + 1;
    return true;
}

}  // namespace

// For example, ab<link=x>cd</link>e returns "abcde" with one link, begin 2 and end 4.
std::string HyperLink::ParseLinks(std::string_view markup, std::vector<Link>& links) {
    constexpr std::string_view kClose = "</link>";
    links.clear();
    std::string shown;
    shown.reserve(markup.size());
    bool open = false;
    Link current;
    size_t i = 0;
    while (i < markup.size()) {
        std::string id;
        size_t after = 0;
        // Links do not nest: an opening tag inside an open link, like a closing tag with none
        // open, is copied as text.
        if (!open && ReadOpenTag(markup, i, id, after)) {
            current = Link{std::move(id), CodePoints(engine::StripRichText(shown)), 0};
            open = true;
            i = after;
        } else if (open && markup.substr(i, kClose.size()) == kClose) {
            current.end = CodePoints(engine::StripRichText(shown));
            // A link around no visible characters is dropped, since its empty range could never
            // match an index.
            if (current.end > current.begin) links.push_back(current);
            open = false;
            i += kClose.size();
        } else {
            shown += markup[i++];
        }
    }
    if (open) {
        // A link left open runs to the end of the text.
        current.end = CodePoints(engine::StripRichText(shown));
        if (current.end > current.begin) links.push_back(current);
    }
    return shown;
}

// Markup put straight on the label after this is not parsed; it has to go through SetText.
void HyperLink::Awake() {
    if (engine::Text* label = Label()) SetText(label->GetText());
}

void HyperLink::SetText(std::string_view markup) {
    std::string shown = ParseLinks(markup, links_);
    // Measured here because shown is moved into the label below.
    plainLength_ = CodePoints(engine::StripRichText(shown));
    if (engine::Text* label = Label())
        label->SetText(std::move(shown));
    else
        engine::Log::Error("[HyperLink] " + GetGameObject().Name() + " has no text label");
}

const HyperLink::Link* HyperLink::LinkAtCharacter(size_t index) const {
    for (const Link& link : links_)
        if (index >= link.begin && index < link.end) return &link;
    return nullptr;
}

const HyperLink::Link* HyperLink::LinkAtLocalPoint(engine::Vec2 local) const {
    if (links_.empty()) return nullptr;
    if (links_.size() == 1) return &links_.front();
    engine::Text* label = Label();
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    if (!label || !rect || plainLength_ == 0) return nullptr;
    const engine::Rect box = rect->Rect();
    // Text wider than the box is treated as filling exactly the box.
    const float width = std::min(label->PreferredSize().x, box.width);
    if (width <= 0.f) return nullptr;
    // The free space is split by the alignment. In a box 200 wide with text 100 wide and a
    // fraction of 0.5, the text starts 50 in; a click 75 in gives share 0.25, which with 20
    // characters is index 5.
    const float left = box.x + (box.width - width) * engine::AnchorFractionX(label->Alignment());
    const float share = (local.x - left) / width;
    // Points beside the text hit nothing, and leaving out 1 keeps the index below plainLength_.
    if (share < 0.f || share >= 1.f) return nullptr;
    return LinkAtCharacter(static_cast<size_t>(share * static_cast<float>(plainLength_)));
}

void HyperLink::OnPointerClick(engine::PointerEventData& data) {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    engine::Vec2 local;
    if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, data.position, local)) return;
    if (const Link* link = LinkAtLocalPoint(local)) platform::UrlOpener::Open(link->id);
}

engine::Text* HyperLink::Label() const { return GetGameObject().GetComponent<engine::Text>(); }

#include "engine/render/rich_text.h"

#include <charconv>
#include <optional>

namespace engine {
namespace {

enum class TagKind { Color, Size, Bold };

struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    TextStyle value;  // the style the opening tag sets (only its own field matters)
};

std::optional<Color> ParseColor(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        if (hex.size() != 6 && hex.size() != 8 && hex.size() != 3) return std::nullopt;
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        if (ec != std::errc() || ptr != hex.data() + hex.size()) return std::nullopt;
        if (hex.size() == 3) {
            unsigned r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
            return Color::FromBytes(static_cast<int>(r * 17), static_cast<int>(g * 17), static_cast<int>(b * 17));
        }
        if (hex.size() == 6) return Color::FromHex(value);
        return Color::FromBytes(static_cast<int>((value >> 24) & 0xFF), static_cast<int>((value >> 16) & 0xFF),
                                static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
    }
    struct Named { std::string_view name; Color color; };
    static constexpr Named kNames[] = {
        {"white", Color::White()}, {"black", Color::Black()}, {"red", Color::Red()},
        {"green", Color::FromBytes(0, 128, 0)}, {"blue", Color::Blue()}, {"yellow", Color::FromBytes(255, 255, 0)},
        {"orange", Color::FromBytes(255, 165, 0)}, {"purple", Color::FromBytes(128, 0, 128)},
        {"grey", Color::FromBytes(128, 128, 128)}, {"gray", Color::FromBytes(128, 128, 128)},
    };
    for (const Named& n : kNames) {
        if (n.name == v) return n.color;
    }
    return std::nullopt;
}

// A tag starting at text[0] == '<'; length of the tag in *length.
std::optional<Tag> ParseTag(std::string_view text, size_t* length) {
    size_t close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(1, close - 1);
    if (body.find('<') != std::string_view::npos) return std::nullopt;
    *length = close + 1;
    Tag tag;
    tag.kind = TagKind::Bold;
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
        if (body == "color") tag.kind = TagKind::Color;
        else if (body == "size") tag.kind = TagKind::Size;
        else if (body == "b") tag.kind = TagKind::Bold;
        else return std::nullopt;
        return tag;
    }
    if (body == "b") return tag;
    size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = body.substr(0, eq);
    std::string_view value = body.substr(eq + 1);
    if (name == "color") {
        auto c = ParseColor(value);
        if (!c) return std::nullopt;
        tag.kind = TagKind::Color;
        tag.value.color = *c;
        return tag;
    }
    if (name == "size") {
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        float size = 0.f;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (ec != std::errc() || ptr != value.data() + value.size() || !(size > 0.f) || size > 1000.f) return std::nullopt;
        tag.kind = TagKind::Size;
        tag.value.size = size;
        return tag;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    // The open tags, innermost last; the current style is base with each applied in order.
    std::vector<Tag> open;
    auto current = [&] {
        TextStyle s = base;
        for (const Tag& t : open) {
            switch (t.kind) {
                case TagKind::Color: s.color = t.value.color.WithAlpha(t.value.color.a * base.color.a); break;
                case TagKind::Size: s.size = t.value.size; break;
                case TagKind::Bold: s.bold = true; break;
            }
        }
        return s;
    };
    TextStyle style = base;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        if (!runs.empty() && runs.back().style == style) runs.back().text += pending;
        else runs.push_back({pending, style});
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t len = 0;
            if (auto tag = ParseTag(text.substr(i), &len)) {
                bool applied = true;
                if (tag->closing) {
                    applied = false;
                    for (size_t k = open.size(); k-- > 0;) {
                        if (open[k].kind == tag->kind) {
                            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                            applied = true;
                            break;
                        }
                    }
                } else {
                    open.push_back(*tag);
                }
                if (applied) {
                    flush();
                    style = current();
                    i += len;
                    continue;
                }
            }
        }
        pending += text[i];
        ++i;
    }
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, TextStyle{})) out += r.text;
    return out;
}

}  // namespace engine

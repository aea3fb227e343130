#pragma once
// A text label: UTF-8 string, font size in canvas units, colour, alignment, optional
// rich-text tags (<color=#rrggbb>, <size=N>, <b>) and best fit.

#include "engine/base/redraw.h"
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Text final : public Graphic {
public:
    enum class FontStyle { Normal, Bold };
    enum class HorizontalWrapMode { Wrap, Overflow };

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) {
        if (text_ == text) return;
        Change(text_, std::move(text));
        Reflowed();
    }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { Reflow(fontSize_, size); }
    FontStyle GetFontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { Reflow(fontStyle_, s); }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { AssignAndMark(alignment_, a); }
    bool SupportRichText() const { return richText_; }
    void SetSupportRichText(bool v) { Reflow(richText_, v); }
    HorizontalWrapMode HorizontalOverflow() const { return wrap_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { AssignAndMark(wrap_, m); }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float v) { Reflow(lineSpacing_, v); }

    // Best fit shrinks the font (down to the minimum) until the text fits its box.
    bool ResizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool v) { AssignAndMark(bestFit_, v); }
    int ResizeTextMinSize() const { return minSize_; }
    void SetResizeTextMinSize(int v) { AssignAndMark(minSize_, v); }
    int ResizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextMaxSize(int v) { AssignAndMark(maxSize_, v); }
    // The font size of the last draw (the best-fit result), in canvas units.
    float DrawnFontSize() const { return drawnFontSize_; }

    // The text without rich-text tags.
    std::string PlainText() const;

    void Draw(UiDrawContext& ctx) override;
    // The unwrapped size of the text: as the renderer measured it at the last draw, or
    // estimated from the character count before any draw (or after the text changed).
    Vec2 PreferredSize() const override;

private:
    // A change to what the preferred size is measured from: layouts that fit it run again.
    template <class T, class U>
    void Reflow(T& field, U value) {
        if (field == value) return;
        AssignAndMark(field, value);
        Reflowed();
    }
    void Reflowed();

    std::string text_;
    int fontSize_ = 32;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
    float lineSpacing_ = 1.f;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
    float drawnFontSize_ = 0.f;
    // The renderer's measure of text_ at fontSize_, in canvas units.
    std::string measuredText_;
    int measuredFontSize_ = -1;
    bool measuredRich_ = false;
    Vec2 measuredSize_;
};

// Sets the text behind a handle; nothing when the handle is empty or the text is gone.
inline void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.Get()) t->SetText(std::move(value));
}

// Keeps the Text of its object showing a localised key with arguments, and follows
// language changes.
class LocalizedText final : public Component {
public:
    const std::string& Key() const { return key_; }
    void SetKey(std::string key, std::vector<std::string> args = {});
    void SetArgs(std::vector<std::string> args);
    // Writes the localised text into the Text now.
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void LateUpdate() override;

private:
    std::string key_;
    std::vector<std::string> args_;
    int shownLanguage_ = -1;
};

}  // namespace engine

#pragma once
// A single-line text entry. Clicking it takes the keyboard focus; typed text arrives
// through SDL text-input events (the frame loop hands them to ProcessSdlEvent) or
// InjectText; Backspace deletes, Return ends the edit, Escape or a press elsewhere
// drops the focus (ending the edit too).

#include <string>
#include <string_view>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

union SDL_Event;

namespace engine {

class InputField final : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber, Alphanumeric };

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // Characters (not bytes) allowed; 0 is no limit.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit) { characterLimit_ = limit < 0 ? 0 : limit; }
    // A masked field shows one '*' per character, never the text itself (passwords).
    bool Masked() const { return masked_; }
    void SetMasked(bool masked) {
        masked_ = masked;
        ShowText();
    }
    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType t) { contentType_ = t; }

    Text* TextComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    // Shown while the text is empty.
    Graphic* Placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);

    bool IsFocused() const;
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;

    // Typed text for the focused field (UTF-8).
    static void InjectText(std::string_view utf8);
    // Passes SDL_TEXTINPUT events to the focused field; other events are ignored.
    static void ProcessSdlEvent(const SDL_Event& event);
    // The focused field, or null.
    static InputField* Focused();

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Append(std::string_view utf8);
    void Backspace();
    void ShowText();
    std::string Filter(std::string_view utf8) const;

    std::string text_;
    bool masked_ = false;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
};

}  // namespace engine

/*
 * Keeps the text of single-line entry fields and decides which one field receives typing. All
 * fields share one focus reference, so focusing a field first ends the edit of the one that had
 * it. Typed text goes from the SDL event through InjectText to the focused field, where Append
 * filters and trims it, ShowText refreshes the visuals, and onValueChanged fires if the text
 * really changed. Update polls the keys and mouse presses that delete characters or end the edit.
 */
#include "engine/ui/input_field.h"

#include <SDL.h>

#include <cctype>

#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {

Ref<InputField>& FocusRef() {
    static Ref<InputField> focused;
    return focused;
}

// UTF-8 continuation bytes have the bit form 10xxxxxx, so counting the other bytes counts
// codepoints.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int CountCodepoints(std::string_view s) {
    int n = 0;
    for (char c : s) n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

void SetTextInput(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    on ? SDL_StartTextInput() : SDL_StopTextInput();
}

}  // namespace

InputField* InputField::Focused() {
    InputField* f = FocusRef().Get();
    return f && f->IsActiveAndEnabled() ? f : nullptr;
}

bool InputField::IsFocused() const { return Focused() == this; }

void InputField::SetText(std::string text) {
    std::string before = text_;
    SetTextWithoutNotify(std::move(text));
    // Compares the stored result, not the argument, because the filter or limit may reduce new
    // input to the old text.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    // Must be cleared before Append: the limit counts what text_ holds, and a leading '-' is
    // accepted only while it is empty.
    text_.clear();
    Append(text);
    ShowText();
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    ShowText();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    ShowText();
}

void InputField::ActivateInputField() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // The other field must finish first: its deactivation works only while it holds the focus
    // reference, and it turns SDL text input off, which the last line here turns on again.
    if (InputField* other = Focused(); other && other != this) other->DeactivateInputField();
    FocusRef() = this;
    SetTextInput(true);
}

void InputField::DeactivateInputField() {
    if (FocusRef().Get() != this) return;
    // Focus is released before onEndEdit runs, so a handler that calls this again returns at the
    // guard and the event does not repeat.
    FocusRef().Reset();
    SetTextInput(false);
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::InjectText(std::string_view utf8) {
    if (InputField* f = Focused()) {
        std::string before = f->text_;
        f->Append(utf8);
        f->ShowText();
        if (f->text_ != before) f->onValueChanged.Invoke(f->text_);
    }
}

void InputField::ProcessSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) InjectText(event.text.text);
}

std::string InputField::Filter(std::string_view utf8) const {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) continue;  // control characters never enter the field
        if (contentType_ == ContentType::IntegerNumber) {
            // A minus counts only as the first character of an empty field: "-12-3" becomes
            // "-123", and "-5" appended to "1" adds just "5".
            bool sign = c == '-' && text_.empty() && out.empty();
            if (!std::isdigit(c) && !sign) continue;
        } else if (contentType_ == ContentType::Alphanumeric) {
            if (c >= 0x80 || !std::isalnum(c)) continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void InputField::Append(std::string_view utf8) {
    std::string add = Filter(utf8);
    if (characterLimit_ > 0) {
        // Room is counted in codepoints but the cut in bytes. With limit 5 and "abc" stored,
        // adding "déf" leaves room for 2: 'd' and the two-byte 'é' give cut = 3, and 'f' is
        // dropped. If the limit was lowered below the current length, room is negative and nothing
        // is added; existing text stays.
        int room = characterLimit_ - CountCodepoints(text_);
        size_t cut = 0;
        int taken = 0;
        while (cut < add.size()) {
            size_t next = cut + 1;
            while (next < add.size() && IsContinuation(static_cast<unsigned char>(add[next]))) ++next;
            if (taken >= room) break;
            ++taken;
            cut = next;
        }
        add.resize(cut);
    }
    text_ += add;
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
    // whole.
    size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text_[end]))) --end;
    text_.erase(end);
    ShowText();
    onValueChanged.Invoke(text_);
}

void InputField::ShowText() {
    if (Text* t = textComponent_.Get()) {
        if (!masked_) {
            t->SetText(text_);
        } else {
            size_t characters = 0;
            for (unsigned char c : text_) characters += (c & 0xC0) != 0x80;
            t->SetText(std::string(characters, '*'));
        }
    }
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

void InputField::Update() {
    if (!IsFocused()) return;
    if (Input::GetKeyDown(Key::Backspace)) Backspace();
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape)) {
        DeactivateInputField();
        return;
    }
    // A press anywhere but on this field drops the focus.
    if (Input::GetMouseButtonDown(0)) {
        GameObject* hit = EventSystem::Raycast(Input::MousePosition());
        bool onSelf = false;
        // Climbs the parents of the hit object, so a press on a child of the field, such as its
        // text, keeps the focus.
        for (GameObject* o = hit; o; o = o->Parent()) onSelf = onSelf || o == &GetGameObject();
        if (!onSelf) DeactivateInputField();
    }
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Works on a field already inactive because it checks the raw reference; Focused() would
    // report null here.
    DeactivateInputField();
}

}  // namespace engine

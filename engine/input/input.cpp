/*
 * Holds the mouse and keyboard state that game code polls during a frame. SDL events are
 * translated to the engine's own keys and buttons and then go through the same Inject calls that
 * tests and scripts use. Button and key injections are compared with the held state, so an edge is
 * recorded just when that state changes. BeginFrame wipes the edges and the scroll but keeps what
 * is held, so it has to run before the frame's events. Window and application events leave this
 * state alone and are passed on to Application.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/base/application.h"

namespace engine {

namespace {

constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// The held arrays and the position last across frames; the down and up arrays, anyKeyDown and
// scroll describe the current frame. Key arrays are indexed by the Key value, and slot 0 (None)
// stays unused.
struct InputState {
    std::array<bool, Input::kMouseButtons> held{};
    std::array<bool, Input::kMouseButtons> down{};
    std::array<bool, Input::kMouseButtons> up{};
    std::array<bool, kKeyCount> keyHeld{};
    std::array<bool, kKeyCount> keyDown{};
    std::array<bool, kKeyCount> keyUp{};
    bool anyKeyDown = false;
    Vec2 position;
    Vec2 scroll;
};

InputState& State() {
    static InputState state;
    return state;
}

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }
bool ValidKey(Key key) { return key != Key::None && key < Key::Count; }

// Indexed by the Key value, so the order must match the enum exactly. A new key needs its name at
// the same position; a shortfall would leave a null entry at the end.
constexpr const char* kKeyNames[kKeyCount] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Escape", "Return", "Space", "Backspace", "Tab", "Delete",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "BackQuote",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters because tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The three range tests rely on SDL's codes and the Key values both being consecutive: SDLK_c is 2
// past SDLK_a and maps to Key::C. Some codes share a key, such as the keypad Enter and Return. An
// unlisted code gives None, which ProcessSdlEvent drops.
Key KeyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_BACKQUOTE: return Key::BackQuote;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, the reverse of the order used here, so
// subtracting one would not do. Extra buttons give -1.
int ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

const char* KeyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < kKeyCount ? kKeyNames[i] : "None";
}

std::optional<Key> KeyFromName(std::string_view name) {
    std::string n = Lower(name);
    if (n.empty()) return std::nullopt;
    // A lone digit needs its own case because the table holds "Alpha7", not "7".
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
    if (n == "up") return Key::UpArrow;
    if (n == "down") return Key::DownArrow;
    if (n == "left") return Key::LeftArrow;
    if (n == "right") return Key::RightArrow;
    if (n == "enter") return Key::Return;
    if (n == "back" || n == "esc") return Key::Escape;
    // Starts at 1, so the name "none" is not accepted as a key.
    for (size_t i = 1; i < kKeyCount; ++i) {
        if (n == Lower(kKeyNames[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && State().down[button]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && State().held[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && State().up[button]; }
Vec2 Input::MousePosition() { return State().position; }
Vec2 Input::MouseScrollDelta() { return State().scroll; }

bool Input::GetKeyDown(Key key) { return ValidKey(key) && State().keyDown[static_cast<size_t>(key)]; }
bool Input::GetKey(Key key) { return ValidKey(key) && State().keyHeld[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(Key key) { return ValidKey(key) && State().keyUp[static_cast<size_t>(key)]; }
bool Input::AnyKeyDown() { return State().anyKeyDown; }

void Input::BeginFrame() {
    InputState& s = State();
    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.anyKeyDown = false;
    s.scroll = {};
}

void Input::ProcessSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            State().position = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ButtonFromSdl(event.button.button);
            // Extra buttons are dropped whole, so their position is not taken either.
            if (button < 0) break;
            InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                              {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        }
        case SDL_MOUSEWHEEL: {
            // With the flipped direction SDL reports both axes with the opposite sign; a y of -1
            // becomes 1 here.
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            InjectScroll({sign * static_cast<float>(event.wheel.x), sign * static_cast<float>(event.wheel.y)});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) break;  // held keys report once
            Key key = KeyFromSdl(event.key.keysym.sym);
            if (key != Key::None) InjectKey(key, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // Minimising a window and sending an app to the background end in the same pause
                // call, as do their opposites.
                case SDL_WINDOWEVENT_MINIMIZED: Application::RaisePause(true); break;
                case SDL_WINDOWEVENT_RESTORED: Application::RaisePause(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: Application::RaiseFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Application::RaiseFocus(false); break;
                default: break;
            }
            break;
        case SDL_APP_LOWMEMORY: Application::RaiseLowMemory(); break;
        case SDL_APP_WILLENTERBACKGROUND: Application::RaisePause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: Application::RaisePause(false); break;
        default: break;
    }
}

void Input::InjectPointer(PointerPhase phase, Vec2 windowPos) {
    switch (phase) {
        case PointerPhase::Down: InjectMouseButton(0, true, windowPos); break;
        case PointerPhase::Up: InjectMouseButton(0, false, windowPos); break;
        // Moves the pointer without touching the button, so it serves for both hovering and
        // dragging.
        case PointerPhase::Move: State().position = windowPos; break;
    }
}

void Input::InjectMouseButton(int button, bool down, Vec2 windowPos) {
    if (!ValidButton(button)) return;
    InputState& s = State();
    // Set before the repeat test, so a repeated press still moves the pointer.
    s.position = windowPos;
    if (down == s.held[button]) return;  // a repeated press or a stray release
    // A press and release between two BeginFrame calls set both edges but leave held false, so
    // code that polls just the held state misses such a click.
    s.held[button] = down;
    (down ? s.down : s.up)[button] = true;
}

void Input::InjectKey(Key key, bool down) {
    if (!ValidKey(key)) return;
    InputState& s = State();
    size_t i = static_cast<size_t>(key);
    // Drops repeats and stray releases. Keys that share a Key value also share this slot: with
    // Return and the keypad Enter both down, the second press is ignored and the first release
    // ends the hold.
    if (down == s.keyHeld[i]) return;
    s.keyHeld[i] = down;
    (down ? s.keyDown : s.keyUp)[i] = true;
    // Set by keys alone; mouse buttons do not count.
    if (down) s.anyKeyDown = true;
}

// Adds up, so wheel steps of 1 and 2 within one frame read as 3.
void Input::InjectScroll(Vec2 delta) { State().scroll += delta; }

// Held keys and buttons are dropped without an up edge, and the real release that follows is
// ignored as a stray one.
void Input::Reset() { State() = InputState{}; }

}  // namespace engine

#pragma once
// Mouse (the primary touch) and keyboard state, sampled once per frame.
//
// The frame loop calls BeginFrame, then feeds every SDL event to ProcessSdlEvent, then
// runs the frame; game code reads the Get* queries during the frame. "Down" and "Up" are
// true only in the frame the change happened; a press and release inside one frame show
// both edges in that frame. Tests and the input script inject events instead of SDL.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/math.h"

union SDL_Event;

namespace engine {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Escape,  // also the back key
    Return,
    Space,
    Backspace,
    Tab,
    Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    BackQuote,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};

// "A", "Alpha0", "Escape", "UpArrow", "F1", "BackQuote", ...
const char* KeyName(Key key);
// Case-insensitive; also accepts "0".."9", "Up"/"Down"/"Left"/"Right", "Enter", "Back", "Esc".
std::optional<Key> KeyFromName(std::string_view name);

enum class PointerPhase { Down, Move, Up };

class Input {
public:
    static constexpr int kMouseButtons = 3;  // 0 left (the touch), 1 right, 2 middle

    // Pressed this frame / held / released this frame.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Window pixels, origin at the top-left corner, y growing downward.
    static Vec2 MousePosition();
    // Wheel steps this frame (y > 0 scrolls up).
    static Vec2 MouseScrollDelta();

    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    static bool AnyKeyDown();

    // Clears the per-frame edges; called by the frame loop before the frame's events.
    static void BeginFrame();
    // Mouse, keys and window events; minimise/restore raise Application pause notices,
    // focus changes raise focus notices. Other events are ignored.
    static void ProcessSdlEvent(const SDL_Event& event);

    // The touch (mouse button 0) as if it came from SDL.
    static void InjectPointer(PointerPhase phase, Vec2 windowPos);
    static void InjectMouseButton(int button, bool down, Vec2 windowPos);
    static void InjectKey(Key key, bool down);
    static void InjectScroll(Vec2 delta);

    // Releases everything and clears the edges (tests, focus loss).
    static void Reset();
};

}  // namespace engine

#pragma once
// Replays timed pointer and key events from a text file (the "--script" option), so a
// whole road through the game can run without a person.
//
// One event per line; '#' starts a comment; blank lines are skipped:
//   frame 30 down 540 1500      pointer pressed at frame 30
//   frame 31 up 540 1500        released
//   ms 1200 move 300 400        pointer moved 1.2 s after start
//   frame 50 tap 540 960        down at frame 50, up one frame (or 50 ms) later
//   frame 40 key Escape down    key pressed (down, up, or press = down then up next frame)
//   frame 900 quit              asks the application to quit
// Times count frames or milliseconds since the script started. Positions are in the
// 1080 x 1920 reference resolution, y from the top; the caller's mapping turns them
// into window pixels. A bad line is logged with its line number and skipped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input.h"

namespace engine {

class InputScript {
public:
    enum class TimeUnit { Frames, Milliseconds };
    enum class Action { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Quit };

    struct Event {
        TimeUnit unit = TimeUnit::Frames;
        double at = 0;  // frames or milliseconds
        Action action = Action::PointerMove;
        Vec2 position;  // reference resolution
        Key key = Key::None;
        int line = 0;
    };

    using Mapping = std::function<Vec2(Vec2 reference)>;

    // Parses the text; bad lines are logged as "[InputScript] <name>:<line>: <reason>".
    static InputScript Parse(std::string_view text, std::string_view name = "script");
    // Nullopt with a logged error when the file cannot be read.
    static std::optional<InputScript> Load(const std::filesystem::path& file);

    // Reference-to-window mapping; identity when unset.
    void SetMapping(Mapping mapping) { mapping_ = std::move(mapping); }

    // Injects, in line order, every event not yet sent whose time has come
    // (at <= frame for frame events, at <= ms for millisecond events).
    void Step(int64_t frame, double ms);
    bool IsFinished() const { return next_ >= events_.size(); }
    size_t Pending() const;

    const std::vector<Event>& Events() const { return events_; }
    int ErrorCount() const { return errors_; }

private:
    std::vector<Event> events_;
    std::vector<bool> sent_;
    size_t next_ = 0;  // first event not yet sent
    Mapping mapping_;
    int errors_ = 0;
};

}  // namespace engine

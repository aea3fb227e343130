/*
 * Replays pointer and key input from a text script. Parse turns a valid line into one or two timed
 * events and logs and counts a bad one without giving up on the rest. Step, given the current
 * frame and milliseconds, sends the events that have come due through Input, or quits the
 * application, and flags them as sent. It has to run after Input::BeginFrame, which would
 * otherwise wipe the edges it sets before game code reads them.
 */
#include "engine/input/input_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// The words are views into the line, so the script text must outlive them. Counting '\r' as a
// blank lets files with Windows line ends parse the same way.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ParseNumber(std::string_view word, double& out) {
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end test rejects trailing characters as in "12px", and isfinite rejects "inf" and "nan",
    // which from_chars accepts. On failure out keeps its old value.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

constexpr double kTapMilliseconds = 50.0;

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view name) {
    InputScript script;
    int lineNumber = 0;
    size_t pos = 0;
    // The <= admits the empty line after a final newline, as well as an empty text. A bad last
    // line uses continue, and the loop still ends because pos is then one past the size.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }

        // Logs and counts only; the caller must still continue to skip the line.
        auto fail = [&](const std::string& reason) {
            Log::Error("[InputScript] " + std::string(name) + ":" + std::to_string(lineNumber) + ": " + reason);
            ++script.errors_;
        };

        Event e;
        e.line = lineNumber;
        if (w[0] == "frame") {
            e.unit = TimeUnit::Frames;
        } else if (w[0] == "ms") {
            e.unit = TimeUnit::Milliseconds;
        } else {
            fail(std::string("expected 'frame' or 'ms', got ").append(w[0]));
            continue;
        }
        if (w.size() < 3 || !ParseNumber(w[1], e.at) || e.at < 0) {
            fail("expected a time and an action");
            continue;
        }
        // "frame 2.5" is refused, while "ms 2.5" is accepted.
        if (e.unit == TimeUnit::Frames && std::floor(e.at) != e.at) {
            fail("a frame number must be whole");
            continue;
        }
        std::string_view action = w[2];
        if (action == "down" || action == "up" || action == "move" || action == "tap") {
            double x = 0, y = 0;
            if (w.size() != 5 || !ParseNumber(w[3], x) || !ParseNumber(w[4], y)) {
                fail(std::string(action).append(" needs x and y"));
                continue;
            }
            e.position = {static_cast<float>(x), static_cast<float>(y)};
            // A tap becomes two events. "frame 10 tap 100 200" presses at frame 10 and releases at
            // 11; with "ms 200" the release is at 250. In milliseconds both can fall due in one
            // Step if a frame takes longer than 50.
            if (action == "tap") {
                e.action = Action::PointerDown;
                script.events_.push_back(e);
                e.action = Action::PointerUp;
                e.at += e.unit == TimeUnit::Frames ? 1.0 : kTapMilliseconds;
            } else {
                e.action = action == "down" ? Action::PointerDown : action == "up" ? Action::PointerUp : Action::PointerMove;
            }
            script.events_.push_back(e);
        } else if (action == "key") {
            std::optional<Key> key = w.size() == 5 ? KeyFromName(w[3]) : std::nullopt;
            // The size is tested again because w[4] may not exist; the empty view then fails the
            // check below.
            std::string_view how = w.size() == 5 ? w[4] : std::string_view{};
            if (!key || (how != "down" && how != "up" && how != "press")) {
                fail("expected 'key <name> down|up|press'");
                continue;
            }
            e.key = *key;
            if (how == "press") {
                e.action = Action::KeyDown;
                script.events_.push_back(e);
                e.action = Action::KeyUp;
                e.at += e.unit == TimeUnit::Frames ? 1.0 : kTapMilliseconds;
            } else {
                e.action = how == "down" ? Action::KeyDown : Action::KeyUp;
            }
            script.events_.push_back(e);
        } else if (action == "quit") {
            if (w.size() != 3) {
                fail("'quit' takes no arguments");
                continue;
            }
            e.action = Action::Quit;
            script.events_.push_back(e);
        } else {
            fail(std::string("unknown action ").append(action));
        }
        if (end == text.size()) break;
    }
    // Runs parallel to the events, one flag for each, so it is sized once the list is complete.
    script.sent_.assign(script.events_.size(), false);
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        Log::Error("[InputScript] cannot read " + file.string());
        return std::nullopt;
    }
    // Lines that fail to parse do not make Load fail; nullopt means the file could not be read.
    return Parse(*text, file.filename().string());
}

void InputScript::Step(int64_t frame, double ms) {
    // Scans to the end instead of stopping at the first event not yet due, since times need not
    // ascend and frames and milliseconds may be mixed. Events due in the same Step go out in
    // script order, not by time.
    for (size_t i = next_; i < events_.size(); ++i) {
        if (sent_[i]) continue;
        const Event& e = events_[i];
        // The <= catches up on events whose exact frame or moment was skipped.
        bool due = e.unit == TimeUnit::Frames ? e.at <= static_cast<double>(frame) : e.at <= ms;
        if (!due) continue;
        sent_[i] = true;
        // Mapped when sent rather than when parsed, so the mapping in force at that moment
        // applies.
        Vec2 window = mapping_ ? mapping_(e.position) : e.position;
        switch (e.action) {
            case Action::PointerDown: Input::InjectPointer(PointerPhase::Down, window); break;
            case Action::PointerMove: Input::InjectPointer(PointerPhase::Move, window); break;
            case Action::PointerUp: Input::InjectPointer(PointerPhase::Up, window); break;
            case Action::KeyDown: Input::InjectKey(e.key, true); break;
            case Action::KeyUp: Input::InjectKey(e.key, false); break;
            case Action::Quit: Application::Quit(); break;
        }
    }
    while (next_ < events_.size() && sent_[next_]) ++next_;
}

size_t InputScript::Pending() const {
    size_t n = 0;
    // Starting at next_ is enough, because Step moves it past events already sent.
    for (size_t i = next_; i < events_.size(); ++i) n += sent_[i] ? 0 : 1;
    return n;
}

}  // namespace engine

/*
 * Numbers each logged event, optionally appends it to a file as JSON, and keeps the newest ones in
 * memory for queries. All calls share one state behind one mutex, and the queries return copies,
 * so callers can use results while other threads go on logging. Whether the file is written is
 * settled once, from the environment at first use, unless SetFileOutput has decided it already.
 */
#include "platform/analytics.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/base/application.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

namespace platform {

namespace {

struct AnalyticsState {
    std::mutex mutex;
    std::deque<AnalyticsEvent> events;
    uint64_t nextSequence = 1;
    // True once the file choice is made, either from the environment or by SetFileOutput; after
    // that the environment is not read again.
    bool fileConfigured = false;
    bool fileOutput = false;
    std::string fileName = "analytics.jsonl";
    bool fileErrorLogged = false;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Caller holds the lock.
void ConfigureFromEnvironment(AnalyticsState& s) {
    if (s.fileConfigured) return;
    s.fileConfigured = true;
    const char* env = std::getenv("BUBBLE_ANALYTICS_FILE");
    s.fileOutput = env && *env && std::string_view(env) != "0";
}

std::string ValueText(const AnalyticsValue& value) {
    struct Visitor {
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            // A stream's default format keeps six significant digits and drops trailing zeros: 1.5
            // stays "1.5", while 0.1234567 becomes "0.123457".
            std::ostringstream out;
            out << v;
            return out.str();
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

engine::Json ToJson(const AnalyticsEvent& event) {
    engine::Json line = engine::Json::object();
    line["seq"] = event.sequence;
    // The wall clock is read when the line is built; the event itself carries no time.
    line["time_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    line["event"] = event.name;
    engine::Json params = engine::Json::object();
    // Visiting keeps each value's own JSON type, so 12 is written as a number and true as a
    // boolean. If a name occurs twice the later value wins here, whereas Find returns the first.
    for (const AnalyticsParam& p : event.params)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["params"] = std::move(params);
    return line;
}

}  // namespace

// The pointer leads into this event's own params, so it is good only while the event lives and its
// params stay unchanged.
const AnalyticsValue* AnalyticsEvent::Find(std::string_view param) const {
    for (const AnalyticsParam& p : params)
        if (p.name == param) return &p.value;
    return nullptr;
}

std::string AnalyticsEvent::Text(std::string_view param) const {
    const AnalyticsValue* v = Find(param);
    return v ? ValueText(*v) : std::string();
}

void Analytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Analytics::LogEvent(std::string_view name, std::vector<AnalyticsParam> params) {
    AnalyticsState& s = State();
    // Held through the file write as well, so lines from different threads stay whole and appear
    // in sequence order.
    std::lock_guard lock(s.mutex);
    ConfigureFromEnvironment(s);
    AnalyticsEvent event;
    event.sequence = s.nextSequence++;
    event.name = std::string(name);
    event.params = std::move(params);
    if (s.fileOutput) {
        std::filesystem::path path = std::filesystem::path(engine::Application::DataPath()) / s.fileName;
        std::ofstream out(path, std::ios::app);
        if (out) {
            out << engine::JsonDumpCompact(ToJson(event)) << '\n';
        } else if (!s.fileErrorLogged) {
            // Reported once rather than for every event; SetFileOutput arms the message again.
            s.fileErrorLogged = true;
            engine::Log::Error("[Analytics] cannot append to " + path.string());
        }
    }
    // Moved only after the file line has been built from it. The 10001st kept event pushes out the
    // oldest.
    s.events.push_back(std::move(event));
    while (s.events.size() > kMaxKept) s.events.pop_front();
}

std::vector<AnalyticsEvent> Analytics::Events() {
    std::lock_guard lock(State().mutex);
    return {State().events.begin(), State().events.end()};
}

std::vector<AnalyticsEvent> Analytics::EventsNamed(std::string_view name) {
    std::lock_guard lock(State().mutex);
    std::vector<AnalyticsEvent> out;
    for (const AnalyticsEvent& e : State().events)
        if (e.name == name) out.push_back(e);
    return out;
}

std::optional<AnalyticsEvent> Analytics::LastEvent(std::string_view name) {
    std::lock_guard lock(State().mutex);
    // Searches from the newest end, so the first match is the latest.
    for (auto it = State().events.rbegin(); it != State().events.rend(); ++it)
        if (it->name == name) return *it;
    return std::nullopt;
}

// Empties the memory only: the numbering goes on from where it was and the file keeps its lines.
void Analytics::Clear() {
    std::lock_guard lock(State().mutex);
    State().events.clear();
}

void Analytics::SetFileOutput(bool enabled, std::string fileName) {
    std::lock_guard lock(State().mutex);
    // Marks the choice as made, so a later first event does not replace it with the environment's.
    State().fileConfigured = true;
    State().fileOutput = enabled;
    State().fileName = std::move(fileName);
    State().fileErrorLogged = false;
}

bool Analytics::FileOutputEnabled() {
    std::lock_guard lock(State().mutex);
    // Needed here too, or a call before the first event would answer false whatever the
    // environment says.
    ConfigureFromEnvironment(State());
    return State().fileOutput;
}

// Gives the path whether or not output is on; the lock covers just the copy of the name.
std::filesystem::path Analytics::FilePath() {
    std::string name;
    {
        std::lock_guard lock(State().mutex);
        name = State().fileName;
    }
    return std::filesystem::path(engine::Application::DataPath()) / name;
}

}  // namespace platform
